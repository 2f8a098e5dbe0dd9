/*
 * Gathers the survey's results into labelled text rows, in the order they are to be listed.
 * siteanswers draws on the assessment, completeness, satellite and horizon summaries and puts each
 * in words; a main row with nothing to tell says so instead of vanishing. The only state that
 * lasts between calls is the caller's forecasts, which take a sample when receiver time has moved
 * on, so the same object must be passed at each refresh.
 */
#include "core/siteview/siteanswers.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/completeness/completeness.h"
#include "core/completeness/siteposition.h"
#include "core/horizon/horizonsummary.h"
#include "core/quality/qualitytext.h"
#include "core/signals/signaltable.h"
#include "core/signals/surveyassessment.h"
#include "core/signals/surveyclock.h"
#include "core/survey/sitefacts.h"

namespace zenitrax {
namespace {

std::string coordinate(double value, char positive, char negative) {
  char text[48];
  // The sign turns into the letter: -33.5 with N and S reads "33.500000 S", and zero takes the
  // positive letter.
  std::snprintf(text, sizeof text, "%.6f %c", std::fabs(value), value < 0 ? negative : positive);
  return text;
}

// "40.3 %, 95 % in 3 h 20 min": the share and when the goal comes in sight.
std::string sharetext(double share, const CompletionForecast &forecast) {
  return percenttext(share) + ", " + outlooktext(forecast);
}

// The rows of the quality lines, each line's key put in words.
void qualityrows(const QualityFigures &figures, std::vector<AnswerRow> &rows) {
  // The keys must match those qualitytext writes; a line with a key not listed here gets no row.
  constexpr std::pair<std::string_view, const char *> kLabels[] = {
      {"observed_expected", "Observed/expected"},
      {"multipath", "Multipath"},
      {"multipath_worst_sector", "Worst multipath sector"},
      {"slips", "Cycle slips"},
      {"lowest_elevation", "Lowest elevation"},
  };
  const std::string text = qualitytext(figures);
  // The views below point into text, so it has to stay alive until the loop ends.
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // Steps past the newline as well, or takes all that is left when the last line has none, so
    // the loop ends either way.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // The first separator splits the line, so a value may itself contain a colon and a space.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    for (const auto &[key, label] : kLabels)
      if (line.substr(0, colon) == key) rows.push_back({label, std::string(line.substr(colon + 2))});
  }
}

} // namespace

std::vector<AnswerRow> siteanswers(const SkyState &sky, const SignalSurvey &settled, const SiteHorizon &horizon,
                                   AnswerForecasts &forecasts, const QualityFigures *quality) {
  std::vector<AnswerRow> rows;
  const SurveyAssessment assessment = assesssurvey(settled);
  const SurveyClock &clock = settled.clock;

  rows.push_back({"Duration", assessment.duration > 0.0 ? durationtext(assessment.duration) : "nothing yet"});
  rows.push_back({"Time span", clock.started ? timetext(clock.first, clock.dated) + " to " +
                                                   timetext(clock.last, clock.dated) + (clock.dated ? "" : " UTC")
                                             : "unknown"});

  // Without a latitude there is no completeness, and the forecasts take no sample either.
  if (const std::optional<double> latitude = sitelatitude(SurveyView{sky, &settled})) {
    const SurveyCompleteness completeness = sitecompleteness(SurveyView{sky, &settled}, *latitude);
    // Receiver time, or one second an epoch when the sentences carry none.
    const double now = clock.started ? clock.last : static_cast<double>(settled.epochs);
    // Time running backwards means another survey, so the total and all systems are cleared
    // together; mixing them would spoil the growth rate.
    if (forecasts.last && now < *forecasts.last) forecasts = {};
    // A refresh without newer time adds no sample. Refreshes at 100, 100 and 160 s store two
    // samples, and one at 40 s then clears them and starts again.
    if (!forecasts.last || now > *forecasts.last) {
      forecasts.total.add(now, completeness.total);
      for (const SystemCompleteness &system : completeness.systems)
        forecasts.systems[constellationindex(system.constellation)].add(now, system.share);
      forecasts.last = now;
    }
    rows.push_back({"Completeness", sharetext(completeness.total, forecasts.total) +
                                        (completeness.assumedgps ? " (GPS assumed)" : "")});
    // These rows follow the total and read the forecasts after the sampling above, so they include
    // this refresh.
    for (const SystemCompleteness &system : completeness.systems)
      rows.push_back({"  " + std::string(constellationname(system.constellation)),
                      sharetext(system.share, forecasts.systems[constellationindex(system.constellation)])});
  } else {
    rows.push_back({"Completeness", "waiting for a position"});
  }

  const std::vector<SystemSummary> systems = systemsummaries(settled);
  rows.push_back({"Satellites", systems.empty() ? "none yet" : satellitestext(systems)});
  rows.push_back({"Bands", systems.empty() ? "none yet" : signalstext(systems)});

  const HorizonSummary summary = summarisehorizon(horizon);
  // The kind is asked before the share, so a share worked out for an antenna that moved is not
  // shown.
  rows.push_back({"Open sky", assessment.kind == SurveyKind::moved ? "unknown (the antenna moved)"
                              : summary.openskyshare               ? percenttext(*summary.openskyshare)
                                                                   : "unknown yet"});
  // A survey that is no site survey says so instead of a verdict.
  rows.push_back({"Verdict", assessment.kind == SurveyKind::site ? verdicttext(summary) : assessmenttext(assessment)});

  // The median of the fixes comes first, as it carries a spread; the sky state's own position text
  // only fills in when the assessment has none.
  if (assessment.position) {
    const SitePosition &position = *assessment.position;
    rows.push_back({"Position", coordinate(position.latitude, 'N', 'S') + ", " +
                                    coordinate(position.longitude, 'E', 'W') + " (median of " +
                                    std::to_string(position.fixes) + " fixes, 95 % within " +
                                    distancetext(position.spread) + ")"});
  } else if (!sky.latitudetext.empty()) {
    rows.push_back({"Position", sky.latitudetext + ", " + sky.longitudetext});
  } else {
    rows.push_back({"Position", "none yet"});
  }
  // Without station files the quality rows are left out altogether, with no placeholder.
  if (quality != nullptr) qualityrows(*quality, rows);
  return rows;
}

} // namespace zenitrax
