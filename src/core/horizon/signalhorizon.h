#pragma once
// The site's horizon from the signal-aware survey: the hard horizon, below
// which every signal is lost (walls, terrain), and above it the partial
// obstruction of foliage, where signals are weakened or often lost.

#include "core/horizon/horizonestimate.h"
#include "core/horizon/stepfit.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// Each cell's votes from a settled survey: `hard` 1 where every signal is
// lost (behind a wall), `partial` 1 where signals are weakened or often lost
// (foliage); no vote where the cell has too few reports.
struct SignalVotes {
  CellVotes hard;
  CellVotes partial;
};
SignalVotes signalvotes(const SignalSurvey &settled);

// From a settled survey (settledsurvey): the points' `elevation` is the hard
// horizon, `partialto` where partial obstruction reaches above it.
SiteHorizon estimatesignalhorizon(const SignalSurvey &settled);
// The same from its votes (signalvotes of the same survey).
SiteHorizon estimatesignalhorizon(const SignalSurvey &settled, const SignalVotes &votes);

} // namespace zenitrax
