#pragma once
// Watches the received characters for whole NMEA sentences: "$", at least a
// talker and a type of printable text, "*", two hex digits that match the
// XOR of the text, and the line end. At a wrong line speed the bytes are
// noise in which such a sentence practically never forms, so the count tells
// whether a receiver talks at this speed, and whether it talks at all.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zenitrax::serial {

class SentenceWatch {
public:
  // Takes the next characters of the stream; returns the whole sentences they
  // completed. With firstonly it stops looking at the first one: whether any
  // came is all a flood's ticks need to be asked.
  std::uint32_t take(std::string_view chunk, bool firstonly = false);
  // Sentences since the last reset.
  std::uint64_t sentences() const { return sentences_; }
  // Characters since the last reset.
  std::uint64_t characters() const { return position_; }
  // Where the first whole sentence began (its "$"), counted in characters
  // since the last reset.
  std::optional<std::uint64_t> firststart() const { return first_; }
  void reset() { *this = SentenceWatch{}; }

private:
  enum class Step { outside, text, digit1, digit2, lineend, linefeed };
  // NMEA allows 82 characters; proprietary sentences run somewhat longer.
  static constexpr std::uint32_t kMaxText = 160;
  static constexpr std::uint32_t kMinText = 5;

  Step step_ = Step::outside;
  std::uint8_t xor_ = 0;
  std::uint8_t sum_ = 0;
  std::uint32_t length_ = 0;
  std::uint64_t start_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t sentences_ = 0;
  std::optional<std::uint64_t> first_;
};

} // namespace zenitrax::serial
