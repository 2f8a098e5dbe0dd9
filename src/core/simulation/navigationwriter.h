#pragma once
// The simulated constellation as a RINEX 3.04 mixed navigation file.

#include <string>
#include <vector>

#include "core/simulation/signalpath.h"
#include "core/simulation/simulatedconstellation.h"

namespace zenitrax {

// The whole file; created is the GPS time [s since 1980-01-06] its header
// says it was made at (the simulated day's start, so the bytes never vary).
std::string navigationfile(const std::vector<SimulatedSatellite> &satellites, double created);

} // namespace zenitrax
