#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/horizonestimate.h"
#include "core/nmea/framing.h"
#include "core/simulation/simulatedsite.h"
#include "support/recordings.h"
#include "support/simulatedsurvey.h"

namespace zenitrax {
namespace {

// ---- Scored against the simulated sites ------------------------------------

struct Score {
  double median = 0.0; // [deg] absolute error over the estimated azimuths
  double mean = 0.0;
  int estimated = 0;
  int wrongbounds = 0; // upper bounds more than 2 degrees below the truth
};

// Column a holds the azimuths from a - 0.5 to a + 0.5: at the edge of a
// building either side's horizon is true of it.
double lowesttruth(SimulatedSite site, int a) {
  return std::min(blockedbelowat(site, a - 0.5 < 0 ? a + 359.5 : a - 0.5), blockedbelowat(site, a + 0.49));
}

// The true horizon is where buildings, walls and terrain hide the sky; trees
// only weaken signals (by 8 to 14 dB) and are not part of it.
Score score(const SiteHorizon &horizon, SimulatedSite site) {
  std::vector<double> errors;
  Score result;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    const double truth = blockedbelowat(site, a);
    if (point.status == HorizonStatus::estimated) errors.push_back(std::fabs(point.elevation - truth));
    if (point.status == HorizonStatus::upperbound && point.elevation < lowesttruth(site, a) - 2.0) ++result.wrongbounds;
  }
  result.estimated = static_cast<int>(errors.size());
  if (errors.empty()) return result;
  std::sort(errors.begin(), errors.end());
  result.median = errors[errors.size() / 2];
  for (const double error : errors) result.mean += error;
  result.mean /= static_cast<double>(errors.size());
  return result;
}

TEST(HorizonEstimate, MeetsTheErrorGoalsOnTwoSimulatedDays) {
  struct Case {
    const char *name;
    SimulatedSite site;
    double basechangeafter; // [h]; 0: one base throughout
  };
  const Case cases[] = {
      {"rooftop, 48 N", SimulatedSite::rooftop, 0.0},
      {"harbour, 34 S", SimulatedSite::harbour, 0.0},
      // lowestSNR falls from 12 to 1 after six hours: the first quarter of
      // the day is summed against a base 11 dB higher than the rest.
      {"rooftop, bases mixed", SimulatedSite::rooftop, 6.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto sky =
        testsupport::simulatedsurvey({.hours = 24.0, .site = c.site, .basechangeafter = c.basechangeafter});
    const Score result = score(estimatehorizon(*sky), c.site);
    std::printf("horizon of %s over 24 h: %d of 360 azimuths estimated, error median %.2f, mean %.2f deg\n", c.name,
                result.estimated, result.median, result.mean);
    EXPECT_LE(result.median, 2.0);
    EXPECT_LE(result.mean, 4.0);
    EXPECT_GT(result.estimated, 270); // three quarters of the circle
    EXPECT_EQ(result.wrongbounds, 0);
  }
}

// ---- Small grids that show one behaviour each -------------------------------

// Fills every cell with `count` reports: hidden (sum 0) below the horizon,
// an open-sky signal that grows with elevation above it.
void openskyabove(SkyState &sky, const std::function<int(int a)> &horizon, int count = 20, int lowest = 0) {
  for (int e = lowest; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const int cell = cellindex(e, a);
      sky.coveragearray[cell] = count;
      sky.SNRarray[cell] = e < horizon(a) ? 0 : count * (30 + e / 4);
    }
}

const HorizonPoint &at(const SiteHorizon &horizon, int a) { return horizon.points[static_cast<std::size_t>(a)]; }

TEST(HorizonEstimate, FindsTheStepBetweenHiddenAndOpenCells) {
  auto sky = std::make_unique<SkyState>();
  openskyabove(*sky, [](int a) { return a < 180 ? 10 : 30; });
  const SiteHorizon horizon = estimatehorizon(*sky);
  for (const int a : {0, 90, 170}) {
    EXPECT_EQ(at(horizon, a).status, HorizonStatus::estimated) << a;
    EXPECT_DOUBLE_EQ(at(horizon, a).elevation, 9.5) << a; // between cells 9 and 10
    EXPECT_EQ(at(horizon, a).reports, 91 * 20) << a;
  }
  for (const int a : {190, 270, 350}) EXPECT_DOUBLE_EQ(at(horizon, a).elevation, 29.5) << a;
}

TEST(HorizonEstimate, SaysWhatItCannotTell) {
  struct Case {
    const char *name;
    std::function<void(SkyState &)> build;
    HorizonStatus status;
    double elevation; // when not unknown
  };
  const Case cases[] = {
      {"empty survey", [](SkyState &) {}, HorizonStatus::unknown, 0.0},
      // Nothing seen below 20 degrees here, though lower elsewhere, open from
      // there: the horizon is somewhere below, so 19.5 is only a bound.
      {"no low reports here",
       [](SkyState &sky) {
         openskyabove(sky, [](int) { return 0; });
         for (int e = 0; e < 20; ++e)
           for (int a = 90; a <= 110; ++a) sky.coveragearray[cellindex(e, a)] = sky.SNRarray[cellindex(e, a)] = 0;
       },
       HorizonStatus::upperbound, 19.5},
      // Nothing seen below 20 degrees anywhere: that is the receiver's own
      // mask, and the sky below it unknown, never blocked.
      {"nothing reported below a receiver mask",
       [](SkyState &sky) {
         openskyabove(
             sky, [](int) { return 0; }, 20, 20);
       },
       HorizonStatus::belowmask, 20.0},
      {"open down to the ground", [](SkyState &sky) { openskyabove(sky, [](int) { return 0; }); },
       HorizonStatus::estimated, 0.0},
      {"blocked wherever seen",
       [](SkyState &sky) {
         openskyabove(sky, [](int) { return 0; }); // gives the open-sky level
         for (int e = 0; e < 40; ++e) sky.SNRarray[cellindex(e, 100)] = 0;
         for (int e = 40; e < kElevationRows; ++e) sky.coveragearray[cellindex(e, 100)] = 0;
         for (int e = 0; e < kElevationRows; ++e)
           for (int a = 92; a <= 108; ++a)
             if (a != 100) sky.coveragearray[cellindex(e, a)] = 0;
       },
       HorizonStatus::unknown, 0.0},
      // One pass from 60 to 69 degrees whose signal comes and goes from
      // cell to cell, nothing else near: no step to speak of.
      {"a signal that comes and goes",
       [](SkyState &sky) {
         openskyabove(sky, [](int) { return 0; });
         for (int e = 0; e < kElevationRows; ++e)
           for (int a = 92; a <= 108; ++a)
             if (a != 100 || e < 60 || e > 69) sky.coveragearray[cellindex(e, a)] = 0;
             else if (e % 2 == 0) sky.SNRarray[cellindex(e, a)] = 0;
       },
       HorizonStatus::upperbound, 60.5},
      // Open and blocked rows alternate from the ground up: no step, and
      // the bound is the ground itself, never below it.
      {"open and blocked rows alternating",
       [](SkyState &sky) {
         for (int e = 0; e < kElevationRows; ++e)
           for (int a = 0; a < kAzimuthColumns; ++a) {
             sky.coveragearray[cellindex(e, a)] = 20;
             sky.SNRarray[cellindex(e, a)] = e % 2 == 0 ? 20 * 40 : 0;
           }
       },
       HorizonStatus::upperbound, 0.0},
      {"too few reports to trust",
       [](SkyState &sky) {
         openskyabove(
             sky, [](int) { return 10; }, kTrustedReports - 1);
       },
       HorizonStatus::unknown, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto sky = std::make_unique<SkyState>();
    c.build(*sky);
    const SiteHorizon horizon = estimatehorizon(*sky);
    const HorizonPoint &point = at(horizon, 100);
    EXPECT_EQ(point.status, c.status);
    if (c.status != HorizonStatus::unknown) {
      EXPECT_DOUBLE_EQ(point.elevation, c.elevation);
    }
  }
}

TEST(HorizonEstimate, ASatellitePassSeenUnderAnOlderBaseIsNoObstruction) {
  // Horizon at 8 degrees all round. One pass, seen while lowestSNR stood 14
  // above its final value, runs diagonally through the open sky: its cells
  // read 14 lower. The estimate must not move.
  auto sky = std::make_unique<SkyState>();
  openskyabove(*sky, [](int) { return 8; });
  const SiteHorizon before = estimatehorizon(*sky);
  for (int e = 8; e < 70; ++e)
    for (int a = 60 + e; a < 64 + e; ++a) sky->SNRarray[cellindex(e, a)] -= 14 * 20;
  const SiteHorizon after = estimatehorizon(*sky);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    ASSERT_EQ(at(after, a).status, HorizonStatus::estimated) << a;
    EXPECT_DOUBLE_EQ(at(after, a).elevation, at(before, a).elevation) << a;
  }
}

TEST(HorizonEstimate, DamagedGridsGiveDefinedAnswers) {
  // A resume file is taken as it is: negative counts and sums, extreme values.
  auto sky = std::make_unique<SkyState>();
  for (int cell = 0; cell < kCellCount; ++cell) {
    switch (cell % 5) {
    case 0:
      sky->coveragearray[cell] = -7;
      sky->SNRarray[cell] = 100;
      break;
    case 1:
      sky->coveragearray[cell] = std::numeric_limits<std::int32_t>::max();
      sky->SNRarray[cell] = -1;
      break;
    case 2:
      sky->coveragearray[cell] = 9;
      sky->SNRarray[cell] = std::numeric_limits<std::int32_t>::max();
      break;
    case 3:
      sky->coveragearray[cell] = 9;
      sky->SNRarray[cell] = std::numeric_limits<std::int32_t>::min();
      break;
    default: break;
    }
  }
  const SiteHorizon horizon = estimatehorizon(*sky);
  for (const HorizonPoint &point : horizon.points) {
    EXPECT_GE(point.reports, 0);
    if (point.status != HorizonStatus::unknown) {
      EXPECT_GE(point.elevation, 0.0);
      EXPECT_LE(point.elevation, 90.0);
    }
  }
}

// ---- Real recordings ---------------------------------------------------------

TEST(HorizonEstimate, RealRecordingsGivePlausibleAnswersAlsoWithMixedBases) {
  const auto recordings = testsupport::readrecordings(ZENITRAX_SAMPLES_DIR);
  if (!recordings) GTEST_SKIP() << "recordings folder " << ZENITRAX_SAMPLES_DIR << " is absent: skipped";
  for (const auto &[name, text] : *recordings) {
    SCOPED_TRACE(name);
    // Each recording twice: as it is, and with the lowest-SNR entry set to 1
    // halfway through, so that the grids hold sums against two bases.
    for (const bool mixed : {false, true}) {
      auto sky = std::make_unique<SkyState>();
      SentenceStream stream;
      stream.tick(*sky, std::string_view(text).substr(0, text.size() / 2));
      if (mixed) {
        ASSERT_TRUE(applylowestsnrentry(*sky, "1"));
      }
      stream.tick(*sky, std::string_view(text).substr(text.size() / 2));
      stream.finish(*sky);
      const SiteHorizon horizon = estimatehorizon(*sky);
      for (const HorizonPoint &point : horizon.points) {
        EXPECT_GE(point.reports, 0);
        if (point.status == HorizonStatus::unknown) continue;
        EXPECT_GT(point.reports, 0);
        EXPECT_GE(point.elevation, 0.0);
        EXPECT_LE(point.elevation, 90.0);
      }
    }
  }
}

} // namespace
} // namespace zenitrax
