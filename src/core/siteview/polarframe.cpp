/*
 * Converts between sky directions and plot points, with the two functions as inverses inside the
 * horizon circle.
 */
#include "core/siteview/polarframe.h"

#include <algorithm>
#include <cmath>

#include "core/sky/angles.h"

namespace zenitrax {

ScenePoint polarpoint(const PolarFrame &frame, double elevation, double azimuth) {
  // With a radius of 90 px, elevation 30 lies 60 px from the centre.
  const double r = frame.radius * (90.0 - elevation) / 90.0;
  const double t = azimuth * kDeg;
  return {frame.centre.x + r * std::sin(t), frame.centre.y - r * std::cos(t)};
}

std::optional<SkyDirection> polardirection(const PolarFrame &frame, ScenePoint point) {
  const double dx = point.x - frame.centre.x;
  const double dy = frame.centre.y - point.y;
  const double r = std::hypot(dx, dy);
  // A point computed on the horizon circle may land a rounding error outside it.
  if (!(frame.radius > 0.0) || r > frame.radius * (1.0 + 1e-12)) return std::nullopt;
  double azimuth = r > 0.0 ? std::atan2(dx, dy) / kDeg : 0.0;
  // atan2 gives west as -90, which becomes 270.
  if (azimuth < 0.0) azimuth += 360.0;
  // A tiny negative angle plus 360 can round to 360 itself.
  if (azimuth >= 360.0) azimuth -= 360.0;
  return SkyDirection{std::max(0.0, 90.0 * (1.0 - r / frame.radius)), azimuth};
}

} // namespace zenitrax
