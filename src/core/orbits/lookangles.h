#pragma once
// Where a satellite stands in a station's sky, from the broadcast orbits:
// what every station-file observation is placed by. The contract between
// the navigation readers and everything that reads station files.

#include <array>
#include <cstdint>
#include <string>

#include "core/signals/systemtable.h"

namespace zenitrax {

struct Navigation; // every ephemeris read, by system and satellite (navigation.h)

using Ecef = std::array<double, 3>; // [m] WGS 84 Earth-centred, Earth-fixed

struct Geodetic {
  double latitude = 0.0;  // [deg] north positive
  double longitude = 0.0; // [deg] east positive
  double height = 0.0;    // [m] above the WGS 84 ellipsoid
};
Geodetic geodeticfromecef(const Ecef &position);
Ecef eceffromgeodetic(const Geodetic &position);

struct LookAngles {
  double azimuth = 0.0;   // [deg] 0 up to 360, from north through east
  double elevation = 0.0; // [deg] -90..90
};

enum class OrbitAnswer : std::uint8_t {
  ok,          // angles hold
  noephemeris, // no ephemeris of this satellite within its validity
  unhealthy,   // only unhealthy ephemerides within their validity
};

// The angles of satellite number (as RINEX numbers it) of system at GPS time
// gpstime [s since 1980-01-06], seen from station: the healthy ephemeris
// nearest in time within its validity, the satellite's position at the time
// of transmission, the Earth's rotation during the signal's travel.
OrbitAnswer lookangles(const Navigation &navigation, GnssSystem system, int number, double gpstime, const Ecef &station,
                       LookAngles &out);

// A station's position with the turn of its local horizon worked out once:
// a day of station epochs asks for the angles of the same place a few
// hundred thousand times.
struct HorizonFrame {
  Ecef position{};
  double sinlatitude = 0.0, coslatitude = 1.0;
  double sinlongitude = 0.0, coslongitude = 1.0;
};
HorizonFrame horizonframe(const Ecef &station);
OrbitAnswer lookangles(const Navigation &navigation, GnssSystem system, int number, double gpstime,
                       const HorizonFrame &station, LookAngles &out);

} // namespace zenitrax
