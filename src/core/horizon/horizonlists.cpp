#include "core/horizon/horizonlists.h"

#include <array>
#include <cmath>

#include "core/horizon/horizonfiles.h"

namespace zenitrax {
namespace {

// Whole degrees, rounded up; an altitude a hair above a whole degree from
// arithmetic (10.0000000001) stays on it.
int wholedegreesup(double altitude) { return static_cast<int>(std::ceil(altitude - 1e-6)); }

} // namespace

std::string apcchorizon(const SiteHorizon &horizon) {
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  // The mount's software accepts no other header and no comment of ours.
  std::string out =
      "# Astro-Physics GTO Horizon File v1.0\n"
      "# Points 360\n"
      "# Az Alt\n";
  for (int a = 0; a < kAzimuthColumns; ++a)
    out += std::to_string(a) + ' ' + std::to_string(wholedegreesup(altitudes[static_cast<std::size_t>(a)])) + '\n';
  return out;
}

std::string rtklibmask(const SiteHorizon &horizon, std::string_view writer) {
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  std::string out = "% Elevation mask of the site from GNSS signal strengths, by " + std::string(writer) + "\n";
  out += "% azimuth elevation [deg]; each elevation holds up to the next azimuth\n";
  // The reader holds each value until the next azimuth and reads nothing past
  // the last line: 360 closes the circle.
  for (int a = 0; a <= kAzimuthColumns; ++a)
    out += std::to_string(a) + ' ' + decimaltext(altitudes[static_cast<std::size_t>(a % kAzimuthColumns)], 1) + '\n';
  return out;
}

std::string hptshorizon(const SiteHorizon &horizon) {
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  std::string out = "[";
  for (int a = 0; a < kAzimuthColumns; ++a) {
    if (a > 0) out += ", ";
    out += '[';
    out += decimaltext(altitudes[static_cast<std::size_t>(a)], 1);
    out += ", ";
    out += std::to_string(a);
    out += ']';
  }
  out += "]\n";
  return out;
}

} // namespace zenitrax
