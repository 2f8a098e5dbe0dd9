#pragma once
// Completeness from the signal-aware survey: each satellite system measured
// by its own reports, the total by the combined layer.

#include <optional>

#include "core/completeness/completeness.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// The survey system as a global one, if its row has an orbit shell (QZSS,
// NavIC and SBAS serve regions from high orbits: the reachable-sky model
// does not fit them).
std::optional<Constellation> globalconstellation(GnssSystem system);

// For a site at this latitude [deg]: per global system with reports, the
// share of the sky it reaches where any of its signals was reported; the
// total over the sky any of them reaches, from the combined layer. Without
// a report of a global system, GPS is assumed (assumedgps).
SurveyCompleteness signalcompleteness(const SignalSurvey &settled, double latitude);

} // namespace zenitrax
