/*
 * Works out a site's facts from a SurveyView, taking the settled signal survey first and the grids
 * in sky where the survey is absent or lacks the data. The functions only read the view and keep
 * nothing between calls, so each answer reflects the view as passed.
 */
#include "core/survey/sitefacts.h"

#include <cstdio>

#include "core/completeness/signalcompleteness.h"
#include "core/completeness/siteposition.h"
#include "core/horizon/sitehorizon.h"
#include "core/signals/siteposition.h"
#include "core/signals/surveyassessment.h"
#include "core/signals/surveyclock.h"

namespace zenitrax {

// The null test comes first, and callers rely on it: a true answer lets them dereference settled.
bool hassignals(const SurveyView &survey) { return survey.settled != nullptr && survey.settled->gsvsentences > 0; }

std::optional<SitePosition> fixedposition(const SurveyView &survey) {
  if (survey.settled == nullptr) return std::nullopt;
  return siteposition(survey.settled->position);
}

HorizonSite sitelocation(const SurveyView &survey) {
  // Both coordinates come from the same source; a fix's latitude is never joined with a GLL
  // longitude.
  if (const auto position = fixedposition(survey)) return {position->latitude, position->longitude};
  return {latitudefromtext(survey.sky.latitudetext), longitudefromtext(survey.sky.longitudetext)};
}

std::optional<double> sitelatitude(const SurveyView &survey, const std::optional<double> &given) {
  // Presence decides, not the value: a given latitude of 0, the equator, is used.
  if (given) return given;
  return sitelocation(survey).latitude;
}

SurveyCompleteness sitecompleteness(const SurveyView &survey, double latitude) {
  if (hassignals(survey)) return signalcompleteness(*survey.settled, latitude);
  return surveycompleteness(survey.sky, latitude, {});
}

std::string percenttext(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
  return text;
}

std::string outlooktext(const CompletionForecast &forecast) {
  const CompletionForecast::Forecast until = forecast.until(kCompletenessGoal);
  // Spells out kCompletenessGoal by hand, so the two have to change together.
  const std::string text = "95 % ";
  switch (until.outlook) {
  case CompletionForecast::Outlook::reached: return text + "reached";
  case CompletionForecast::Outlook::estimated: return text + "in " + durationtext(until.seconds);
  case CompletionForecast::Outlook::stalled: return text + "not in sight";
  // Leaves the switch for the last return, which words the case where no rate is known yet.
  case CompletionForecast::Outlook::tooearly: break;
  }
  return text + "in: measuring the rate";
}

HorizonAnswer sitehorizonanswer(const SurveyView &survey) {
  HorizonAnswer answer{sitehorizon(survey.sky, survey.settled), {}};
  if (hasestimate(answer.horizon)) return answer;
  // The general reason stands unless signals were read and their assessment finds something other
  // than a site, which then explains the failure better.
  answer.refusal = "no direction of the sky could be estimated";
  if (hassignals(survey)) {
    const SurveyAssessment assessment = assesssurvey(*survey.settled);
    if (assessment.kind != SurveyKind::site) answer.refusal = assessmenttext(assessment);
  }
  return answer;
}

} // namespace zenitrax
