#pragma once
// Files and standard input as a byte source, for replays: several inputs
// read in order as one continuous stream and cut into ticks of exactly the
// chunk size, so that tick boundaries never depend on how a pipe delivers.
// Reads are large blocks whatever the chunk size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "serial/bytesource.h"

namespace zenitrax::serial {

class FileSource final : public ByteSource {
public:
  static constexpr std::size_t kDefaultChunk = 4096;

  // The inputs in order ("-" is standard input); readcom hands out chunk
  // bytes a tick.
  explicit FileSource(std::vector<std::string> paths, std::size_t chunk = kDefaultChunk);
  ~FileSource() override;
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  // Opens every input; the message names the one that cannot be read.
  Result open() override;
  void close() override;
  bool isopen() const override { return opened_; }
  // A read failed, and what came before it has been handed out.
  bool lost() const override { return !error_.empty() && begin_ == end_; }
  // Every input is read to its end (or to a read error) and handed out.
  bool ended() const override { return current_ >= fds_.size() && begin_ == end_; }
  // The next tick: chunk bytes, fewer only at the end of the last input or
  // before a read error.
  std::uint32_t readcom(std::string &text) override;

  Refusal refusal() const override { return refusal_; }
  std::vector<std::string> silencecauses(const SilenceFacts &facts) const override;
  PortProbe probe() override;

  // The next size bytes without a copy: valid until the next call. False at
  // the end or after an error (see error()). The buffer grows with what is
  // read, not with size.
  bool next(std::string_view &tick, std::size_t size);
  // Why reading stopped early, for a message; "" when it did not.
  const std::string &error() const { return error_; }
  // The opened inputs, in order: descriptors and names as given.
  const std::vector<int> &fds() const { return fds_; }
  const std::vector<std::string> &paths() const { return paths_; }

private:
  // Reads until at least wanted bytes are buffered, or the inputs end.
  void fill(std::size_t wanted);

  std::vector<std::string> given_;
  std::size_t chunk_;
  bool opened_ = false;
  std::vector<int> fds_;
  std::vector<std::string> paths_;
  std::size_t current_ = 0;
  std::string error_;
  Refusal refusal_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0; // first byte not yet handed out
  std::size_t end_ = 0;   // end of the bytes read
};

} // namespace zenitrax::serial
