#include "core/nmea/dispatch.h"

#include <cassert>

#include "core/nmea/checksum.h"
#include "core/nmea/gll.h"
#include "core/nmea/gsv.h"
#include "core/nmea/nmealog.h"

namespace zenitrax {

namespace {

// Hands a sentence that passed the checksum test to its handler.
void taketimes(SignalFeed *feed, std::string_view sentence, std::size_t star) {
  if (feed != nullptr) feed->sink->timesentence(sentence, star);
}

void dispatch(SkyState &sky, std::string_view sentence, std::size_t star, LogSink *log, StreamCounters &counters,
              SignalFeed *feed) {
  // The type is what follows the two talker characters, so every talker's
  // GSV is a GSV; a sentence too short for it has no type.
  if (sentence.size() < 6) return;
  const std::string_view type = sentence.substr(3, 3);
  if (type == "GSV") {
    ++counters.gsv_sentences;
    if (log != nullptr) log->writeline(sentence);
    if (feed == nullptr) {
      counters.reports_accumulated += static_cast<std::uint64_t>(parsegsv(sky, sentence, star));
    } else {
      counters.reports_accumulated += static_cast<std::uint64_t>(parsegsv(sky, sentence, star, &feed->reading));
      feed->sink->gsv(feed->reading);
    }
  } else if (type == "GLL") {
    if (log != nullptr) log->writeline(sentence);
    parsegll(sky, sentence);
    taketimes(feed, sentence, star);
  } else if (type == "GGA") {
    if (log != nullptr) log->writeline(sentence);
    taketimes(feed, sentence, star);
  } else if (type == "RMC" || type == "ZDA") {
    // Neither logged nor shown: only the signal-aware survey reads them.
    taketimes(feed, sentence, star);
  }
}

} // namespace

void parsestring(SkyState &sky, std::string_view sentence, LogSink *log, StreamCounters &counters) {
  ++counters.sentences;
  if (!checksum(sentence)) {
    ++counters.checksum_failures;
    return;
  }
  dispatch(sky, sentence, sentence.find('*'), log, counters, nullptr);
}

void parsescanned(SkyState &sky, std::string_view sentence, std::size_t star, std::uint8_t xorvalue, LogSink *log,
                  StreamCounters &counters) {
  parsescanned(sky, sentence, star, xorvalue, log, counters, nullptr);
}

void parsescanned(SkyState &sky, std::string_view sentence, std::size_t star, std::uint8_t xorvalue, LogSink *log,
                  StreamCounters &counters, SignalFeed *feed) {
  assert(feed == nullptr || feed->sink != nullptr);
  assert(star == std::string_view::npos || (star < sentence.size() && sentence[star] == '*'));
  ++counters.sentences;
  if (star == std::string_view::npos || !checksumdigitsmatch(sentence, star, xorvalue)) {
    ++counters.checksum_failures;
    return;
  }
  dispatch(sky, sentence, star, log, counters, feed);
}

} // namespace zenitrax
