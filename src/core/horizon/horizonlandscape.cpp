#include "core/horizon/horizonlandscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/horizon/horizonfiles.h"

namespace zenitrax {
namespace {

// The lowest altitude the landscape list carries [deg]. Stellarium turns the
// list into a spherical polygon and keeps the part of the sky below it; a
// horizon lying on the mathematical horizon along its whole length is a
// great circle, whose inside it cannot tell, and a vertex below 0 makes the
// ground spill over the line. A tenth of a degree is below what the survey
// can resolve.
constexpr double kLowestAltitude = 0.1;

// Stellarium's angle form: +48d07'02.3"
std::string stellariumangle(double degrees) {
  const long long tenths = std::llround(std::fabs(degrees) * 36000.0); // [0.1 arcsec]
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%c%lldd%02lld'%02lld.%lld\"", degrees < 0 ? '-' : '+',
                                   tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10);
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace

std::string landscapeini(const HorizonSite &site) {
  std::string out =
      "[landscape]\n"
      "name = GNSS site horizon\n"
      "type = polygonal\n"
      "author = zenitrax-cli\n"
      "description = Horizon estimated from where satellite signals were lost or weakened\n";
  out += "polygonal_horizon_list = " + std::string(kLandscapeListName) + "\n";
  out +=
      "polygonal_horizon_list_mode = azDeg_altDeg\n"
      "polygonal_angle_rotatez = 0\n"
      "ground_color = .15,.17,.13\n"
      "horizon_line_color = .75,.45,.45\n";
  if (site.positionknown()) {
    out += "\n[location]\nplanet = Earth\n";
    out += "latitude = " + stellariumangle(*site.latitude) + "\n";
    out += "longitude = " + stellariumangle(*site.longitude) + "\n";
  }
  return out;
}

std::string landscapelist(const SiteHorizon &horizon, std::string_view writer) {
  const FilledHorizon filled = fillhorizon(horizon);
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  std::string out =
      "# Site horizon estimated by " + std::string(writer) + " from GNSS signal strengths: azimuth altitude [deg]\n";
  out += "# " + std::to_string(filled.interpolated) + " of 360 azimuths had no estimate and are interpolated\n";
  // The polygon is closed by a point at 360 with the altitude of 0, so that
  // no edge runs back across the sky from the last azimuth to the first.
  for (int a = 0; a <= kAzimuthColumns; ++a) {
    const double altitude = std::max(altitudes[static_cast<std::size_t>(a % kAzimuthColumns)], kLowestAltitude);
    out += std::to_string(a) + ' ' + decimaltext(altitude, 1) + '\n';
  }
  return out;
}

} // namespace zenitrax
