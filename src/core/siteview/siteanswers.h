#pragma once
// The answers a surveyor came for, in words and numbers, as the site view
// lists them: how long and when, how complete (per system, with the time to
// 95 %), which satellites and bands, how much open sky, the verdict, and
// where the antenna stands.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/completeness/completionforecast.h"
#include "core/completeness/constellation.h"
#include "core/horizon/horizonestimate.h"
#include "core/quality/stationquality.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// The completeness of the survey so far at each refresh, so that the time to
// 95 % can be told from how fast it grew. Times are the survey's receiver
// time: a survey that goes back in time (another one loaded) starts afresh.
struct AnswerForecasts {
  CompletionForecast total;
  std::array<CompletionForecast, kAllConstellations.size()> systems;
  std::optional<double> last; // [s] receiver time of the last sample
};

struct AnswerRow {
  std::string label; // "Completeness"; an indented system row starts with two spaces
  std::string value; // UTF-8
  friend bool operator==(const AnswerRow &, const AnswerRow &) = default;
};

// From a settled survey (settledsurvey), its grids and the horizon the view
// draws; the forecasts take this refresh's completeness. With the quality
// figures of station files, their rows follow as --stats words them:
// observed/expected, multipath, its worst sector, slips, lowest elevation.
std::vector<AnswerRow> siteanswers(const SkyState &sky, const SignalSurvey &settled, const SiteHorizon &horizon,
                                   AnswerForecasts &forecasts, const QualityFigures *quality = nullptr);

} // namespace zenitrax
