#include "core/gzip/gzipinflater.h"

#include <algorithm>
#include <cassert>
#include <string>

#include <zlib.h>

namespace zenitrax {

struct GzipInflater::Stream {
  z_stream z{};
  bool ready = false;
  unsigned char out[kChunk];
};

bool looksgzip(std::string_view first) {
  return first.size() >= 2 && static_cast<unsigned char>(first[0]) == 0x1f &&
         static_cast<unsigned char>(first[1]) == 0x8b;
}

GzipInflater::GzipInflater() : stream_(std::make_unique<Stream>()) {
  // 16 + 15: a gzip wrapper (no zlib or raw deflate) with the largest window.
  stream_->ready = inflateInit2(&stream_->z, 16 + MAX_WBITS) == Z_OK;
  if (!stream_->ready) result_ = Result::failure("zlib could not start (out of memory)");
}

GzipInflater::~GzipInflater() {
  if (stream_->ready) (void)inflateEnd(&stream_->z);
}

void GzipInflater::fail(const std::string &why) {
  if (!result_.ok) return;
  std::string message = "byte ";
  message += std::to_string(consumed_);
  message += ": ";
  message += why;
  result_ = Result::failure(std::move(message));
}

void GzipInflater::take(std::string_view compressed, ByteSink &out) {
  z_stream &z = stream_->z;
  while (!compressed.empty() && !failed()) {
    if (!inmember_) {
      if (static_cast<unsigned char>(compressed.front()) != 0x1f)
        return fail(members_ == 0 ? "no gzip data (a gzip file begins with the bytes 1f 8b)"
                                  : "bytes after the end of the gzip data that begin no further member");
      if (members_ > 0 && inflateReset(&z) != Z_OK) return fail("zlib could not start the next member");
      inmember_ = true;
    }
    // zlib counts in unsigned int: a larger piece goes in over several turns.
    const auto given = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1U << 30));
    const std::uint64_t before = consumed_;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    z.avail_in = given;
    int status = Z_OK;
    do {
      z.next_out = stream_->out;
      z.avail_out = kChunk;
      status = inflate(&z, Z_NO_FLUSH);
      consumed_ = before + (given - z.avail_in);
      const std::size_t made = kChunk - z.avail_out;
      if (made > 0) {
        produced_ += made;
        out.bytes(std::string_view(reinterpret_cast<const char *>(stream_->out), made));
      }
    } while (status == Z_OK && z.avail_out == 0);
    const std::size_t used = given - z.avail_in;
    compressed.remove_prefix(used);
    switch (status) {
    case Z_STREAM_END:
      inmember_ = false;
      ++members_;
      break;
    case Z_OK: break;
    case Z_BUF_ERROR: // no progress: zlib wants more than is here
      if (used == 0 && !compressed.empty()) return fail("damaged gzip data (zlib makes no progress)");
      break;
    case Z_MEM_ERROR: return fail("out of memory while inflating");
    default:
      return fail(std::string("damaged gzip data (") + (z.msg != nullptr ? z.msg : "zlib reports an error") + ")");
    }
  }
}

void GzipInflater::finish() {
  if (failed()) return;
  if (members_ == 0 && !inmember_) return fail("the file is empty: no gzip data");
  if (inmember_) fail("the gzip data ends before its member does: it is cut short");
}

} // namespace zenitrax
