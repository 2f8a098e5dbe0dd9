#include "io/atomicwrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zenitrax {
namespace {

std::string describe(const std::string &what, const std::string &path, int error) {
  return what + " \"" + path + "\": " + std::strerror(error);
}

bool writeall(int fd, const std::uint8_t *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

} // namespace

FileResult writefileatomically(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {false, describe("cannot create", temporary, errno)};
  if (!writeall(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return {false, describe("cannot write", temporary, error)};
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return {false, describe("cannot write", temporary, error)};
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return {false, describe("cannot replace", path, error)};
  }
  return {};
}

} // namespace zenitrax
