#pragma once
// Reads several inputs in order as one continuous stream, in chunks of a
// fixed size, so that tick boundaries do not depend on how a pipe delivers.

#include <string>
#include <vector>

namespace zenitrax::cli {

class ChunkReader {
public:
  ChunkReader() = default;
  ~ChunkReader();
  ChunkReader(const ChunkReader &) = delete;
  ChunkReader &operator=(const ChunkReader &) = delete;

  // Opens every input ("-" is standard input). Returns an empty string or the reason.
  [[nodiscard]] std::string open(const std::vector<std::string> &paths);
  // Fills buffer with up to size bytes; fewer only at the end of the last
  // input. Returns false at the end or on a read error (see error()).
  bool next(std::string &buffer, std::size_t size);
  const std::string &error() const { return error_; }
  // The opened inputs, in order: descriptors and names as given.
  const std::vector<int> &fds() const { return fds_; }
  const std::vector<std::string> &paths() const { return paths_; }

private:
  std::vector<int> fds_;
  std::vector<std::string> paths_;
  std::size_t current_ = 0;
  std::string error_;
};

} // namespace zenitrax::cli
