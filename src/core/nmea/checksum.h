#pragma once

#include <cstdint>
#include <string_view>

namespace zenitrax {

// Value of one checksum digit. Deliberately not a general hex parser: codes
// below 'A' count from '0', all others from 'A' - 10, wrapping in 8 bits, so
// lower-case letters give 42..47 and no character is rejected.
constexpr std::uint8_t hextobyte(char digit) {
  const auto code = static_cast<std::uint8_t>(digit);
  return static_cast<std::uint8_t>(code < 65 ? code - 48 : code - 55);
}

// The sentence passes when the XOR of everything between the leading "$" and
// the first "*" equals (first digit << 4) | second digit, taken in int width.
// That OR is why "3a" is accepted where 0x3A is due but "a3" never is.
bool checksum(std::string_view sentence);

// The same test when the first "*" (its index in sentence) and the XOR of the
// bytes between the "$" and it are already known.
bool checksumdigitsmatch(std::string_view sentence, std::size_t star, std::uint8_t xorvalue);

} // namespace zenitrax
