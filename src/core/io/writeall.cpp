#include "core/io/writeall.h"

#include <cerrno>

#include <unistd.h>

namespace zenitrax {

WriteAll writeall(int fd, std::string_view bytes, bool (*giveup)()) {
  WriteAll result;
  while (result.written < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + result.written, bytes.size() - result.written);
    if (written < 0) {
      if (errno == EINTR && (giveup == nullptr || !giveup())) continue;
      result.error = errno;
      return result;
    }
    result.written += static_cast<std::size_t>(written);
  }
  return result;
}

} // namespace zenitrax
