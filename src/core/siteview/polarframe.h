#pragma once
// The polar sky plot's projection: zenith in the centre, the horizon on the
// outer circle, elevation falling linearly with the radius; north up, east
// right, as a sky chart seen from below is drawn for a site survey.

#include <optional>

#include "core/siteview/scene.h"

namespace zenitrax {

struct PolarFrame {
  ScenePoint centre;   // [px]
  double radius = 1.0; // [px] of the horizon circle
};

struct SkyDirection {
  double elevation = 0.0; // [deg] 0..90
  double azimuth = 0.0;   // [deg] 0..<360, clockwise from north
};

// The point of a direction; elevations below 0 lie outside the horizon circle.
ScenePoint polarpoint(const PolarFrame &frame, double elevation, double azimuth);

// The direction shown at a point; nothing outside the horizon circle.
std::optional<SkyDirection> polardirection(const PolarFrame &frame, ScenePoint point);

} // namespace zenitrax
