#pragma once
// The horizon as our own table of every azimuth and as the plain "azimuth
// altitude" list of imaging programs, with the filling of azimuths that have
// no estimate that every list format shares.

#include <array>
#include <string>
#include <string_view>

#include "core/horizon/horizonestimate.h"

namespace zenitrax {

// "azimuth,horizon,status,reports,partial_to,confidence" and one line per
// azimuth 0..359.
std::string horizoncsv(const SiteHorizon &horizon);

// Every azimuth 0..359 with an altitude [deg]: the estimates as they are,
// the rest interpolated around the circle between estimates (never above a
// known upper bound).
struct FilledHorizon {
  std::array<double, kAzimuthColumns> altitude{};
  int interpolated = 0; // azimuths without an estimate of their own
};
FilledHorizon fillhorizon(const SiteHorizon &horizon);

// The filled altitudes within 0..90 [deg], as other programs take them.
std::array<double, kAzimuthColumns> horizonaltitudes(const SiteHorizon &horizon);

// value with that many decimals, never in exponent form: "12.5".
std::string decimaltext(double value, int decimals);

// "azimuth altitude" lines after "#" comment lines that say how many were
// interpolated.
std::string horizonlist(const SiteHorizon &horizon, std::string_view writer = "zenitrax-cli");

} // namespace zenitrax
