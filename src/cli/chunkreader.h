#pragma once
// Reads several inputs in order as one continuous stream and cuts it into
// ticks of exactly the chunk size, so that tick boundaries do not depend on
// how a pipe delivers. Reads are large blocks whatever the chunk size.

#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"

namespace zenitrax::cli {

class ChunkReader {
public:
  ChunkReader() = default;
  ~ChunkReader();
  ChunkReader(const ChunkReader &) = delete;
  ChunkReader &operator=(const ChunkReader &) = delete;

  // Opens every input ("-" is standard input).
  Result open(const std::vector<std::string> &paths);
  // The next size bytes; fewer only at the end of the last input or before a
  // read error. Valid until the next call. False at the end or after an error
  // (see error()). The buffer grows with what is read, not with size.
  bool next(std::string_view &tick, std::size_t size);
  const std::string &error() const { return error_; }
  // The opened inputs, in order: descriptors and names as given.
  const std::vector<int> &fds() const { return fds_; }
  const std::vector<std::string> &paths() const { return paths_; }

private:
  // Reads until at least wanted bytes are buffered, or the inputs end.
  void fill(std::size_t wanted);

  std::vector<int> fds_;
  std::vector<std::string> paths_;
  std::size_t current_ = 0;
  std::string error_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0; // first byte not yet handed out
  std::size_t end_ = 0;   // end of the bytes read
};

} // namespace zenitrax::cli
