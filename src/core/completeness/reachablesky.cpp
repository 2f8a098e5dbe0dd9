#include "core/completeness/reachablesky.h"

#include <algorithm>
#include <cmath>

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kEarthRadius = 6371.0; // [km]

} // namespace

namespace {

// The latitude test for one direction, given its north and up components.
struct ShellTest {
  double px, pz;         // the site [km]
  double sinlat, coslat; // of the site
  double radius2;        // shell radius squared minus the Earth's [km^2]
  double radius;         // [km]
  double limit;          // sine of the inclination

  ShellTest(double latitude, Constellation constellation) {
    const OrbitShell shell = orbitshell(constellation);
    sinlat = std::sin(latitude * kDeg);
    coslat = std::cos(latitude * kDeg);
    px = kEarthRadius * coslat;
    pz = kEarthRadius * sinlat;
    radius = shell.radius;
    radius2 = shell.radius * shell.radius - kEarthRadius * kEarthRadius;
    limit = std::sin(shell.inclination * kDeg) + 1e-12;
  }
  bool operator()(double north, double up) const {
    // Earth-centred frame with the site on the zero meridian: x towards it
    // in the equator's plane, z to the north pole; east adds nothing to z.
    const double dx = -sinlat * north + coslat * up;
    const double dz = coslat * north + sinlat * up;
    const double along = px * dx + pz * dz;
    const double t = -along + std::sqrt(along * along + radius2);
    return std::fabs((pz + t * dz) / radius) <= limit;
  }
};

} // namespace

bool reachable(double latitude, Constellation constellation, double elevation, double azimuth) {
  const double e = elevation * kDeg, a = azimuth * kDeg;
  return ShellTest(latitude, constellation)(std::cos(e) * std::cos(a), std::sin(e));
}

std::vector<std::uint8_t> reachablecells(double latitude, Constellation constellation) {
  const ShellTest test(latitude, constellation);
  std::array<double, kAzimuthColumns> cosazimuth{};
  for (int a = 0; a < kAzimuthColumns; ++a) cosazimuth[static_cast<std::size_t>(a)] = std::cos(a * kDeg);
  std::vector<std::uint8_t> cells(kCellCount, 0);
  // Row by row through plain pointers: an index checked per cell would cost
  // more than the test itself in the checked builds.
  const double *const cosines = cosazimuth.data();
  for (int e = 0; e < kElevationRows; ++e) {
    const double up = std::sin(e * kDeg), level = std::cos(e * kDeg);
    std::uint8_t *const row = cells.data() + cellindex(e, 0);
    for (int a = 0; a < kAzimuthColumns; ++a) row[a] = test(level * cosines[a], up) ? 1 : 0;
  }
  return cells;
}

double cellweight(int elevation) {
  // Row e holds the elevations within half a degree of e, inside 0..90.
  const double low = std::max(elevation - 0.5, 0.0) * kDeg;
  const double high = std::min(elevation + 0.5, 90.0) * kDeg;
  return (std::sin(high) - std::sin(low)) / kAzimuthColumns;
}

} // namespace zenitrax
