/*
 * Judges whether a survey can serve as a site survey and puts the verdict into words. assesssurvey
 * derives position and duration and picks the kind; assessmenttext then explains that kind, with
 * distancetext wording the lengths.
 */
#include "core/signals/surveyassessment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/completeness/completionforecast.h"

namespace zenitrax {

SurveyAssessment assesssurvey(const SignalSurvey &settled) {
  SurveyAssessment assessment;
  assessment.position = siteposition(settled.position);
  assessment.timed = settled.clock.started;
  // A damaged survey file may hold a negative span.
  assessment.duration = std::max(0.0, assessment.timed ? settled.clock.covered : static_cast<double>(settled.epochs));
  // Movement is tested first, so a short survey with a moving antenna is reported as moved: more
  // recording would not help it.
  if (assessment.position && assessment.position->moved) assessment.kind = SurveyKind::moved;
  else if (assessment.duration < kShortestSurvey) assessment.kind = SurveyKind::tooshort;
  else assessment.kind = SurveyKind::site;
  return assessment;
}

std::string distancetext(double metres) {
  char text[48];
  if (!std::isfinite(metres)) return "an unknown distance";
  // Metres below 1000, else kilometres to one decimal: 850 gives "850 m", 2400 gives "2.4 km".
  if (metres < 1000.0) std::snprintf(text, sizeof text, "%.0f m", metres);
  else std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
  return text;
}

std::string assessmenttext(const SurveyAssessment &assessment) {
  switch (assessment.kind) {
  case SurveyKind::moved: {
    // Relies on assesssurvey setting this kind only when a position exists.
    const SitePosition &position = *assessment.position;
    std::string text = "The antenna moved during the survey: its position fixes lie up to " +
                       distancetext(position.farthest) + " from their middle";
    // With the spread within its limit, only the run of moving speeds can have decided.
    if (position.spread <= kMovedSpread) text += " and it was moving for minutes on end";
    return text + ". This is no site survey: no direction of the sky can be told open or blocked.";
  }
  case SurveyKind::tooshort:
    return "Not enough yet: " + durationtext(assessment.duration) + " of receiver time" +
           (assessment.timed ? "" : " (counted in epochs)") + "; a site survey needs at least " +
           durationtext(kShortestSurvey) + ", better a day.";
  case SurveyKind::site: break;
  }
  return {};
}

} // namespace zenitrax
