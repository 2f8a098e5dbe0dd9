#pragma once
// Broadcast orbits as the satellites send them, evaluated the way each
// system's interface document prescribes: the Keplerian set of GPS, Galileo
// and BeiDou's medium and inclined orbits, and GLONASS's state vector carried
// forward by numerical integration. The simulator writes these parameters
// into its navigation file and places its satellites with the very same
// evaluation, so a reader of the file finds the simulated sky to the
// millimetre.

#include <array>

namespace zenitrax {

using EcefVector = std::array<double, 3>; // [m] or [m/s], Earth-centred, Earth-fixed

inline constexpr double kLightSpeed = 299792458.0;             // [m/s]
inline constexpr double kWgs84EarthRotation = 7.2921151467e-5; // [rad/s]

// The constants a system's Keplerian evaluation uses.
struct KeplerConstants {
  double mu;            // [m^3/s^2] Earth's gravitational constant as the system states it
  double earthrotation; // [rad/s]
};
inline constexpr KeplerConstants kGpsConstants{3.986005e14, 7.2921151467e-5};
inline constexpr KeplerConstants kGalileoConstants{3.986004418e14, 7.2921151467e-5};
inline constexpr KeplerConstants kBeidouConstants{3.986004418e14, 7.292115e-5};

// One Keplerian ephemeris with its clock polynomial. Times are seconds of the
// system's own week (BeiDou: of BDT); week is the week number written in the
// navigation file for that system.
struct KeplerEphemeris {
  int week = 0;
  double toe = 0.0; // [s of week] reference time of the orbit, also of the clock
  double sqrta = 0.0, eccentricity = 0.0, i0 = 0.0, omega0 = 0.0, omega = 0.0, m0 = 0.0; // [m^1/2], [-], [rad]
  double deltan = 0.0, idot = 0.0, omegadot = 0.0;                                       // [rad/s]
  double cuc = 0.0, cus = 0.0, cic = 0.0, cis = 0.0;                                     // [rad]
  double crc = 0.0, crs = 0.0;                                                           // [m]
  double af0 = 0.0, af1 = 0.0, af2 = 0.0;                                                // [s], [s/s], [s/s^2]
};

// Seconds from the ephemeris' reference to time t [s of week], taken across
// the week's turn when that is nearer.
double sinceephemeris(const KeplerEphemeris &ephemeris, double t);

// Position [m] at time t [s of the system's week], in the Earth-fixed frame
// of that instant; eccentricanomaly gets E for the clock's relativistic term.
EcefVector keplerposition(const KeplerEphemeris &ephemeris, const KeplerConstants &constants, double t,
                          double *eccentricanomaly = nullptr);
// Satellite clock offset [s] at t: the polynomial plus the relativistic term
// of the orbit's eccentricity.
double keplerclock(const KeplerEphemeris &ephemeris, const KeplerConstants &constants, double t);

// GLONASS in PZ-90: position and velocity at a reference time, the clock's
// offset (-TauN) and relative frequency (+GammaN). Luni-solar accelerations
// are taken as zero.
struct GlonassState {
  EcefVector position{}; // [m]
  EcefVector velocity{}; // [m/s]
};
inline constexpr double kGlonassMu = 3.9860044e14;           // [m^3/s^2]
inline constexpr double kGlonassRadius = 6378136.0;          // [m]
inline constexpr double kGlonassJ2 = 1082625.75e-9;          // second zonal harmonic
inline constexpr double kGlonassEarthRotation = 7.292115e-5; // [rad/s]
// The longest step of the integration [s]: a few millimetres over 15 minutes.
inline constexpr double kGlonassStep = 30.0;

// Carries the state dt seconds on (either way) by 4th-order Runge-Kutta in
// steps of at most kGlonassStep, under the central field and J2 in the
// rotating frame.
GlonassState glonassintegrate(const GlonassState &state, double dt);
// Energy per unit mass [m^2/s^2] of a state in the rotating frame under the
// same field (the Jacobi integral): what the integration must keep.
double glonassenergy(const GlonassState &state);

} // namespace zenitrax
