#include "chunkreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace zenitrax::cli {
namespace {

// Large enough that system calls cost little beside the parsing, small
// enough that a block is still in the processor's cache when it is cut.
constexpr std::size_t kBlockSize = 128 * 1024;
constexpr std::size_t kBlocks = 4;

} // namespace

struct ChunkReader::Block {
  std::vector<char> bytes; // allocated when first read into
  std::size_t size = 0;
};

// Owned together by the reader and its thread, so that a thread still waiting
// for a pipe can be left behind safely.
struct ChunkReader::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  Block blocks[kBlocks];
  std::deque<Block *> empty; // for the thread to fill
  std::deque<Block *> full;  // for the reader to cut, in order
  bool finished = false;     // the thread read its last block
  bool abandoned = false;    // the reader is gone
  std::string error;
  std::vector<int> fds; // handed over at the start, closed with the last owner
  std::vector<std::string> paths;

  ~Shared() {
    for (const int fd : fds)
      if (fd != STDIN_FILENO) ::close(fd);
  }
};

namespace {

void readinputs(const std::shared_ptr<ChunkReader::Shared> &shared) {
  std::size_t input = 0;
  while (true) {
    ChunkReader::Block *block = nullptr;
    {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return shared->abandoned || !shared->empty.empty(); });
      if (shared->abandoned) return;
      block = shared->empty.front();
      shared->empty.pop_front();
    }
    if (block->bytes.empty()) block->bytes.resize(kBlockSize);
    block->size = 0;
    std::string error;
    while (block->size < block->bytes.size() && input < shared->fds.size()) {
      const ssize_t got = ::read(shared->fds[input], block->bytes.data() + block->size, block->bytes.size() - block->size);
      if (got < 0) {
        if (errno == EINTR) continue;
        error = "cannot read \"" + shared->paths[input] + "\": " + std::strerror(errno);
        input = shared->fds.size();
        break;
      }
      if (got == 0) {
        ++input;
        continue;
      }
      block->size += static_cast<std::size_t>(got);
      // A pipe hands over what it has: pass it on rather than wait to fill the block.
      if (block->size > 0) break;
    }
    std::lock_guard lock(shared->mutex);
    if (block->size > 0) shared->full.push_back(block);
    else shared->empty.push_back(block);
    if (input >= shared->fds.size()) {
      shared->error = error;
      shared->finished = true;
    }
    shared->changed.notify_all();
    if (shared->finished) return;
  }
}

} // namespace

ChunkReader::ChunkReader() : shared_(std::make_shared<Shared>()) {
  for (Block &block : shared_->blocks) shared_->empty.push_back(&block);
}

ChunkReader::~ChunkReader() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->changed.notify_all();
  }
  if (!started_)
    for (const int fd : fds_)
      if (fd != STDIN_FILENO) ::close(fd);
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

ChunkReader::Block *ChunkReader::takeblock() {
  if (!started_) {
    // Started by the first tick only, after every check of the run has passed.
    started_ = true;
    shared_->fds = fds_;
    shared_->paths = paths_;
    std::thread(readinputs, shared_).detach();
  }
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return !shared_->full.empty() || shared_->finished; });
  if (shared_->full.empty()) {
    error_ = shared_->error;
    return nullptr;
  }
  Block *block = shared_->full.front();
  shared_->full.pop_front();
  return block;
}

void ChunkReader::giveback(Block *block) {
  std::lock_guard lock(shared_->mutex);
  shared_->empty.push_back(block);
  shared_->changed.notify_all();
}

bool ChunkReader::next(std::string_view &tick, std::size_t size) {
  assert(size > 0);
  // The last tick handed out may lie in a finished block: only now is it free.
  if (handedout_ != nullptr) {
    giveback(handedout_);
    handedout_ = nullptr;
  }
  if (current_ == nullptr) {
    current_ = takeblock();
    offset_ = 0;
    if (current_ == nullptr) return false;
  }
  if (current_->size - offset_ >= size) {
    // The usual case: the whole tick lies in one block.
    tick = std::string_view(current_->bytes.data() + offset_, size);
    offset_ += size;
    if (offset_ == current_->size) {
      handedout_ = current_;
      current_ = nullptr;
    }
    return true;
  }
  joined_.clear();
  while (current_ != nullptr && joined_.size() < size) {
    const std::size_t taken = std::min(size - joined_.size(), current_->size - offset_);
    joined_.insert(joined_.end(), current_->bytes.data() + offset_, current_->bytes.data() + offset_ + taken);
    offset_ += taken;
    if (offset_ == current_->size) {
      giveback(current_);
      current_ = joined_.size() < size ? takeblock() : nullptr;
      offset_ = 0;
    }
  }
  tick = std::string_view(joined_.data(), joined_.size());
  return !joined_.empty();
}

} // namespace zenitrax::cli
