#pragma once
// Field scanning on sentence texts with the 1-based positions that the
// sentence layouts are written in ("$" is position 1).

#include <string_view>

namespace zenitrax {

// Position of the first "," at or after start, or 0 when there is none or
// start lies outside 1..length.
int findkomma(std::string_view text, int start);

// The same for "$".
int finddollar(std::string_view text, int start);

// Character at a 1-based position, or '\0' outside the text.
inline char charat(std::string_view text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return '\0';
  return text[static_cast<std::size_t>(position) - 1];
}

// Positions from..to inclusive; empty when to < from or from lies past the end.
inline std::string_view substring(std::string_view text, int from, int to) {
  if (from < 1) from = 1;
  if (to > static_cast<int>(text.size())) to = static_cast<int>(text.size());
  if (to < from) return {};
  return text.substr(static_cast<std::size_t>(from) - 1,
                     static_cast<std::size_t>(to) - static_cast<std::size_t>(from) + 1);
}

} // namespace zenitrax
