#pragma once
// The header of the simulated station day's RINEX 3.04 observation file.

#include <string>
#include <vector>

#include "core/simulation/broadcastorbit.h"
#include "core/simulation/simulatedconstellation.h"

namespace zenitrax {

struct StationOptions;

// Appends the header of a day of these options at this antenna position,
// with the GLONASS slots and channels of these satellites.
void appendobservationheader(std::string &out, const StationOptions &options, const EcefVector &position,
                             const std::vector<SimulatedSatellite> &satellites);

} // namespace zenitrax
