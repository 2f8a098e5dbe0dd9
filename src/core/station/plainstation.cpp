/*
 * Turns a file's bytes into plain RINEX in stages: take settles from the first two bytes whether
 * to inflate, content settles from the first line whether to decode, and plain passes text to the
 * sink. Each answer is an optional that stays empty until settled, with the bytes seen before it
 * held in a string. The first failure is kept in result_ and makes later calls return at once.
 * finish must follow the last take, because it settles whatever is still open and releases what is
 * held.
 */
#include "core/station/plainstation.h"

namespace zenitrax {
namespace {

// The first line of a Compact RINEX file is 80 columns; a first line longer
// than this, or none at all in it, is no such file.
constexpr std::size_t kFirstLineLimit = 256;
constexpr std::size_t kPiece = 64 * 1024;

} // namespace

void PlainStationBytes::Lines::line(std::string_view text) {
  pending.append(text);
  pending.push_back('\n');
  *count += text.size() + 1;
  // kPiece is a threshold, not a cap: a piece runs over by whatever the last line added.
  if (pending.size() >= kPiece) flush();
}

void PlainStationBytes::Lines::flush() {
  if (pending.empty()) return;
  out->bytes(pending);
  pending.clear();
}

void PlainStationBytes::take(std::string_view filebytes, ByteSink &out) {
  if (failed() || filebytes.empty()) return;
  if (!gzip_) {
    // One byte cannot settle it, so rawhead_ never holds more than a single byte.
    if (rawhead_.size() + filebytes.size() < 2) {
      rawhead_.append(filebytes);
      return;
    }
    gzip_ = looksgzip(rawhead_ + std::string(filebytes.substr(0, 2)));
    if (!rawhead_.empty()) {
      const std::string head = std::move(rawhead_);
      // A moved-from string has no specified value, so it is emptied explicitly; with gzip_ now
      // set, the two calls below skip the decision and keep the held byte first.
      rawhead_.clear();
      take(head, out);
      take(filebytes, out);
      return;
    }
  }
  if (*gzip_) {
    Inflated inflated;
    inflated.owner = this;
    inflated.out = &out;
    // The inflated chunks come back through content, which drops them once decoding has failed.
    inflater_.take(filebytes, inflated);
    takefailure();
  } else {
    content(filebytes, out);
  }
}

void PlainStationBytes::content(std::string_view bytes, ByteSink &out) {
  if (failed() || bytes.empty()) return;
  if (!hatanaka_) {
    const std::size_t end = bytes.find('\n');
    // Waits for a line break or 256 bytes in all, whichever comes first, so a file without line
    // breaks is not held in memory.
    if (end == std::string_view::npos && contenthead_.size() + bytes.size() < kFirstLineLimit) {
      contenthead_.append(bytes);
      return;
    }
    contenthead_.append(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    startcontent(out);
  }
  plain(bytes, out);
}

// Decides on the first line held and hands it on.
void PlainStationBytes::startcontent(ByteSink &out) {
  hatanaka_ = lookshatanaka(contenthead_);
  lines_.out = &out;
  lines_.count = &plainbytes_;
  const std::string head = std::move(contenthead_);
  contenthead_.clear();
  plain(head, out);
}

void PlainStationBytes::plain(std::string_view bytes, ByteSink &out) {
  if (failed() || bytes.empty()) return;
  if (!*hatanaka_) {
    plainbytes_ += bytes.size();
    out.bytes(bytes);
    return;
  }
  lines_.out = &out;
  stream_.take(bytes, lines_);
  // Flushed on every call, so no decoded line waits in pending for a sink that a later call may
  // replace.
  lines_.flush();
  takefailure();
}

void PlainStationBytes::takefailure() {
  if (!result_.ok) return;
  if (inflater_.failed()) {
    result_ = inflater_.result();
  } else if (stream_.decoder().failed()) {
    result_ = stream_.decoder().result();
  }
}

void PlainStationBytes::finish(ByteSink &out) {
  if (failed()) return;
  // Still unset only when the file had no bytes or one, which is too short for gzip.
  if (!gzip_) {
    gzip_ = false;
    const std::string head = std::move(rawhead_);
    rawhead_.clear();
    content(head, out);
  }
  if (*gzip_) {
    inflater_.finish();
    takefailure();
    if (failed()) return;
  }
  // Content that ended before a line break and under 256 bytes is still held here and is settled
  // as it stands.
  if (!hatanaka_) startcontent(out);
  if (failed() || !*hatanaka_) return;
  stream_.finish();
  takefailure();
}

} // namespace zenitrax
