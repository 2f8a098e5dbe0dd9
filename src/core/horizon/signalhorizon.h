#pragma once
// The site's horizon from the signal-aware survey: the hard horizon, below
// which every signal is lost (walls, terrain), and above it the partial
// obstruction of foliage, where signals are weakened or often lost.

#include "core/horizon/horizonestimate.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// From a settled survey (settledsurvey): the points' `elevation` is the hard
// horizon, `partialto` where partial obstruction reaches above it.
SiteHorizon estimatesignalhorizon(const SignalSurvey &settled);

} // namespace zenitrax
