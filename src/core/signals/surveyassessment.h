#pragma once
// Whether a survey is a site survey at all: long enough to say anything, and
// taken with an antenna that stood still.

#include <optional>
#include <string>

#include "core/signals/signalsurvey.h"
#include "core/signals/siteposition.h"

namespace zenitrax {

// Less receiver time than this [s] is "not enough yet".
inline constexpr double kShortestSurvey = 600.0;

enum class SurveyKind {
  site,     // long enough, and the antenna stood still (or nothing says it moved)
  moved,    // the fixes spread or the speed says the antenna moved
  tooshort, // less than kShortestSurvey of receiver time
};

struct SurveyAssessment {
  SurveyKind kind = SurveyKind::tooshort;
  std::optional<SitePosition> position;
  // [s] of receiver time: between agreeing sentence times when there are
  // any (timed), else one second per epoch.
  double duration = 0.0;
  bool timed = false;
};

SurveyAssessment assesssurvey(const SignalSurvey &settled);

// "The antenna moved during the survey: its fixes lie up to 2.4 km apart ...",
// for a moved survey; "Not enough yet: ..." for a short one; empty for a site.
std::string assessmenttext(const SurveyAssessment &assessment);

// "850 m" or "2.4 km".
std::string distancetext(double metres);

} // namespace zenitrax
