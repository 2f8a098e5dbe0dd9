#pragma once
// Text to number conversions shared by the sentence handlers and the entry field.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zenitrax {

// An optional "+" or "-" and one or more decimal digits, nothing else, with a
// value in signed 32 bits. Anything else (the empty text included) fails.
std::optional<std::int32_t> texttoint(std::string_view text);

// As texttoint, but "digits.digits" (one or more on each side) is also taken,
// converting to its whole part. Receivers write SNRs such as "48.0".
std::optional<std::int32_t> gsvfieldtoint(std::string_view text);

// Two's-complement addition as the 32-bit fields of the survey do it: sums in
// a damaged or hostile stream wrap instead of being undefined.
constexpr std::int32_t wrappingadd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The same for a - b; no negation is involved, so b may be the lowest value.
constexpr std::int32_t wrappingsub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace zenitrax
