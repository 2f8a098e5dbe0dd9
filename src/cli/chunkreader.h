#pragma once
// Reads several inputs in order as one continuous stream and cuts it into
// ticks of exactly the chunk size, so that tick boundaries do not depend on
// how a pipe delivers. A thread of its own reads ahead in large blocks while
// the ticks of earlier blocks are surveyed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zenitrax::cli {

class ChunkReader {
public:
  ChunkReader();
  ~ChunkReader();
  ChunkReader(const ChunkReader &) = delete;
  ChunkReader &operator=(const ChunkReader &) = delete;

  // Opens every input ("-" is standard input). Returns an empty string or the reason.
  [[nodiscard]] std::string open(const std::vector<std::string> &paths);
  // The next size bytes; fewer only at the end of the last input or before a
  // read error. Valid until the next call. False at the end or after an error
  // (see error()). Memory grows with what is read, not with size.
  bool next(std::string_view &tick, std::size_t size);
  // Set once next() has returned false after a read error.
  const std::string &error() const { return error_; }
  // The opened inputs, in order: descriptors and names as given.
  const std::vector<int> &fds() const { return fds_; }
  const std::vector<std::string> &paths() const { return paths_; }

  struct Block;
  struct Shared; // between this reader and its reading thread

private:
  Block *takeblock(); // the next block read, or nullptr at the end
  void giveback(Block *block);

  std::vector<int> fds_;
  std::vector<std::string> paths_;
  std::string error_;
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
  Block *current_ = nullptr;
  Block *handedout_ = nullptr; // holds the last tick, given back on the next call
  std::size_t offset_ = 0;    // first byte of current_ not yet handed out
  std::vector<char> joined_;  // a tick that spans blocks
};

} // namespace zenitrax::cli
