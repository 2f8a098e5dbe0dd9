#include "serial/filesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/systemerror.h"

namespace zenitrax::serial {
namespace {

// Large enough that system calls cost little beside the parsing, small
// enough to stay in the processor's cache while the ticks are cut from it.
constexpr std::size_t kReadBlock = 256 * 1024;

} // namespace

FileSource::FileSource(std::vector<std::string> paths, std::size_t chunk) : given_(std::move(paths)), chunk_(chunk) {}

FileSource::~FileSource() { close(); }

Result FileSource::open() {
  close();
  opened_ = true;
  for (const std::string &path : given_) {
    int fd = STDIN_FILENO;
    if (path != "-") {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        refusal_ = {"cannot be opened", std::strerror(error), ""};
        return systemfailure("cannot open", path, error);
      }
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        refusal_ = {"a folder", std::strerror(EISDIR), ""};
        return systemfailure("cannot read", path, EISDIR);
      }
    }
    fds_.push_back(fd);
    paths_.push_back(path);
  }
  return {};
}

void FileSource::close() {
  for (const int fd : fds_)
    if (fd != STDIN_FILENO) ::close(fd);
  fds_.clear();
  paths_.clear();
  opened_ = false;
  current_ = 0;
  error_.clear();
  begin_ = end_ = 0;
}

void FileSource::fill(std::size_t wanted) {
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

bool FileSource::next(std::string_view &tick, std::size_t size) {
  if (end_ - begin_ < size) fill(size);
  const std::size_t handed = std::min(size, end_ - begin_);
  tick = std::string_view(buffer_.data() + begin_, handed);
  begin_ += handed;
  return handed > 0;
}

std::uint32_t FileSource::readcom(std::string &text) {
  std::string_view tick;
  if (!next(tick, chunk_)) return 0;
  text.assign(tick);
  return static_cast<std::uint32_t>(tick.size());
}

std::vector<std::string> FileSource::silencecauses(const SilenceFacts & /*facts*/) const {
  return {"it holds no NMEA text"};
}

PortProbe FileSource::probe() {
  FileSource trial(given_, chunk_);
  if (!trial.open().ok) return {trial.refusal().words, ""};
  return {"readable", ""};
}

} // namespace zenitrax::serial
