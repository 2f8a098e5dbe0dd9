#include "nmea/framing.h"

#include <cstring>

namespace zenitrax {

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
      parsestring(sky, restbuffer_, log_, counters_);
      restbuffer_.clear();
    }
  }
  // Text before the first "$" of a tick without a tail is noise.
  while (next != nullptr) {
    const char *start = next;
    next = static_cast<const char *>(
        std::memchr(start + 1, '$', static_cast<std::size_t>(end - start - 1)));
    if (next == nullptr) {
      restbuffer_.assign(start, static_cast<std::size_t>(end - start));
      break;
    }
    parsestring(sky, std::string_view(start, static_cast<std::size_t>(next - start)), log_, counters_);
  }
  if (restbuffer_.size() > kRestLimit) restbuffer_.clear();
}

void SentenceStream::finish(SkyState &sky) {
  if (restbuffer_.empty()) return;
  parsestring(sky, restbuffer_, log_, counters_);
  restbuffer_.clear();
}

} // namespace zenitrax
