#pragma once
// The horizon every site product shows (files, --stats, the report, the
// window's site view): one choice of estimate for all of them.

#include "core/horizon/horizonestimate.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// From the signal-aware survey when it holds GSV reports (settled: see
// settledsurvey), else from the sky grids alone (a resume file); every
// azimuth unknown when the antenna moved.
SiteHorizon sitehorizon(const SkyState &sky, const SignalSurvey *settled);

// Whether any azimuth has an estimate (or is known to be open down to the
// receiver's mask): a horizon without one is no horizon.
bool hasestimate(const SiteHorizon &horizon);

} // namespace zenitrax
