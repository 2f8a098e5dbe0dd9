#pragma once
// The speed of the receiver's line: one of the standard rates, or "find it"
// by listening at the rates receivers commonly use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/options/optiontable.h"

namespace zenitrax::serial {

inline constexpr std::uint32_t kDefaultBaud = 4800; // NMEA 0183's own rate
inline constexpr std::array<std::uint32_t, 11> kStandardRates{1200,  2400,   4800,   9600,   19200, 38400,
                                                              57600, 115200, 230400, 460800, 921600};
// The order detection tries them in: the NMEA rate, then what receivers sold
// today ship with, then the rest.
inline constexpr std::array<std::uint32_t, 6> kDetectionRates{4800, 9600, 38400, 115200, 19200, 57600};

struct LineSpeed {
  std::uint32_t baud = kDefaultBaud; // [bit/s]; while detecting, the rate to keep when none is found
  bool detect = false;
  bool operator==(const LineSpeed &) const = default;
};

bool isstandardrate(std::uint32_t baud);
// "4800" (a standard rate) or "auto"; nothing for anything else.
std::optional<LineSpeed> parselinespeed(std::string_view text);
// "4800, 9600, 38400, 115200, 19200, 57600".
std::string detectionratestext();

// --baud N|auto.
Option speedoption(LineSpeed &target);

} // namespace zenitrax::serial
