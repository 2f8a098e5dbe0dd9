#include "nmea/dispatch.h"

#include "nmea/checksum.h"
#include "nmea/gll.h"
#include "nmea/gsv.h"
#include "nmea/nmealog.h"

namespace zenitrax {

void parsestring(SkyState &sky, std::string_view sentence, LogSink *log, StreamCounters &counters) {
  ++counters.sentences;
  if (!checksum(sentence)) {
    ++counters.checksum_failures;
    return;
  }
  // The type is what follows the two talker characters, so every talker's
  // GSV is a GSV; a sentence too short for it has no type.
  if (sentence.size() < 6) return;
  const std::string_view type = sentence.substr(3, 3);
  if (type == "GSV") {
    ++counters.gsv_sentences;
    if (log != nullptr) log->writeline(sentence);
    counters.reports_accumulated += static_cast<std::uint64_t>(parsegsv(sky, sentence));
  } else if (type == "GLL") {
    if (log != nullptr) log->writeline(sentence);
    parsegll(sky, sentence);
  } else if (type == "GGA") {
    if (log != nullptr) log->writeline(sentence);
  }
}

} // namespace zenitrax
