#pragma once
// Stream framing: the core of one poll tick, whatever the characters came from.

#include <string>
#include <string_view>

#include "core/nmea/dispatch.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// Cuts received text into sentences at each "$" ("$" up to, not including,
// the next "$") and carries the unfinished tail over to the next chunk.
class SentenceStream {
public:
  // A tail longer than this at the end of a tick is dropped: a stream that
  // never sends another "$" must not grow the buffer without end.
  static constexpr std::size_t kRestLimit = 4096;

  explicit SentenceStream(LogSink *log = nullptr) : log_(log) {}
  // Also feeding the signal-aware side from the same reading of each sentence.
  SentenceStream(LogSink *log, SignalSink &sink) : log_(log) { feed_.sink = &sink; }
  // The same, or the grids alone when sink is nullptr.
  SentenceStream(LogSink *log, SignalSink *sink) : log_(log) { feed_.sink = sink; }

  // The accepted sentences go to this log from the next one on; nullptr: none.
  void setlog(LogSink *log) { log_ = log; }

  // One tick's worth of received characters.
  void tick(SkyState &sky, std::string_view chunk);
  // End of input: the tail is handed on as a last sentence.
  void finish(SkyState &sky);

  const std::string &restbuffer() const { return restbuffer_; }
  const StreamCounters &counters() const { return counters_; }

private:
  SignalFeed *feedornull() { return feed_.sink != nullptr ? &feed_ : nullptr; }

  std::string restbuffer_;
  LogSink *log_;
  StreamCounters counters_;
  SignalFeed feed_;
};

} // namespace zenitrax
