#include "serial/sentencewatch.h"

namespace zenitrax::serial {
namespace {

int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

std::uint32_t SentenceWatch::take(std::string_view chunk, bool firstonly) {
  std::uint32_t completed = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (firstonly && completed > 0) {
      position_ += chunk.size() - i;
      step_ = Step::outside;
      break;
    }
    const char c = chunk[i];
    const std::uint64_t at = position_++;
    if (c == '$') {
      step_ = Step::text;
      xor_ = 0;
      length_ = 0;
      start_ = at;
      continue;
    }
    switch (step_) {
    case Step::outside: break;
    case Step::text:
      if (c == '*' && length_ >= kMinText) {
        step_ = Step::digit1;
      } else if (c >= 0x20 && c <= 0x7E && c != '*' && length_ < kMaxText) {
        xor_ ^= static_cast<std::uint8_t>(c);
        ++length_;
      } else {
        step_ = Step::outside;
      }
      break;
    case Step::digit1:
      if (const int value = hexvalue(c); value >= 0) {
        sum_ = static_cast<std::uint8_t>(value << 4);
        step_ = Step::digit2;
      } else {
        step_ = Step::outside;
      }
      break;
    case Step::digit2: {
      const int value = hexvalue(c);
      step_ = value >= 0 && (sum_ | value) == xor_ ? Step::lineend : Step::outside;
      break;
    }
    case Step::lineend:
    case Step::linefeed:
      if (c == '\r' && step_ == Step::lineend) {
        step_ = Step::linefeed;
        break;
      }
      if (c == '\n') {
        ++completed;
        ++sentences_;
        if (!first_) first_ = start_;
      }
      step_ = Step::outside;
      break;
    }
  }
  return completed;
}

} // namespace zenitrax::serial
