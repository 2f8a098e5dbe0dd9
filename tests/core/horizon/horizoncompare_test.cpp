#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/horizoncompare.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

// A site whose horizon is `level` everywhere, with a wall up to `top` over
// from..to, every cell below its azimuth's horizon seen blocked and every
// cell from it up to 60 degrees seen open.
SurveyEvidence walledsite(double level, int from, int to, double top) {
  SurveyEvidence evidence;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const bool wall = from <= to ? a >= from && a <= to : a >= from || a <= to;
    const double horizon = wall ? top : level;
    evidence.horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::estimated, horizon, 500};
    for (int e = 0; e <= 60; ++e)
      evidence.cells[static_cast<std::size_t>(cellindex(e, a))] = e < horizon ? CellState::blocked : CellState::open;
  }
  return evidence;
}

std::vector<std::string> splitlines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HorizonCompare, ASurveyComparedWithItselfFindsNothing) {
  const SurveyEvidence site = walledsite(5.0, 128, 142, 45.0);
  const SurveyComparison comparison = comparesurveys(site, site);
  for (const AzimuthChange &change : comparison.azimuths) {
    EXPECT_FALSE(change.significant);
    EXPECT_EQ(change.change(), 0.0);
  }
  EXPECT_TRUE(comparison.sectors.empty());
  for (const CellChange cell : comparison.cells) EXPECT_TRUE(cell == CellChange::same || cell == CellChange::unknown);
}

TEST(HorizonCompare, AWallTakenDownIsOneSectorInWords) {
  const SurveyComparison comparison = comparesurveys(walledsite(5.0, 128, 142, 45.0), walledsite(5.0, 0, 0, 5.0));
  ASSERT_EQ(comparison.sectors.size(), 1u);
  EXPECT_EQ(sectorwords(comparison.sectors[0]), "the horizon at 128-142 degrees fell from 45 to 5 degrees");
  for (int a = 0; a < kAzimuthColumns; ++a)
    EXPECT_EQ(comparison.azimuths[static_cast<std::size_t>(a)].significant, a >= 128 && a <= 142) << a;
  EXPECT_EQ(comparison.cells[static_cast<std::size_t>(cellindex(30, 135))], CellChange::newlyopen);
  EXPECT_EQ(comparison.cells[static_cast<std::size_t>(cellindex(30, 200))], CellChange::same);

  // Put up again: a rise, here across north.
  const SurveyComparison rise = comparesurveys(walledsite(5.0, 0, 0, 5.0), walledsite(5.0, 350, 10, 30.0));
  ASSERT_EQ(rise.sectors.size(), 1u);
  EXPECT_EQ(sectorwords(rise.sectors[0]), "the horizon at 350-10 degrees rose from 5 to 30 degrees");
}

TEST(HorizonCompare, ADifferenceNeitherSurveySawIsNoChange) {
  const SurveyEvidence before = walledsite(5.0, 128, 142, 45.0);
  struct Case {
    const char *name;
    SurveyEvidence after;
  };
  std::vector<Case> cases;
  // The after survey's satellites never crossed the rows between the two
  // horizons there: its 5 degrees is a neighbour's.
  SurveyEvidence unseen = walledsite(5.0, 0, 0, 5.0);
  for (int a = 120; a <= 150; ++a)
    for (int e = 6; e < 45; ++e) unseen.cells[static_cast<std::size_t>(cellindex(e, a))] = CellState::unknown;
  cases.push_back({"rows not seen after", unseen});
  // Seen, but only partly blocked: neither side says open.
  SurveyEvidence partial = walledsite(5.0, 0, 0, 5.0);
  for (int a = 120; a <= 150; ++a)
    for (int e = 6; e < 45; ++e) partial.cells[static_cast<std::size_t>(cellindex(e, a))] = CellState::partial;
  cases.push_back({"rows partly blocked", partial});
  // A step a few degrees off, as noise places it.
  cases.push_back({"within the noise", walledsite(5.0, 128, 142, 41.5)});
  // The after survey has no horizon there at all.
  SurveyEvidence unknown = walledsite(5.0, 0, 0, 5.0);
  for (int a = 128; a <= 142; ++a) unknown.horizon.points[static_cast<std::size_t>(a)] = {};
  cases.push_back({"unknown after", unknown});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SurveyComparison comparison = comparesurveys(before, c.after);
    EXPECT_TRUE(comparison.sectors.empty());
    for (const AzimuthChange &change : comparison.azimuths) EXPECT_FALSE(change.significant);
  }
}

TEST(HorizonCompare, CsvHasOneLinePerAzimuthAndLeavesUnknownsEmpty) {
  SurveyEvidence after = walledsite(5.0, 0, 0, 5.0);
  after.horizon.points[3] = {};
  const std::vector<std::string> lines = splitlines(changescsv(comparesurveys(walledsite(5.0, 128, 142, 45.0), after)));
  ASSERT_EQ(lines.size(), 361u);
  EXPECT_EQ(lines[0], "azimuth,before,after,change,significant");
  EXPECT_EQ(lines[1 + 3], "3,5.0,,,no");
  EXPECT_EQ(lines[1 + 135], "135,45.0,5.0,-40.0,yes");
  EXPECT_EQ(lines[1 + 200], "200,5.0,5.0,0.0,no");
}

TEST(HorizonCompare, ChangeMapShowsEachCellInTheCoveragePictureLayout) {
  const SurveyComparison comparison = comparesurveys(walledsite(5.0, 0, 0, 5.0), walledsite(5.0, 128, 142, 45.0));
  const BgrImage map = changemap(comparison);
  ASSERT_EQ(map.width(), 360);
  ASSERT_EQ(map.height(), 91);
  const Bgr blocked = map.pixel(135, 90 - 30);
  EXPECT_GT(blocked.red, blocked.green);
  const Bgr same = map.pixel(200, 90 - 30);
  EXPECT_EQ(same.red, same.green);
  EXPECT_NE(map.pixel(200, 90 - 80), same) << "never seen: another grey";
}

// The simulated receiver's stream with an obstruction of our own: every
// satellite behind the wall (azimuth from..to, below top) loses its signal,
// as GSV tells it: listed, with an empty SNR.
struct Wall {
  int from = 0, to = -1; // [deg] azimuths; none when to < from
  int top = 0;           // [deg]
};

std::string behindwall(const std::string &line, const Wall &wall) {
  if (wall.to < wall.from || line.size() < 7 || line[0] != '$' || line.compare(3, 3, "GSV") != 0) return line;
  const std::size_t star = line.find('*');
  if (star == std::string::npos) return line;
  std::vector<std::string> fields;
  std::stringstream body(line.substr(1, star - 1));
  for (std::string field; std::getline(body, field, ',');) fields.push_back(field);
  bool changed = false;
  for (std::size_t at = 4; at + 3 < fields.size(); at += 4) {
    if (fields[at + 1].empty() || fields[at + 2].empty()) continue;
    const int elevation = std::stoi(fields[at + 1]);
    const int azimuth = std::stoi(fields[at + 2]);
    if (azimuth >= wall.from && azimuth <= wall.to && elevation < wall.top && !fields[at + 3].empty()) {
      fields[at + 3].clear();
      changed = true;
    }
  }
  if (!changed) return line;
  std::string rebuilt = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) rebuilt += "," + fields[i];
  return testsupport::sentence(rebuilt, "");
}

// Hours from..to of the simulated stream of that site, seed and receiver:
// another stretch of time is another sky of satellites. The signal-aware
// survey comes settled.
struct Surveyed {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
};
Surveyed surveyboth(SimulatedSite site, std::uint64_t seed, double from, double to, const Wall &wall,
                    SimulatedReceiver receiver) {
  Surveyed surveyed;
  SkyState *const sky = surveyed.sky.get();
  SurveySink sink(*surveyed.signals);
  ReceiverSimulator simulator({to, seed, site, receiver});
  SentenceStream stream(nullptr, sink);
  std::string burst, edited;
  for (long long second = 0; !simulator.done(); ++second) {
    burst.clear();
    simulator.nextsecond(burst);
    if (second < static_cast<long long>(from * 3600.0)) continue;
    if (wall.to < wall.from) {
      stream.tick(*sky, burst);
      continue;
    }
    edited.clear();
    std::istringstream lines(burst);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      edited += behindwall(line, wall) + "\r\n";
    }
    stream.tick(*sky, edited);
  }
  stream.finish(*sky);
  closeepoch(*surveyed.signals);
  return surveyed;
}

std::unique_ptr<SkyState> survey(SimulatedSite site, std::uint64_t seed, double from, double to, const Wall &wall) {
  return surveyboth(site, seed, from, to, wall, SimulatedReceiver::single).sky;
}

struct PairScore {
  int foundfrom = -1, foundto = -1; // the one sector found, or -1
  int sectors = 0;
  int falsealarms = 0; // significant azimuths more than 2 degrees outside the wall
  int outside = 0;     // azimuths more than 2 degrees outside the wall
};

PairScore score(const SurveyComparison &comparison, const Wall &wall) {
  PairScore score;
  score.sectors = static_cast<int>(comparison.sectors.size());
  for (const ChangedSector &sector : comparison.sectors) {
    if (sector.range.from > wall.to + 2 || sector.range.to < wall.from - 2) continue;
    if (score.foundfrom < 0 || sector.range.from < score.foundfrom) score.foundfrom = sector.range.from;
    score.foundto = std::max(score.foundto, sector.range.to);
  }
  for (int a = 0; a < kAzimuthColumns; ++a) {
    if (a >= wall.from - 2 && a <= wall.to + 2) continue;
    ++score.outside;
    if (comparison.azimuths[static_cast<std::size_t>(a)].significant) ++score.falsealarms;
  }
  return score;
}

// Pairs of surveys of one simulated site on different stretches of time (other
// satellites, other noise), one with a wall the other lacks. The changed
// sector must be found within 2 degrees either side, and at least 95 % of
// the other azimuths must show no significant change.
TEST(HorizonCompare, SimulatedPairsFindTheWallThatCameOrWent) {
  const struct {
    const char *name;
    SimulatedSite site;
    Wall wall;
    bool added; // the wall is in the later survey
  } pairs[] = {
      {"rooftop, a wall put up", SimulatedSite::rooftop, {128, 142, 45}, true},
      {"harbour, a shed taken down", SimulatedSite::harbour, {250, 275, 30}, false},
  };
  for (const auto &pair : pairs) {
    SCOPED_TRACE(pair.name);
    const Wall none;
    const auto before = survey(pair.site, 1, 0.0, 24.0, pair.added ? none : pair.wall);
    const auto after = survey(pair.site, 2, 30.0, 54.0, pair.added ? pair.wall : none);
    const SurveyComparison comparison = comparesurveys(gridevidence(*before), gridevidence(*after));
    const PairScore result = score(comparison, pair.wall);
    std::printf("%s: sector found %d-%d (wall %d-%d), %d sectors, %d of %d other azimuths significant\n", pair.name,
                result.foundfrom, result.foundto, pair.wall.from, pair.wall.to, result.sectors, result.falsealarms,
                result.outside);
    for (const ChangedSector &sector : comparison.sectors) std::printf("  %s\n", sectorwords(sector).c_str());
    ASSERT_GE(result.foundfrom, 0) << "no sector found at the wall";
    EXPECT_LE(std::abs(result.foundfrom - pair.wall.from), 2);
    EXPECT_LE(std::abs(result.foundto - pair.wall.to), 2);
    EXPECT_LE(result.falsealarms, result.outside / 20);

    // The same survey against itself: nothing.
    const SurveyEvidence evidence = gridevidence(*after);
    EXPECT_TRUE(comparesurveys(evidence, evidence).sectors.empty());
  }
}

// The same on the signal-aware evidence of a four-system dual-band receiver,
// at sites with trees: foliage weakens signals on both days, and only the
// wall that came or went is a change.
TEST(HorizonCompare, SignalAwarePairsFindTheWallAndNotTheTrees) {
  const struct {
    const char *name;
    SimulatedSite site;
    Wall wall;
    bool added;
  } pairs[] = {
      {"garden, a wall put up by the oak", SimulatedSite::garden, {190, 215, 50}, true},
      {"clearing, a shed taken down", SimulatedSite::clearing, {20, 40, 35}, false},
  };
  for (const auto &pair : pairs) {
    SCOPED_TRACE(pair.name);
    const Wall none;
    // Half a day each: a dual-band stream is four times the reports.
    const Surveyed before = surveyboth(pair.site, 1, 0.0, 12.0, pair.added ? none : pair.wall, SimulatedReceiver::dual);
    const Surveyed after = surveyboth(pair.site, 2, 12.0, 24.0, pair.added ? pair.wall : none, SimulatedReceiver::dual);
    const SurveyComparison comparison = comparesurveys(signalevidence(*before.signals), signalevidence(*after.signals));
    const PairScore result = score(comparison, pair.wall);
    std::printf("%s: sector found %d-%d (wall %d-%d), %d sectors, %d of %d other azimuths significant\n", pair.name,
                result.foundfrom, result.foundto, pair.wall.from, pair.wall.to, result.sectors, result.falsealarms,
                result.outside);
    for (const ChangedSector &sector : comparison.sectors) std::printf("  %s\n", sectorwords(sector).c_str());
    ASSERT_GE(result.foundfrom, 0) << "no sector found at the wall";
    EXPECT_LE(std::abs(result.foundfrom - pair.wall.from), 2);
    EXPECT_LE(std::abs(result.foundto - pair.wall.to), 2);
    EXPECT_LE(result.falsealarms, result.outside / 20);

    const SurveyEvidence evidence = signalevidence(*after.signals);
    const SurveyComparison itself = comparesurveys(evidence, evidence);
    EXPECT_TRUE(itself.sectors.empty());
    EXPECT_EQ(changescsv(itself).find(",yes"), std::string::npos);
  }
}

} // namespace
} // namespace zenitrax
