#include "core/nmea/nmealog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/io/writeall.h"

namespace zenitrax {
namespace {

// A day of a busy receiver is tens of megabytes: large blocks keep the
// number of writes (and the time of a replay) small.
constexpr std::size_t kBufferSize = 256 * 1024;

} // namespace

FileLogSink::~FileLogSink() { (void)close(); }

Result FileLogSink::create(const std::string &path, bool waitforreader) {
  (void)close();
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (waitforreader ? 0 : O_NONBLOCK), 0644);
  if (fd < 0 && errno == ENXIO && !waitforreader)
    return Result::failure("cannot create log \"" + path +
                           "\": it is a FIFO that no program reads (start its reader first)");
  if (fd < 0) return systemfailure("cannot create log", path, errno);
  // Writes wait for a slow reader as they always did; only the open did not.
  if (const int flags = ::fcntl(fd, F_GETFL);
      !waitforreader && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
    const int error = errno;
    ::close(fd);
    return systemfailure("cannot create log", path, error);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return systemfailure("cannot create log", path, error);
  }
  // Only a file is locked and emptied: a device or FIFO (/dev/null, a pipe to
  // another program) may well be shared, and holds nothing to lose.
  if (S_ISREG(info.st_mode)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        return Result::failure("the log \"" + path + "\" is being written by another run; left as it is");
      return systemfailure("cannot lock log", path, error);
    }
    if (::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      return systemfailure("cannot empty log", path, error);
    }
  }
  fd_ = fd;
  path_ = path;
  buffer_.resize(kBufferSize);
  used_ = 0;
  committed_ = 0;
  error_.clear();
  return {};
}

void FileLogSink::writeline(std::string_view sentence) {
  if (fd_ < 0 || !error_.empty()) return;
  const std::size_t size = sentence.size() + 2;
  if (used_ + size > buffer_.size()) {
    if (!flush()) return;
    if (size > buffer_.size()) buffer_.resize(size);
  }
  std::memcpy(buffer_.data() + used_, sentence.data(), sentence.size());
  buffer_[used_ + sentence.size()] = '\r';
  buffer_[used_ + sentence.size() + 1] = '\n';
  used_ += size;
}

bool FileLogSink::flush(bool durable) {
  if (fd_ < 0) return true;
  if (!error_.empty()) return false;
  const WriteAll written = writeall(fd_, std::string_view(buffer_.data(), used_));
  if (written.error != 0) {
    // Cut a partly written line off, so the log ends with a whole sentence.
    const std::size_t done = written.written;
    constexpr std::string_view kLineEnd = "\r\n";
    const auto end = std::find_end(buffer_.data(), buffer_.data() + done, kLineEnd.begin(), kLineEnd.end());
    const std::size_t whole = end == buffer_.data() + done ? 0 : static_cast<std::size_t>(end - buffer_.data()) + 2;
    if (whole < done) (void)::ftruncate(fd_, static_cast<off_t>(committed_ + whole));
    fail(written.error);
    return false;
  }
  committed_ += used_;
  used_ = 0;
  if (durable && ::fdatasync(fd_) != 0 && errno != EINVAL) {
    fail(errno);
    return false;
  }
  return true;
}

void FileLogSink::fail(int error) {
  error_ = systemerror("cannot write log", path_, error);
  used_ = 0;
}

Result FileLogSink::close() {
  if (fd_ < 0) return {};
  (void)flush();
  if (::close(fd_) != 0 && error_.empty()) fail(errno);
  fd_ = -1;
  buffer_ = {};
  if (error_.empty()) return {};
  return Result::failure(error_);
}

} // namespace zenitrax
