/*
 * Computes where a satellite is and how far its clock is off from the numbers it broadcasts. A
 * Keplerian set is evaluated directly for the wanted instant; only the eccentric anomaly needs
 * iterating, and the clock's relativistic term takes it from the position calculation. A GLONASS
 * state is instead carried through time in small steps, so the work grows with the span. Nothing
 * is kept between calls.
 */
#include "core/simulation/broadcastorbit.h"

#include <cmath>

namespace zenitrax {
namespace {

constexpr double kHalfWeek = 302400.0;
constexpr double kWeek = 604800.0;
// F of the relativistic clock term, -2 sqrt(mu) / c^2 [s/m^1/2], with the
// system's own mu.
double relativisticfactor(const KeplerConstants &constants) {
  return -2.0 * std::sqrt(constants.mu) / (kLightSpeed * kLightSpeed);
}

// Solves Kepler's equation E - e sin E = M by Newton's method, starting from E = M. Each
// correction is applied before it is tested, so the last one counts too. The cap of 30 rounds ends
// the loop if rounding keeps the step above 1e-15. The eccentricity must stay below 1, or the
// divisor can reach zero.
double eccentricanomalyof(double meananomaly, double eccentricity) {
  double e = meananomaly;
  for (int i = 0; i < 30; ++i) {
    const double step = (e - eccentricity * std::sin(e) - meananomaly) / (1.0 - eccentricity * std::cos(e));
    e -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  return e;
}

struct Derivative {
  EcefVector velocity;
  EcefVector acceleration;
};

Derivative glonassderivative(const GlonassState &s) {
  const double x = s.position[0], y = s.position[1], z = s.position[2];
  const double r2 = x * x + y * y + z * z;
  const double r = std::sqrt(r2);
  const double central = kGlonassMu / (r2 * r);
  const double j2 = 1.5 * kGlonassJ2 * kGlonassMu * kGlonassRadius * kGlonassRadius / (r2 * r2 * r);
  const double zz = 5.0 * z * z / r2;
  const double w = kGlonassEarthRotation;
  Derivative d;
  d.velocity = s.velocity;
  d.acceleration[0] = -central * x - j2 * x * (1.0 - zz) + w * w * x + 2.0 * w * s.velocity[1];
  d.acceleration[1] = -central * y - j2 * y * (1.0 - zz) + w * w * y - 2.0 * w * s.velocity[0];
  // The frame turns about z, so the centrifugal and Coriolis terms appear in x and y only.
  d.acceleration[2] = -central * z - j2 * z * (3.0 - zz);
  return d;
}

// A plain straight-line step of h seconds along d. It only supplies the trial states at which the
// Runge-Kutta step samples the derivative again.
GlonassState advanced(const GlonassState &s, const Derivative &d, double h) {
  GlonassState next;
  for (int k = 0; k < 3; ++k) {
    next.position[k] = s.position[k] + h * d.velocity[k];
    next.velocity[k] = s.velocity[k] + h * d.acceleration[k];
  }
  return next;
}

GlonassState rungekuttastep(const GlonassState &s, double h) {
  const Derivative k1 = glonassderivative(s);
  const Derivative k2 = glonassderivative(advanced(s, k1, h / 2));
  const Derivative k3 = glonassderivative(advanced(s, k2, h / 2));
  const Derivative k4 = glonassderivative(advanced(s, k3, h));
  GlonassState next;
  for (int k = 0; k < 3; ++k) {
    next.position[k] =
        s.position[k] + h / 6.0 * (k1.velocity[k] + 2.0 * k2.velocity[k] + 2.0 * k3.velocity[k] + k4.velocity[k]);
    next.velocity[k] =
        s.velocity[k] +
        h / 6.0 * (k1.acceleration[k] + 2.0 * k2.acceleration[k] + 2.0 * k3.acceleration[k] + k4.acceleration[k]);
  }
  return next;
}

} // namespace

// Shifts by one week at most, so both times must be seconds of week. With toe 604000 and t 100 the
// difference is -603900, which becomes 900.
double sinceephemeris(const KeplerEphemeris &ephemeris, double t) {
  double tk = t - ephemeris.toe;
  if (tk > kHalfWeek) tk -= kWeek;
  else if (tk < -kHalfWeek) tk += kWeek;
  return tk;
}

EcefVector keplerposition(const KeplerEphemeris &eph, const KeplerConstants &constants, double t,
                          double *eccentricanomaly) {
  const double a = eph.sqrta * eph.sqrta;
  const double tk = sinceephemeris(eph, t);
  const double n = std::sqrt(constants.mu / (a * a * a)) + eph.deltan;
  const double e = eccentricanomalyof(eph.m0 + n * tk, eph.eccentricity);
  if (eccentricanomaly != nullptr) *eccentricanomaly = e;
  const double nu =
      std::atan2(std::sqrt(1.0 - eph.eccentricity * eph.eccentricity) * std::sin(e), std::cos(e) - eph.eccentricity);
  const double phi = nu + eph.omega;
  const double sin2 = std::sin(2.0 * phi), cos2 = std::cos(2.0 * phi);
  const double u = phi + eph.cus * sin2 + eph.cuc * cos2;
  const double r = a * (1.0 - eph.eccentricity * std::cos(e)) + eph.crs * sin2 + eph.crc * cos2;
  const double i = eph.i0 + eph.idot * tk + eph.cis * sin2 + eph.cic * cos2;
  const double xp = r * std::cos(u), yp = r * std::sin(u);
  // The node's longitude is referred to the start of the week, so the Earth's turn is taken off
  // both for tk and for the toe seconds before it.
  const double node = eph.omega0 + (eph.omegadot - constants.earthrotation) * tk - constants.earthrotation * eph.toe;
  const double cn = std::cos(node), sn = std::sin(node), ci = std::cos(i);
  return {xp * cn - yp * ci * sn, xp * sn + yp * ci * cn, yp * std::sin(i)};
}

double keplerclock(const KeplerEphemeris &eph, const KeplerConstants &constants, double t) {
  double e = 0.0;
  keplerposition(eph, constants, t, &e);
  const double dt = sinceephemeris(eph, t);
  return eph.af0 + eph.af1 * dt + eph.af2 * dt * dt +
         relativisticfactor(constants) * eph.eccentricity * eph.sqrta * std::sin(e);
}

GlonassState glonassintegrate(const GlonassState &state, double dt) {
  // Rounds the step count up so that no step exceeds kGlonassStep: 900 s gives 30 steps, 901 s
  // gives 31 of about 29.06 s. The 1e-9 keeps a rounding error in the quotient from adding a step.
  // A zero dt gives no steps and must return before the division; h takes the sign of dt, which
  // makes backward integration work.
  const int steps = static_cast<int>(std::ceil(std::fabs(dt) / kGlonassStep - 1e-9));
  GlonassState s = state;
  if (steps == 0) return s;
  const double h = dt / steps;
  for (int i = 0; i < steps; ++i) s = rungekuttastep(s, h);
  return s;
}

double glonassenergy(const GlonassState &s) {
  const double x = s.position[0], y = s.position[1], z = s.position[2];
  const double r2 = x * x + y * y + z * z;
  const double r = std::sqrt(r2);
  const double potential = kGlonassMu / r + kGlonassJ2 * kGlonassMu * kGlonassRadius * kGlonassRadius / (2.0 * r2 * r) *
                                                (1.0 - 3.0 * z * z / r2);
  const double v2 = s.velocity[0] * s.velocity[0] + s.velocity[1] * s.velocity[1] + s.velocity[2] * s.velocity[2];
  const double w = kGlonassEarthRotation;
  // The Coriolis force acts at right angles to the velocity and does no work, so only the
  // centrifugal term joins the potential.
  return v2 / 2.0 - potential - w * w * (x * x + y * y) / 2.0;
}

} // namespace zenitrax
