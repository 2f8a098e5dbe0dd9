/*
 * Turns broadcast ephemerides into Earth-fixed positions in two steps. chooseephemeris picks the
 * healthy entry nearest the asked time and hands out a pointer to it; satelliteposition then
 * evaluates that entry, in closed form for Keplerian elements or by numerical integration for a
 * GLONASS state vector. The pointers lead into the vectors reached through the Navigation, so
 * those must stay unchanged while a ChosenEphemeris is in use. No state is kept between calls.
 */
#include "core/orbits/satelliteorbit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zenitrax {
namespace {

struct KeplerConstants {
  double mu;        // [m^3/s^2] the Earth's gravitational constant the orbits are fitted with
  double earthrate; // [rad/s] the Earth's rotation the node is reckoned with
};

// Each system's interface document fixes its own values; using another
// system's moves a satellite by metres.
KeplerConstants keplerconstants(GnssSystem system) {
  switch (system) {
  case GnssSystem::galileo: return {3.986004418e14, 7.2921151467e-5};
  case GnssSystem::beidou: return {3.986004418e14, 7.292115e-5};
  default: return {3.986005e14, 7.2921151467e-5};
  }
}

// The PZ-90 constants of the GLONASS interface document.
constexpr double kGlonassMu = 3.9860044e14;  // [m^3/s^2]
constexpr double kGlonassRadius = 6378136.0; // [m] equatorial
constexpr double kGlonassJ2 = 1.0826257e-3;  // second zonal harmonic
constexpr double kGlonassRate = 7.292115e-5; // [rad/s]
constexpr double kGlonassStep = 60.0;        // [s] longest integration step

constexpr double kPi = 3.14159265358979323846;

using State = std::array<double, 6>; // position [m], velocity [m/s]

// Motion in a frame that turns with the Earth: central gravity, the J2 flattening term, the
// centrifugal (w2) and Coriolis (2 * rate * velocity) terms, and the lunisolar acceleration, which
// stays constant over the whole span. The z axis is the rotation axis, so d[5] has neither
// rotation term.
State glonassderivative(const State &s, const std::array<double, 3> &lunisolar) {
  const double r2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  const double r = std::sqrt(r2);
  const double r3 = r2 * r;
  const double mur3 = kGlonassMu / r3;
  const double j2 = 1.5 * kGlonassJ2 * kGlonassMu * kGlonassRadius * kGlonassRadius / (r3 * r2);
  const double z2r2 = 5.0 * s[2] * s[2] / r2;
  const double w2 = kGlonassRate * kGlonassRate;
  State d{};
  d[0] = s[3];
  d[1] = s[4];
  d[2] = s[5];
  d[3] = -mur3 * s[0] + j2 * s[0] * (z2r2 - 1.0) + w2 * s[0] + 2.0 * kGlonassRate * s[4] + lunisolar[0];
  d[4] = -mur3 * s[1] + j2 * s[1] * (z2r2 - 1.0) + w2 * s[1] - 2.0 * kGlonassRate * s[3] + lunisolar[1];
  d[5] = -mur3 * s[2] + j2 * s[2] * (z2r2 - 3.0) + lunisolar[2];
  return d;
}

State advanced(const State &s, const State &d, double h) {
  State out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = s[i] + d[i] * h;
  return out;
}

// The nearest healthy entry within validity, searching outward from time.
template <typename Entry, typename TimeOf>
OrbitAnswer nearest(const std::vector<Entry> &entries, double time, double validity, TimeOf timeof, const Entry *&out) {
  // The binary search needs entries in ascending order of timeof. An entry at exactly time lands
  // on the after side, at distance 0.
  const auto split = std::lower_bound(entries.begin(), entries.end(), time,
                                      [&](const Entry &entry, double t) { return timeof(entry) < t; });
  auto after = split;
  auto before = split;
  bool unhealthy = false;
  while (true) {
    // Each pass consumes one entry from the nearer side, so the loop ends once both sides are
    // exhausted or out of validity. With time 10000, validity 7200 and entries at 7200 and 14400,
    // the distances are 2800 and 4400: 7200 is tried first, and 14400 only if that one is
    // unhealthy. A tie goes to the later entry.
    const bool hasafter = after != entries.end() && timeof(*after) - time <= validity;
    const bool hasbefore = before != entries.begin() && time - timeof(*std::prev(before)) <= validity;
    if (!hasafter && !hasbefore) break;
    const Entry *candidate = nullptr;
    if (hasafter && (!hasbefore || timeof(*after) - time <= time - timeof(*std::prev(before)))) {
      candidate = &*after++;
    } else {
      candidate = &*--before;
    }
    if (candidate->healthy) {
      out = candidate;
      return OrbitAnswer::ok;
    }
    // Remembered so that the caller can tell a satellite with only unhealthy entries in reach from
    // one with no entry in reach.
    unhealthy = true;
  }
  return unhealthy ? OrbitAnswer::unhealthy : OrbitAnswer::noephemeris;
}

} // namespace

// The limit is inclusive and applies on both sides of the reference time. For GLONASS it also
// bounds the integration, to 1800 / 60 = 30 steps.
double ephemerisvalidity(GnssSystem system) {
  switch (system) {
  case GnssSystem::glonass: return 1800.0;
  case GnssSystem::galileo:
  case GnssSystem::beidou: return 14400.0;
  default: return 7200.0;
  }
}

bool beidougeostationary(int number) { return (number >= 1 && number <= 5) || (number >= 59 && number <= 63); }

OrbitAnswer chooseephemeris(const Navigation &navigation, GnssSystem system, int number, double gpstime,
                            ChosenEphemeris &out) {
  // Cleared first, so any answer other than ok leaves both pointers null.
  out = ChosenEphemeris{system, number, nullptr, nullptr};
  const SatelliteEphemerides *held = navigation.find(system, number);
  if (held == nullptr || !std::isfinite(gpstime)) return OrbitAnswer::noephemeris;
  const double validity = ephemerisvalidity(system);
  if (system == GnssSystem::glonass)
    return nearest(
        held->glonass, gpstime, validity, [](const GlonassEphemeris &e) { return e.tb; }, out.glonass);
  return nearest(
      held->kepler, gpstime, validity, [](const KeplerEphemeris &e) { return e.toe; }, out.kepler);
}

Ecef keplerposition(const KeplerEphemeris &eph, GnssSystem system, int number, double gpstime) {
  const KeplerConstants constants = keplerconstants(system);
  const double a = eph.sqrta * eph.sqrta;
  // Both times count continuously, so no week rollover is folded out here. The node below uses
  // toeweek instead, because the broadcast node longitude refers to the start of the week.
  const double tk = gpstime - eph.toe;
  const double n = std::sqrt(constants.mu / (a * a * a)) + eph.meanmotiondelta;
  const double m = eph.meananomaly + n * tk;
  double e = m;
  // Newton's method on Kepler's equation e - eccentricity * sin(e) = m, started at e = m. With
  // eccentricity 0.01 and m = 1 the first step is about -0.00846, giving e = 1.00846. The cap of
  // 30 bounds the loop if the tolerance is not reached. m need not be reduced to one turn, since e
  // is only used through its sine and cosine.
  for (int i = 0; i < 30; ++i) {
    const double step = (e - eph.eccentricity * std::sin(e) - m) / (1.0 - eph.eccentricity * std::cos(e));
    e -= step;
    if (std::abs(step) < 1e-14) break;
  }
  // atan2 keeps the quadrant; the common positive divisor 1 - eccentricity * cos(e) cancels out.
  const double nu =
      std::atan2(std::sqrt(1.0 - eph.eccentricity * eph.eccentricity) * std::sin(e), std::cos(e) - eph.eccentricity);
  const double phi = nu + eph.perigee;
  // The harmonic corrections to u, r and i all take the uncorrected phi, so their order does not
  // matter.
  const double sin2 = std::sin(2.0 * phi);
  const double cos2 = std::cos(2.0 * phi);
  const double u = phi + eph.cus * sin2 + eph.cuc * cos2;
  const double r = a * (1.0 - eph.eccentricity * std::cos(e)) + eph.crs * sin2 + eph.crc * cos2;
  const double i = eph.inclination + eph.inclinationdot * tk + eph.cis * sin2 + eph.cic * cos2;
  const double xp = r * std::cos(u);
  const double yp = r * std::sin(u);
  const bool geo = system == GnssSystem::beidou && beidougeostationary(number);
  // A geostationary BeiDou orbit is fitted in a frame turned 5 degrees about
  // x and held still in inertial space: its node does not take the Earth's
  // rotation during tk, which is applied last instead.
  const double node =
      geo ? eph.ascendingnode + eph.nodedot * tk - constants.earthrate * eph.toeweek
          : eph.ascendingnode + (eph.nodedot - constants.earthrate) * tk - constants.earthrate * eph.toeweek;
  const double cosnode = std::cos(node);
  const double sinnode = std::sin(node);
  const double cosi = std::cos(i);
  const Ecef position{xp * cosnode - yp * cosi * sinnode, xp * sinnode + yp * cosi * cosnode, yp * std::sin(i)};
  if (!geo) return position;
  // Tilt about x first, then turn about z; the two rotations do not commute. A point at y = 0, z =
  // 1000 m tilts to y5 = -87.2 m, z5 = 996.2 m. At tk = 0 the turn vanishes and only the tilt
  // remains.
  const double tilt = -5.0 * kPi / 180.0;
  const double y5 = std::cos(tilt) * position[1] + std::sin(tilt) * position[2];
  const double z5 = -std::sin(tilt) * position[1] + std::cos(tilt) * position[2];
  const double turn = constants.earthrate * tk;
  return {std::cos(turn) * position[0] + std::sin(turn) * y5, -std::sin(turn) * position[0] + std::cos(turn) * y5, z5};
}

// Fourth-order Runge-Kutta from tb to gpstime. The equations already contain the Earth's rotation,
// so the result needs no further turning.
Ecef glonassposition(const GlonassEphemeris &eph, double gpstime) {
  State s{eph.position[0], eph.position[1], eph.position[2], eph.velocity[0], eph.velocity[1], eph.velocity[2]};
  const double span = gpstime - eph.tb;
  // The span is cut into equal steps of at most 60 s: 100 s gives 2 steps of 50 s. A time before
  // tb makes h negative and integrates backwards. The minimum of one step keeps a zero span from
  // dividing by zero.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(span) / kGlonassStep)));
  const double h = span / steps;
  for (int k = 0; k < steps; ++k) {
    const State k1 = glonassderivative(s, eph.acceleration);
    const State k2 = glonassderivative(advanced(s, k1, h / 2.0), eph.acceleration);
    const State k3 = glonassderivative(advanced(s, k2, h / 2.0), eph.acceleration);
    const State k4 = glonassderivative(advanced(s, k3, h), eph.acceleration);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  }
  return {s[0], s[1], s[2]};
}

Ecef satelliteposition(const ChosenEphemeris &chosen, double gpstime) {
  if (chosen.glonass != nullptr) return glonassposition(*chosen.glonass, gpstime);
  if (chosen.kepler != nullptr) return keplerposition(*chosen.kepler, chosen.system, chosen.number, gpstime);
  // With neither pointer set the result is the Earth's centre, a placeholder and not a position,
  // so callers go by the OrbitAnswer.
  return {0.0, 0.0, 0.0};
}

} // namespace zenitrax
