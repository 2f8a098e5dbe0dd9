#pragma once
// The commands' LOG inputs: a file source (serial/filesource.h) over several
// inputs read in order as one stream, cut into ticks of exactly the chunk
// size, so that tick boundaries do not depend on how a pipe delivers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"
#include "serial/filesource.h"

namespace zenitrax::cli {

class ChunkReader {
public:
  // Opens every input ("-" is standard input).
  Result open(const std::vector<std::string> &paths);
  // The next size bytes; fewer only at the end of the last input or before a
  // read error. Valid until the next call. False at the end or after an error
  // (see error()). The buffer grows with what is read, not with size.
  bool next(std::string_view &tick, std::size_t size) { return source_ && source_->next(tick, size); }
  const std::string &error() const { return source_ ? source_->error() : none_; }
  // The opened inputs, in order: descriptors and names as given.
  const std::vector<int> &fds() const { return source_ ? source_->fds() : nofds_; }
  const std::vector<std::string> &paths() const { return source_ ? source_->paths() : nopaths_; }
  // The inputs as a byte source, once opened.
  serial::FileSource *source() { return source_.get(); }

private:
  std::unique_ptr<serial::FileSource> source_;
  std::string none_;
  std::vector<int> nofds_;
  std::vector<std::string> nopaths_;
};

} // namespace zenitrax::cli
