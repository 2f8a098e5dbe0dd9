#pragma once
// gzip files (station files are published as NAME.crx.gz, NAME.rnx.gz)
// inflated as they are read, in bounded chunks, through zlib.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/io/bytesink.h"
#include "core/io/result.h"

namespace zenitrax {

// Whether the bytes begin as a gzip member does (1f 8b).
bool looksgzip(std::string_view first);

class GzipInflater {
public:
  GzipInflater();
  ~GzipInflater();
  GzipInflater(const GzipInflater &) = delete;
  GzipInflater &operator=(const GzipInflater &) = delete;

  // Takes the next compressed bytes, cut anywhere, and hands on what they
  // inflate to in chunks of at most kChunk bytes. Members written one after
  // the other inflate as one stream. After damage nothing more is handed
  // on; what was handed on before is sound.
  void take(std::string_view compressed, ByteSink &out);
  // The end of the compressed bytes: a stream that stops inside a member is
  // told as cut short.
  void finish();

  bool failed() const { return !result_.ok; }
  // "byte 1234: why" (an offset into the compressed bytes) once failed.
  const Result &result() const { return result_; }
  std::uint64_t consumed() const { return consumed_; }
  std::uint64_t produced() const { return produced_; }

  static constexpr std::size_t kChunk = 64 * 1024;

private:
  struct Stream;
  void fail(const std::string &why);

  std::unique_ptr<Stream> stream_;
  Result result_;
  bool inmember_ = false;
  std::uint64_t members_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint64_t produced_ = 0;
};

} // namespace zenitrax
