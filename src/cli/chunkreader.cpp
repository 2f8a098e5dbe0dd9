#include "cli/chunkreader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/systemerror.h"

namespace zenitrax::cli {
namespace {

// Large enough that system calls cost little beside the parsing, small
// enough to stay in the processor's cache while the ticks are cut from it.
constexpr std::size_t kReadBlock = 256 * 1024;

} // namespace

ChunkReader::~ChunkReader() {
  for (const int fd : fds_)
    if (fd != STDIN_FILENO) ::close(fd);
}

Result ChunkReader::open(const std::vector<std::string> &paths) {
  for (const std::string &path : paths) {
    int fd = STDIN_FILENO;
    if (path != "-") {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return systemfailure("cannot open", path, errno);
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return systemfailure("cannot read", path, EISDIR);
      }
    }
    fds_.push_back(fd);
    paths_.push_back(path);
  }
  return {};
}

void ChunkReader::fill(std::size_t wanted) {
  if (begin_ > 0) {
    // Only the unfinished tick moves: less than one chunk.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ < wanted && current_ < fds_.size()) {
    if (buffer_.size() - end_ < kReadBlock) buffer_.resize(end_ + kReadBlock);
    const ssize_t got = ::read(fds_[current_], buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = systemerror("cannot read", paths_[current_], errno);
      current_ = fds_.size();
      return;
    }
    if (got == 0) {
      ++current_;
      continue;
    }
    end_ += static_cast<std::size_t>(got);
  }
}

bool ChunkReader::next(std::string_view &tick, std::size_t size) {
  if (end_ - begin_ < size) fill(size);
  const std::size_t handed = std::min(size, end_ - begin_);
  tick = std::string_view(buffer_.data() + begin_, handed);
  begin_ += handed;
  return handed > 0;
}

} // namespace zenitrax::cli
