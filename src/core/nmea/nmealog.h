#pragma once
// The NMEA log: every accepted GSV, GLL and GGA sentence as received,
// followed by CR LF, with no header or time stamp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"

namespace zenitrax {

class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void writeline(std::string_view sentence) = 0;
};

// File output through a large buffer. A regular file is locked while open, so
// two writers never share one log. After the first write error the log stops (the
// file keeps its whole lines) and error() says why; the survey goes on.
class FileLogSink final : public LogSink {
public:
  FileLogSink() = default;
  ~FileLogSink() override;
  FileLogSink(const FileLogSink &) = delete;
  FileLogSink &operator=(const FileLogSink &) = delete;

  // Opens the file, takes its lock and only then empties it, so a log that
  // another writer holds is refused untouched (devices and FIFOs are neither
  // locked nor emptied). A FIFO waits for its reader unless waitforreader is
  // false: then a FIFO that nobody reads is refused at once, for a program
  // that must not stop.
  Result create(const std::string &path, bool waitforreader = true);
  void writeline(std::string_view sentence) override;
  // Hands the buffered lines to the file; durable also waits until they are
  // on the disk. False once the log has failed.
  bool flush(bool durable = false);
  // Empty while every write succeeded; else the first failure, for the user.
  const std::string &error() const { return error_; }
  // Flushes and closes; fails with the first failure of the log.
  Result close();
  bool isopen() const { return fd_ >= 0; }

private:
  void fail(int error);

  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t committed_ = 0; // bytes of whole lines in the file
  std::string error_;
};

} // namespace zenitrax
