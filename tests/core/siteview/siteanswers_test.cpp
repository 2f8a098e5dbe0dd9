// The answers of the site view, and the horizon it draws.

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/horizon/horizonsummary.h"
#include "core/horizon/sitehorizon.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/signals/signaltable.h"
#include "core/simulation/receiversim.h"
#include "core/siteview/siteanswers.h"
#include "core/siteview/sitecontent.h"

namespace zenitrax {
namespace {

// What one simulated run leaves behind. Both parts sit on the heap, so references to them stay
// valid when the struct itself is moved; settled is null until simulated() fills it.
struct Surveyed {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> settled;
};

// Feeds one simulated log through a single stream that updates two things: the sky state handed to
// tick() and finish(), and the signal survey behind the sink. The inner block ends the stream and
// the sink before the survey is settled, so nothing that was built on signals is still at work
// when settledsurvey() reads it.
Surveyed simulated(const SimulationOptions &options) {
  Surveyed surveyed;
  SignalSurvey signals;
  {
    SurveySink sink(signals);
    SentenceStream stream(nullptr, sink);
    stream.tick(*surveyed.sky, simulatelog(options));
    stream.finish(*surveyed.sky);
  }
  surveyed.settled = std::make_unique<SignalSurvey>(settledsurvey(signals));
  return surveyed;
}

// Finds the first row whose label matches exactly, so the system rows need their two leading
// spaces, as in "  GPS". A missing row yields a text naming the label instead of dereferencing
// end(), and the failing expectation then shows which row was absent.
std::string valueof(const std::vector<AnswerRow> &rows, const std::string &label) {
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const AnswerRow &r) { return r.label == label; });
  return row == rows.end() ? "(no row " + label + ")" : row->value;
}

// Keeps the order of the rows, so comparing the result with a list checks the order and also that
// no row is missing or extra.
std::vector<std::string> labels(const std::vector<AnswerRow> &rows) {
  std::vector<std::string> names;
  for (const AnswerRow &row : rows) names.push_back(row.label);
  return names;
}

// Two hours of the dual-band receiver at the garden: every answer there, in
// its order, each system's completeness of its own, and the same verdict
// and satellites as the command line's --stats.
TEST(SiteAnswers, ASiteSurveyOfFourSystems) {
  const Surveyed garden = simulated({2.0, 1, SimulatedSite::garden, SimulatedReceiver::dual});
  const SiteHorizon horizon = sitehorizon(*garden.sky, garden.settled.get());
  // Carried through all three siteanswers() calls of this test. The completeness forecast depends
  // on what earlier calls left in it, so the order of the calls is part of what is tested.
  AnswerForecasts forecasts;
  const std::vector<AnswerRow> rows = siteanswers(*garden.sky, *garden.settled, horizon, forecasts);
  EXPECT_EQ(labels(rows),
            (std::vector<std::string>{"Duration", "Time span", "Completeness", "  GPS", "  GLONASS", "  Galileo",
                                      "  BeiDou", "Satellites", "Bands", "Open sky", "Verdict", "Position"}));
  // The ends of the time span lie 7199 s apart, which is 1 h 59 min 59 s, yet the duration reads 2
  // h 0 min. It is therefore not the plain difference of the two ends cut to minutes.
  EXPECT_EQ(valueof(rows, "Duration"), "2 h 0 min");
  EXPECT_EQ(valueof(rows, "Time span"), "2026-01-16 00:00:00 UTC to 2026-01-16 01:59:59 UTC");
  EXPECT_TRUE(valueof(rows, "Completeness").ends_with(", 95 % in: measuring the rate")) << "one sample is no rate";
  // The expected texts come from the summary functions themselves, so these rows pin the agreement
  // with them and not a particular wording.
  EXPECT_EQ(valueof(rows, "Satellites"), satellitestext(systemsummaries(*garden.settled)));
  EXPECT_EQ(valueof(rows, "Bands"), signalstext(systemsummaries(*garden.settled)));
  EXPECT_EQ(valueof(rows, "Verdict"), verdicttext(summarisehorizon(horizon)));
  // rfind(prefix, 0) can match only at position 0, so comparing it with 0 is a test for the
  // beginning of the text. What follows "median of" is left open.
  EXPECT_EQ(valueof(rows, "Position").rfind("50.940600 N, 6.958100 E (median of ", 0), 0u) << valueof(rows, "Position");
  EXPECT_TRUE(valueof(rows, "Open sky").ends_with(" %"));

  // Ten minutes later with no new cell: 95 % is not in sight. A survey that
  // goes back in time (another one loaded) measures its rate afresh.
  auto later = std::make_unique<SignalSurvey>(*garden.settled);
  // Only the clock of the copy moves; its grids stay as they were. The second call thus sees 600 s
  // pass with no growth, which turns "measuring the rate" into "not in sight".
  later->clock.last += 600.0;
  const std::vector<AnswerRow> stalled = siteanswers(*garden.sky, *later, horizon, forecasts);
  EXPECT_TRUE(valueof(stalled, "Completeness").ends_with(", 95 % not in sight")) << valueof(stalled, "Completeness");
  EXPECT_TRUE(valueof(stalled, "  GPS").ends_with(", 95 % not in sight"));
  // The original survey ends 600 s before the copy just shown, so for the same forecasts time runs
  // backwards and the stalled rate must not be carried over.
  const std::vector<AnswerRow> again = siteanswers(*garden.sky, *garden.settled, horizon, forecasts);
  EXPECT_TRUE(valueof(again, "Completeness").ends_with("measuring the rate"));
}

TEST(SiteAnswers, NoSiteSurveyOrNothingYet) {
  // Half an hour with an antenna that does not stay in one place. No single horizon belongs to
  // such a run, so the verdict and the open sky must say so instead of giving a figure.
  const Surveyed moving = simulated({0.5, 1, SimulatedSite::rooftop, SimulatedReceiver::dual, 0.0, true});
  AnswerForecasts forecasts;
  const std::vector<AnswerRow> moved =
      siteanswers(*moving.sky, *moving.settled, sitehorizon(*moving.sky, moving.settled.get()), forecasts);
  EXPECT_EQ(valueof(moved, "Verdict").rfind("The antenna moved", 0), 0u) << valueof(moved, "Verdict");
  EXPECT_EQ(valueof(moved, "Open sky"), "unknown (the antenna moved)");

  // A state and a survey that were never fed. The rows checked here must still carry a readable
  // text, and a fresh forecasts object keeps the samples of the moving run out of them.
  const auto sky = std::make_unique<SkyState>();
  const auto empty = std::make_unique<SignalSurvey>();
  AnswerForecasts none;
  const std::vector<AnswerRow> rows = siteanswers(*sky, *empty, sitehorizon(*sky, empty.get()), none);
  EXPECT_EQ(valueof(rows, "Duration"), "nothing yet");
  EXPECT_EQ(valueof(rows, "Time span"), "unknown");
  EXPECT_EQ(valueof(rows, "Completeness"), "waiting for a position");
  EXPECT_EQ(valueof(rows, "Satellites"), "none yet");
  EXPECT_EQ(valueof(rows, "Position"), "none yet");
  EXPECT_EQ(valueof(rows, "Verdict").rfind("Not enough yet", 0), 0u) << valueof(rows, "Verdict");
}

// The plot and the map draw the signal-aware horizon: a hard line where it
// was estimated, a band of partial obstruction above it, and the sky below
// a bound or the receiver's mask unknown, never blocked.
TEST(SiteContent, HorizonLineBandAndClassesFollowTheEstimate) {
  // Three neighbouring azimuths, one for each status, while azimuth 13 keeps its default and must
  // stay unknown. The second value is the elevation of the line, bound or mask, and the fourth,
  // where given, is the top of the partial band.
  SiteHorizon horizon;
  horizon.points[10] = {HorizonStatus::estimated, 20.0, 500, 35.0};
  horizon.points[11] = {HorizonStatus::upperbound, 15.0, 50};
  horizon.points[12] = {HorizonStatus::belowmask, 10.0, 300, 25.0};
  const HorizonMarks marks = horizonmarks(horizon);
  EXPECT_TRUE(marks[10].known);
  EXPECT_EQ(marks[10].partialto, 35.0);
  EXPECT_TRUE(marks[11].known);
  EXPECT_FALSE(marks[12].known) << "no hard horizon at the receiver's mask";
  EXPECT_EQ(marks[12].partialto, 25.0) << "but the trees above it";
  EXPECT_FALSE(marks[13].known);

  // A steep bound where only high satellites were seen, between walls of 30
  // degrees: the line stays with its neighbours, no spike.
  SiteHorizon bounded;
  // Walls of 30 degrees all round, then two kinds of bound laid over them. A bound says the
  // horizon is no higher than its value: 80 agrees with neighbours at 30, so the line stays at 30,
  // while 12 contradicts them and pulls the line down to 12.
  for (int a = 0; a < kAzimuthColumns; ++a)
    bounded.points[static_cast<std::size_t>(a)] = {HorizonStatus::estimated, 30.0, 500};
  for (int a = 187; a <= 190; ++a) bounded.points[static_cast<std::size_t>(a)] = {HorizonStatus::upperbound, 80.0, 9};
  bounded.points[200] = {HorizonStatus::upperbound, 12.0, 9};
  const HorizonMarks boundedmarks = horizonmarks(bounded);
  EXPECT_TRUE(boundedmarks[188].known);
  EXPECT_DOUBLE_EQ(boundedmarks[188].elevation, 30.0);
  EXPECT_DOUBLE_EQ(boundedmarks[200].elevation, 12.0) << "a bound below its neighbours holds";
  // No azimuth here is estimated, so the bound has no neighbour to take a line from. Azimuth 11
  // above was known because azimuth 10 beside it was estimated.
  SiteHorizon boundsonly;
  boundsonly.points[5] = {HorizonStatus::upperbound, 80.0, 9};
  EXPECT_FALSE(horizonmarks(boundsonly)[5].known) << "bounds alone draw no line";

  // Uses the first horizon again, not the walled one.
  const ObstructionGrid classes = obstructionclasses(horizon);
  const auto at = [&](int e, int a) { return classes[static_cast<std::size_t>(cellindex(e, a))]; };
  // The cells lie close to the limits, and a cell exactly at a limit belongs to the region above
  // it. At azimuth 10, elevation 19 is blocked, 20 is partial and 35, the top of the band, is
  // open. Below the bound (14 under 15) and below the mask (9 under 10) the class is unknown, not
  // blocked.
  const struct {
    int e, a;
    ObstructionClass expected;
  } cells[] = {
      {19, 10, ObstructionClass::blocked}, {20, 10, ObstructionClass::partial}, {35, 10, ObstructionClass::open},
      {14, 11, ObstructionClass::unknown}, {15, 11, ObstructionClass::open},    {9, 12, ObstructionClass::unknown},
      {10, 12, ObstructionClass::partial}, {25, 12, ObstructionClass::open},    {50, 13, ObstructionClass::unknown},
  };
  for (const auto &cell : cells)
    EXPECT_EQ(at(cell.e, cell.a), cell.expected) << "elevation " << cell.e << ", azimuth " << cell.a;
}

} // namespace
} // namespace zenitrax
