#include "core/input/nmeadecoder.h"

#include <algorithm>

namespace zenitrax {

void NmeaDecoder::take(std::string_view bytes, SurveyInput &survey) {
  // An empty read is no tick: the stream never sees one.
  if (!bytes.empty()) survey.nmeatext(bytes);
}

int recognisesnmea(std::string_view first) {
  const bool text = std::all_of(first.begin(), first.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Text in any 8-bit character set: no control characters but the line ends.
    return (byte >= 0x20 && byte != 0x7F) || c == '\r' || c == '\n' || c == '\t';
  });
  if (!text || first.empty()) return 0;
  return first.find_first_of("$!") != std::string_view::npos ? 2 : 1;
}

std::unique_ptr<Decoder> makenmeadecoder() { return std::make_unique<NmeaDecoder>(); }

} // namespace zenitrax
