#pragma once
// Station files are read a line at a time, as streams: a month of day files
// never has to fit in memory. Each stage (gzip, Hatanaka, the RINEX
// readers) hands the next one whole lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace zenitrax {

class LineSink {
public:
  virtual ~LineSink() = default;
  // One line without its end ("\n" or "\r\n").
  virtual void line(std::string_view text) = 0;
};

// Cuts bytes, cut anywhere, into lines. The last line needs no end.
class LineSplitter {
public:
  void take(std::string_view bytes, LineSink &sink);
  void finish(LineSink &sink); // hands on an unfinished last line
  std::uint64_t lines() const { return lines_; }

private:
  std::string held_;
  std::uint64_t lines_ = 0;
};

} // namespace zenitrax
