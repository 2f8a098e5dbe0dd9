#include "chunkreader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zenitrax::cli {

ChunkReader::~ChunkReader() {
  for (const int fd : fds_)
    if (fd > 0) ::close(fd);
}

std::string ChunkReader::open(const std::vector<std::string> &paths) {
  for (const std::string &path : paths) {
    int fd = STDIN_FILENO;
    if (path != "-") {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return "cannot open \"" + path + "\": " + std::strerror(errno);
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return "cannot read \"" + path + "\": " + std::strerror(EISDIR);
      }
    }
    fds_.push_back(fd);
    paths_.push_back(path);
  }
  return {};
}

bool ChunkReader::next(std::string &buffer, std::size_t size) {
  buffer.resize(size);
  std::size_t filled = 0;
  while (filled < size && current_ < fds_.size()) {
    const ssize_t got = ::read(fds_[current_], buffer.data() + filled, size - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = "cannot read \"" + paths_[current_] + "\": " + std::strerror(errno);
      buffer.resize(filled);
      current_ = fds_.size();
      return false;
    }
    if (got == 0) {
      ++current_;
      continue;
    }
    filled += static_cast<std::size_t>(got);
  }
  buffer.resize(filled);
  return filled > 0;
}

} // namespace zenitrax::cli
