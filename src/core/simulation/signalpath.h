#pragma once
// What lies on a signal's way from a satellite to a simulated station: the
// light time and the Earth's turn meanwhile, the look angles, the
// ionosphere of the broadcast model and a standard troposphere.

#include "core/simulation/broadcastorbit.h"
#include "core/simulation/simulatedconstellation.h"

namespace zenitrax {

struct StationFrame {
  EcefVector position{}; // [m]
  double latitude = 0.0; // [rad] geodetic, WGS 84
  double longitude = 0.0;
  double height = 0.0; // [m]
};
// The frame of a station at an Earth-fixed position.
StationFrame stationframe(const EcefVector &position);
// WGS 84 geodetic [deg, deg, m] to Earth-fixed [m].
EcefVector ecefof(double latitude, double longitude, double height);

struct SignalPath {
  double transmission = 0.0; // [s] GPS time the signal left the satellite
  double range = 0.0;        // [m] geometric, Earth-fixed frame of reception
  double azimuth = 0.0;      // [deg] 0..360
  double elevation = 0.0;    // [deg]
  std::size_t record = 0;    // index of the ephemeris record used
};
// The signal received at GPS time t: the satellite where it was when it
// sent it, turned with the Earth for the time the signal travelled.
SignalPath signalpath(const SimulatedSatellite &satellite, const StationFrame &station, double t);

// The Klobuchar coefficients the file's header gives, which the simulated
// ionosphere follows: alpha [s, s/semicircle, ...], beta [s, ...].
struct KlobucharCoefficients {
  double alpha[4];
  double beta[4];
};
inline constexpr KlobucharCoefficients kSimulatedIonosphere{{1.1176e-08, 7.4506e-09, -5.9605e-08, -5.9605e-08},
                                                            {9.0112e+04, 4.9152e+04, -1.3107e+05, -3.2768e+05}};

// Delay [m] on GPS L1 of the broadcast (Klobuchar) ionosphere of kSimulatedIonosphere at GPS time t.
double ionosphericdelayl1(const StationFrame &station, double azimuth, double elevation, double t);
// Delay [m] of a standard atmosphere (Saastamoinen) at this elevation [deg].
double troposphericdelay(const StationFrame &station, double elevation);

} // namespace zenitrax
