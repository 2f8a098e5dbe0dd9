#pragma once
// The NMEA log: every accepted GSV, GLL and GGA sentence as received,
// followed by CR LF, with no header or time stamp.

#include <cstdio>
#include <string>
#include <string_view>

namespace zenitrax {

class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void writeline(std::string_view sentence) = 0;
};

// Buffered file output; a write error is remembered and reported by close().
class FileLogSink final : public LogSink {
public:
  FileLogSink() = default;
  ~FileLogSink() override;
  FileLogSink(const FileLogSink &) = delete;
  FileLogSink &operator=(const FileLogSink &) = delete;

  // Creates (or replaces) the file. Returns an empty string or the reason.
  [[nodiscard]] std::string create(const std::string &path);
  void writeline(std::string_view sentence) override;
  // Flushes and closes; returns an empty string or the reason of the first failure.
  [[nodiscard]] std::string close();
  bool isopen() const { return file_ != nullptr; }

private:
  std::FILE *file_ = nullptr;
  std::string path_;
  int error_ = 0;
};

} // namespace zenitrax
