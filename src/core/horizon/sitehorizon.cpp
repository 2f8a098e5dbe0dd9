/*
 * Chooses which estimator gives the horizon: the sky grids when there is no survey or it holds no
 * GSV sentences, otherwise the survey's signals.
 */
#include "core/horizon/sitehorizon.h"

#include <algorithm>

#include "core/horizon/signalhorizon.h"
#include "core/signals/surveyassessment.h"

namespace zenitrax {

SiteHorizon sitehorizon(const SkyState &sky, const SignalSurvey *settled) {
  if (settled == nullptr || settled->gsvsentences == 0) return estimatehorizon(sky);
  if (assesssurvey(*settled).kind == SurveyKind::moved) {
    SiteHorizon unknown;
    // With each point unknown, hasestimate answers false, so a moved antenna yields no horizon.
    for (HorizonPoint &point : unknown.points) point = {HorizonStatus::unknown, 0.0, 0};
    return unknown;
  }
  return estimatesignalhorizon(*settled);
}

bool hasestimate(const SiteHorizon &horizon) {
  return std::any_of(horizon.points.begin(), horizon.points.end(), [](const HorizonPoint &point) {
    return point.status == HorizonStatus::estimated || point.status == HorizonStatus::belowmask;
  });
}

} // namespace zenitrax
