#pragma once
// NMEA 0183 text, the receivers' own: it goes on to the survey exactly as it
// arrived, each cut where the source cut it, because the sentence framing
// depends on the cuts. The last row of the decoder table, and the fallback
// for bytes that no other decoder claims.

#include <memory>
#include <string_view>

#include "core/input/decoder.h"

namespace zenitrax {

class NmeaDecoder final : public Decoder {
public:
  void take(std::string_view bytes, SurveyInput &survey) override;
  void finish(SurveyInput &survey) override { survey.endofinput(); }
};

// How surely the first bytes of a stream are NMEA text (see decodertable.h):
// 2 for text with a sentence start ("$" or "!"), 1 for text without one (a
// capture that begins inside a sentence), 0 for bytes with control
// characters other than the line ends.
int recognisesnmea(std::string_view first);
std::unique_ptr<Decoder> makenmeadecoder();

} // namespace zenitrax
