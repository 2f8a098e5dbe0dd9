#include "core/nmea/framing.h"

#include <cstring>

#include "core/nmea/sentencescan.h"

namespace zenitrax {
namespace {

// A whole sentence held in one piece of text: "$" first, no other "$".
void parseheld(SkyState &sky, std::string_view sentence, LogSink *log, StreamCounters &counters, SignalFeed *feed) {
  const SentenceScan scan = scansentence(sentence.data(), sentence.data() + sentence.size());
  const std::size_t star =
      scan.star != nullptr ? static_cast<std::size_t>(scan.star - sentence.data()) : std::string_view::npos;
  parsescanned(sky, sentence, star, scan.xorvalue, log, counters, feed);
}

} // namespace

void SentenceStream::tick(SkyState &sky, std::string_view chunk) {
  if (chunk.empty()) return;
  const char *const begin = chunk.data();
  const char *const end = begin + chunk.size();
  const char *next = static_cast<const char *>(std::memchr(begin, '$', chunk.size()));

  if (!restbuffer_.empty()) {
    // The tail starts with its own "$" and holds no other: the chunk's first
    // "$" completes it.
    if (next == nullptr) {
      restbuffer_.append(begin, chunk.size());
    } else {
      restbuffer_.append(begin, static_cast<std::size_t>(next - begin));
      parseheld(sky, restbuffer_, log_, counters_, feedornull());
      restbuffer_.clear();
    }
  }
  SignalFeed *const feed = feedornull();
  // Text before the first "$" of a tick without a tail is noise.
  while (next != nullptr) {
    // One pass finds the sentence's end, its "*" and its checksum.
    const SentenceScan scan = scansentence(next, end);
    if (scan.end == end) {
      restbuffer_.assign(next, static_cast<std::size_t>(end - next));
      break;
    }
    const std::size_t star = scan.star != nullptr ? static_cast<std::size_t>(scan.star - next) : std::string_view::npos;
    parsescanned(sky, std::string_view(next, static_cast<std::size_t>(scan.end - next)), star, scan.xorvalue, log_,
                 counters_, feed);
    next = scan.end;
  }
  if (restbuffer_.size() > kRestLimit) restbuffer_.clear();
}

void SentenceStream::finish(SkyState &sky) {
  if (restbuffer_.empty()) return;
  parseheld(sky, restbuffer_, log_, counters_, feedornull());
  restbuffer_.clear();
}

} // namespace zenitrax
