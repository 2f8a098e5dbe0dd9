#pragma once
// Sentence check and dispatch, and the stream framing in front of it: the
// core of one poll tick, whatever the characters came from.

#include <cstdint>
#include <string>
#include <string_view>

#include "sky/skystate.h"

namespace zenitrax {

class LogSink;

struct StreamCounters {
  std::uint64_t sentences = 0;           // handed to the checksum test
  std::uint64_t checksum_failures = 0;
  std::uint64_t gsv_sentences = 0;       // passed and of type GSV
  std::uint64_t reports_accumulated = 0; // satellite reports added to the grids
};

// Checks one sentence and hands it to its handler; accepted GSV, GLL and GGA
// sentences go to the log first when a log is given.
void parsestring(SkyState &sky, std::string_view sentence, LogSink *log, StreamCounters &counters);

// Cuts received text into sentences at each "$" ("$" up to, not including,
// the next "$") and carries the unfinished tail over to the next chunk.
class SentenceStream {
public:
  // A tail longer than this at the end of a tick is dropped: a stream that
  // never sends another "$" must not grow the buffer without end.
  static constexpr std::size_t kRestLimit = 4096;

  explicit SentenceStream(LogSink *log = nullptr) : log_(log) {}

  void setlog(LogSink *log) { log_ = log; }
  // One tick's worth of received characters.
  void tick(SkyState &sky, std::string_view chunk);
  // End of input: the tail is handed on as a last sentence.
  void finish(SkyState &sky);

  const std::string &restbuffer() const { return restbuffer_; }
  const StreamCounters &counters() const { return counters_; }

private:
  std::string restbuffer_;
  LogSink *log_;
  StreamCounters counters_;
};

} // namespace zenitrax
