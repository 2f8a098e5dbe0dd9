/*
 * Cuts fields out of a line by position and reads numbers from them without allocating. Both
 * readers ignore blanks around the number and tell an empty field from a malformed one. The output
 * is meaningful only when the result is FieldRead::number.
 */
#include "core/station/rinexfields.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zenitrax {
namespace {

// 1e22 is the largest power of ten a double holds exactly, so a longer table would break the
// single rounding that readfixed relies on.
constexpr std::array<double, 23> kTens{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

std::string_view columns(std::string_view text, std::size_t from, std::size_t count) {
  // substr throws when its start lies past the end, which a line with its trailing blanks cut off
  // would otherwise cause.
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

bool blankfield(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view label(std::string_view text) { return trimmed(columns(text, 60, 20)); }

// A fixed-point number such as "  24600158.420" or "-.5". Up to 2^53 as a
// whole, the digits divided by a power of ten that is itself exact round
// once, as strtod would; longer numbers go to from_chars.
FieldRead readfixed(std::string_view field, double &out) {
  std::size_t at = 0;
  const std::size_t size = field.size();
  while (at < size && field[at] == ' ') ++at;
  if (at == size) return FieldRead::blank;
  const std::size_t start = at;
  bool negative = false;
  if (field[at] == '-' || field[at] == '+') negative = field[at++] == '-';
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool point = false;
  for (; at < size; ++at) {
    const char c = field[at];
    if (c >= '0' && c <= '9') {
      // Nineteen digits fit in 64 bits, so digits cannot overflow; count goes on rising and sends
      // longer numbers to from_chars.
      if (count < 19) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const std::size_t end = at;
  while (at < size && field[at] == ' ') ++at;
  // Reached by a lone sign or point, by a blank inside the number, and by asterisks, which stop
  // the digit loop at once.
  if (at != size || count == 0) {
    const std::string_view text = trimmed(field);
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '*'; }))
      return FieldRead::overflow;
    return FieldRead::bad;
  }
  // Fifteen digits stay below 2^53. "24600158.420" gives digits 24600158420 and decimals 3, hence
  // 24600158420 / 1000.
  if (count <= 15 && decimals < static_cast<int>(kTens.size())) {
    const double value = static_cast<double>(digits) / kTens[static_cast<std::size_t>(decimals)];
    out = negative ? -value : value;
    return FieldRead::number;
  }
  // from_chars takes a leading minus but not a plus, so only the plus is skipped.
  const char *first = field.data() + start + (field[start] == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(first, field.data() + end, out, std::chars_format::fixed);
  return ec == std::errc() && ptr == field.data() + end ? FieldRead::number : FieldRead::bad;
}

// A whole number in a fixed field, blanks around it allowed.
FieldRead readwhole(std::string_view field, int &out) {
  const std::string_view text = trimmed(field);
  if (text.empty()) return FieldRead::blank;
  const char *first = text.data() + (text.front() == '+' ? 1 : 0);
  // Nine characters are at most 999999999, which fits an int.
  if (text.size() > 9) return FieldRead::bad;
  // "12.5" stores 12 in out and stops at the point, so out can change although the result is bad.
  const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() ? FieldRead::number : FieldRead::bad;
}

} // namespace zenitrax
