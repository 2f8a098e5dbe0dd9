#include "nmea/nmealog.h"

#include <cerrno>
#include <cstring>

namespace zenitrax {

FileLogSink::~FileLogSink() { (void)close(); }

std::string FileLogSink::create(const std::string &path) {
  (void)close();
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "cannot create log \"" + path + "\": " + std::strerror(errno);
  file_ = file;
  path_ = path;
  error_ = 0;
  return {};
}

void FileLogSink::writeline(std::string_view sentence) {
  if (file_ == nullptr || error_ != 0) return;
  if (std::fwrite(sentence.data(), 1, sentence.size(), file_) != sentence.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2)
    error_ = errno != 0 ? errno : EIO;
}

std::string FileLogSink::close() {
  if (file_ == nullptr) return {};
  int error = error_;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (error == 0) return {};
  return "cannot write log \"" + path_ + "\": " + std::strerror(error);
}

} // namespace zenitrax
