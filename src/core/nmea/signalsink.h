#pragma once
// Where the sentences the signal-aware survey reads go from the dispatch:
// each GSV sentence as the one reading that also fed the grids found it, and
// the sentences that carry times and positions (RMC, GGA, GLL, ZDA).

#include <cstddef>
#include <string_view>

#include "core/nmea/gsvreading.h"

namespace zenitrax {

class SignalSink {
public:
  virtual ~SignalSink() = default;
  // reading.signal points into the sentence: valid during the call only.
  virtual void gsv(const GsvReading &reading) = 0;
  // A checked sentence of type RMC, GGA, GLL or ZDA; star is its "*".
  virtual void timesentence(std::string_view sentence, std::size_t star) = 0;
};

} // namespace zenitrax
