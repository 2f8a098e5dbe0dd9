#pragma once
// The site's facts, each worked out in one place for every front end and
// product: where the antenna stood, the latitude completeness is reckoned
// at, completeness with its fallback to the grids, the outlook to the goal,
// and the horizon with the reason when there is none.

#include <optional>
#include <string>

#include "core/completeness/completeness.h"
#include "core/completeness/completionforecast.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonformats.h"
#include "core/signals/signalsurvey.h"
#include "core/signals/siteposition.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// What the site products are made from: the grids and, where a stream was
// read or a survey file loaded, the signal-aware survey, settled (see
// Survey::settle). Without it (a resume file alone) the grids speak.
struct StationIntake;

struct SurveyView {
  const SkyState &sky;
  const SignalSurvey *settled = nullptr;
  const StationIntake *station = nullptr; // station files were read: their quality figures
};

// The share a survey is done at: 95 %.
inline constexpr double kCompletenessGoal = 0.95;

// Whether the signal-aware survey read any GSV sentence.
bool hassignals(const SurveyView &survey);

// The median of the position fixes with their spread; nothing without a fix.
std::optional<SitePosition> fixedposition(const SurveyView &survey);

// Where the antenna stood: the median of the position fixes, else the last
// GLL position; either coordinate may be unknown.
HorizonSite sitelocation(const SurveyView &survey);

// The latitude [deg] to reckon completeness with: the one given (an option,
// the report's form), else the site's.
std::optional<double> sitelatitude(const SurveyView &survey, const std::optional<double> &given = std::nullopt);

// Completeness at that latitude: from the signals' systems and bands where
// any were read, else from the grids (GPS assumed).
SurveyCompleteness sitecompleteness(const SurveyView &survey, double latitude);

// "95 % in 3 h 20 min", "95 % reached", "95 % not in sight", "95 % in:
// measuring the rate": when the goal comes in sight at the forecast's rate.
std::string outlooktext(const CompletionForecast &forecast);

// "40.3 %": a share as a percentage with one decimal.
std::string percenttext(double share);

// The horizon every site product shows, and in words why none could be
// estimated (empty when some direction was).
struct HorizonAnswer {
  SiteHorizon horizon;
  std::string refusal;
};
HorizonAnswer sitehorizonanswer(const SurveyView &survey);

} // namespace zenitrax
