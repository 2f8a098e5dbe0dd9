#pragma once
// Sentence check and dispatch.

#include <cstdint>
#include <string_view>

#include "core/nmea/gsvreading.h"
#include "core/nmea/signalsink.h"
#include "core/sky/skystate.h"

namespace zenitrax {

class LogSink;

// The signal-aware side fed beside the grids, and room for what a GSV
// sentence's one reading found.
struct SignalFeed {
  SignalSink *sink = nullptr;
  GsvReading reading;
};

struct StreamCounters {
  std::uint64_t sentences = 0; // handed to the checksum test
  std::uint64_t checksum_failures = 0;
  std::uint64_t gsv_sentences = 0;       // passed and of type GSV
  std::uint64_t reports_accumulated = 0; // satellite reports added to the grids
};

// Checks one sentence and hands it to its handler; accepted GSV, GLL and GGA
// sentences go to the log first when a log is given.
void parsestring(SkyState &sky, std::string_view sentence, LogSink *log, StreamCounters &counters);

// The same for a sentence whose first "*" (index, npos when none) and the XOR
// of the bytes before it were found while framing it.
void parsescanned(SkyState &sky, std::string_view sentence, std::size_t star, std::uint8_t xorvalue, LogSink *log,
                  StreamCounters &counters);
// The same, also feeding the signal-aware survey when feed is not null: GSV
// sentences as they were read for the grids, RMC, GGA, GLL and ZDA for times
// and positions. The grids, the log and the counters come out as without it.
void parsescanned(SkyState &sky, std::string_view sentence, std::size_t star, std::uint8_t xorvalue, LogSink *log,
                  StreamCounters &counters, SignalFeed *feed);

} // namespace zenitrax
