#pragma once
// What a reader of the figures of station files must know beside them: the
// observations no orbit could place, and strengths that were only flags.

#include <string>

#include "core/survey/stationintake.h"

namespace zenitrax {

// "orbits: every observation placed" or "orbits: GPS 1520 satellite epochs
// without an orbit (none in the navigation given), ..." with "\n".
std::string orbitsline(const StationIntake &intake);

// "strengths: ..." with "\n" when the file wrote strengths as the 1-9 flag;
// "" otherwise.
std::string strengthsline(const StationIntake &intake);

// The quality lines of --stats: the figures, then the two notes above; for a
// survey of no station file, the lines that say NMEA carries none of it.
std::string stationstatstext(const StationIntake *intake);

} // namespace zenitrax
