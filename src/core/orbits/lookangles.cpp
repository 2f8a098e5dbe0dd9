#include "core/orbits/lookangles.h"

#include <cmath>

#include "core/orbits/satelliteorbit.h"

namespace zenitrax {
namespace {

constexpr double kLightSpeed = 299792458.0;    // [m/s]
constexpr double kEarthRate = 7.2921151467e-5; // [rad/s] WGS 84
constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

HorizonFrame horizonframe(const Ecef &station) {
  const Geodetic place = geodeticfromecef(station);
  HorizonFrame frame;
  frame.position = station;
  frame.sinlatitude = std::sin(place.latitude * kDegree);
  frame.coslatitude = std::cos(place.latitude * kDegree);
  frame.sinlongitude = std::sin(place.longitude * kDegree);
  frame.coslongitude = std::cos(place.longitude * kDegree);
  return frame;
}

OrbitAnswer lookangles(const Navigation &navigation, GnssSystem system, int number, double gpstime, const Ecef &station,
                       LookAngles &out) {
  return lookangles(navigation, system, number, gpstime, horizonframe(station), out);
}

OrbitAnswer lookangles(const Navigation &navigation, GnssSystem system, int number, double gpstime,
                       const HorizonFrame &frame, LookAngles &out) {
  const Ecef &station = frame.position;
  ChosenEphemeris chosen;
  const OrbitAnswer answer = chooseephemeris(navigation, system, number, gpstime, chosen);
  if (answer != OrbitAnswer::ok) return answer;
  // The signal left the satellite a travel time ago, and the Earth-fixed
  // frame has turned under it since: the position at transmission is turned
  // back into the frame of reception. From a first guess of the travel time
  // one round settles it to well under a microsecond (the range changes by
  // under a kilometre a second).
  double travel = 0.075;
  Ecef seen{};
  for (int round = 0; round < 2; ++round) {
    const Ecef sent = satelliteposition(chosen, gpstime - travel);
    const double turn = kEarthRate * travel;
    seen = {std::cos(turn) * sent[0] + std::sin(turn) * sent[1], -std::sin(turn) * sent[0] + std::cos(turn) * sent[1],
            sent[2]};
    travel = std::hypot(seen[0] - station[0], seen[1] - station[1], seen[2] - station[2]) / kLightSpeed;
  }
  const double sinlat = frame.sinlatitude;
  const double coslat = frame.coslatitude;
  const double sinlon = frame.sinlongitude;
  const double coslon = frame.coslongitude;
  const double dx = seen[0] - station[0];
  const double dy = seen[1] - station[1];
  const double dz = seen[2] - station[2];
  const double east = -sinlon * dx + coslon * dy;
  const double north = -sinlat * coslon * dx - sinlat * sinlon * dy + coslat * dz;
  const double up = coslat * coslon * dx + coslat * sinlon * dy + sinlat * dz;
  const double range = std::hypot(east, north, up);
  if (!(range > 0.0)) return OrbitAnswer::noephemeris;
  // An orbit thrown out of all bounds by its values is as good as none.
  if (!std::isfinite(east) || !std::isfinite(north) || !std::isfinite(up)) return OrbitAnswer::noephemeris;
  double azimuth = std::atan2(east, north) / kDegree;
  if (azimuth < 0.0) azimuth += 360.0;
  out.azimuth = azimuth >= 360.0 ? 0.0 : azimuth;
  out.elevation = std::asin(up / range) / kDegree;
  return OrbitAnswer::ok;
}

} // namespace zenitrax
