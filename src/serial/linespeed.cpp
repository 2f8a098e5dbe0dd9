#include "serial/linespeed.h"

#include <algorithm>
#include <charconv>

namespace zenitrax::serial {

bool isstandardrate(std::uint32_t baud) {
  return std::find(kStandardRates.begin(), kStandardRates.end(), baud) != kStandardRates.end();
}

std::optional<LineSpeed> parselinespeed(std::string_view text) {
  if (text == "auto") return LineSpeed{kDefaultBaud, true};
  std::uint32_t baud = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), baud);
  if (problem != std::errc{} || end != text.data() + text.size() || !isstandardrate(baud)) return std::nullopt;
  return LineSpeed{baud, false};
}

std::string detectionratestext() {
  std::string text;
  for (const std::uint32_t rate : kDetectionRates) text += (text.empty() ? "" : ", ") + std::to_string(rate);
  return text;
}

Option speedoption(LineSpeed &target) {
  return {"--baud", "a standard rate from 1200 to 921600, or auto", [&target](std::string_view value) {
            const auto speed = parselinespeed(value);
            if (speed) target = *speed;
            return speed.has_value();
          }};
}

} // namespace zenitrax::serial
