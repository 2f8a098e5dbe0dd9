// The WGS 84 ellipsoid's conversions, declared with the look angles.

#include <cmath>

#include "core/orbits/lookangles.h"

namespace zenitrax {
namespace {

constexpr double kSemiMajor = 6378137.0; // [m]
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);
constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

Geodetic geodeticfromecef(const Ecef &position) {
  const double r2 = position[0] * position[0] + position[1] * position[1];
  if (!(r2 + position[2] * position[2] > 0.0)) return {0.0, 0.0, -kSemiMajor};
  // Fixed-point iteration on the height of the normal's foot above the
  // equator; a millimetre is reached within a handful of rounds anywhere.
  double z = position[2];
  double radius = kSemiMajor;
  for (int round = 0; round < 20; ++round) {
    const double sinlat = z / std::sqrt(r2 + z * z);
    radius = kSemiMajor / std::sqrt(1.0 - kEccentricity2 * sinlat * sinlat);
    const double next = position[2] + radius * kEccentricity2 * sinlat;
    const bool settled = std::abs(next - z) < 1e-4;
    z = next;
    if (settled) break;
  }
  Geodetic out;
  out.latitude = r2 > 1e-12 ? std::atan(z / std::sqrt(r2)) / kDegree : (position[2] > 0.0 ? 90.0 : -90.0);
  out.longitude = r2 > 1e-12 ? std::atan2(position[1], position[0]) / kDegree : 0.0;
  out.height = std::sqrt(r2 + z * z) - radius;
  return out;
}

Ecef eceffromgeodetic(const Geodetic &position) {
  const double sinlat = std::sin(position.latitude * kDegree);
  const double coslat = std::cos(position.latitude * kDegree);
  const double radius = kSemiMajor / std::sqrt(1.0 - kEccentricity2 * sinlat * sinlat);
  return {(radius + position.height) * coslat * std::cos(position.longitude * kDegree),
          (radius + position.height) * coslat * std::sin(position.longitude * kDegree),
          (radius * (1.0 - kEccentricity2) + position.height) * sinlat};
}

} // namespace zenitrax
