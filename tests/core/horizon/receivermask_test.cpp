// The receiver's own elevation mask and the confidence of each azimuth.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/display/layerimages.h"
#include "core/horizon/horizonfiles.h"
#include "core/horizon/signalhorizon.h"
#include "core/horizon/stepfit.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"

namespace zenitrax {
namespace {

std::unique_ptr<SignalSurvey> simulatedsignals(const SimulationOptions &options) {
  auto sky = std::make_unique<SkyState>();
  auto signals = std::make_unique<SignalSurvey>();
  SurveySink sink(*signals);
  SentenceStream stream(nullptr, sink);
  ReceiverSimulator simulator(options);
  std::string burst;
  while (!simulator.done()) {
    burst.clear();
    simulator.nextsecond(burst);
    stream.tick(*sky, burst);
  }
  stream.finish(*sky);
  return std::make_unique<SignalSurvey>(settledsurvey(*signals));
}

// The garden's dual-band receiver set to report nothing below 10 degrees:
// where the true horizon lies below 10, the horizon is unknown because of the
// mask (the sky is open down to it), never blocked and never estimated at the
// mask; where a house or shed stands higher it is still found.
TEST(ReceiverMask, NothingBelowTheMaskIsBlocked) {
  const SimulatedSite site = SimulatedSite::garden;
  const auto settled = simulatedsignals({8.0, 3, site, SimulatedReceiver::dual, 10.0});
  ASSERT_EQ(settled->lowestelevation, 10);
  EXPECT_EQ(receivermask(settled->lowestelevation), 10);
  const SiteHorizon horizon = estimatesignalhorizon(*settled);

  int low = 0, lowbelowmask = 0, high = 0, highfound = 0;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    const double hard = blockedbelowat(site, a);
    EXPECT_FALSE(point.status == HorizonStatus::estimated && point.elevation < 10.0) << a << ": below the mask";
    if (point.status == HorizonStatus::belowmask) {
      EXPECT_EQ(point.elevation, 10.0);
      EXPECT_FALSE(point.confidence) << a;
    }
    if (hard < 8.0) {
      ++low;
      lowbelowmask += point.status == HorizonStatus::belowmask;
    } else if (hard >= 14.0) {
      ++high;
      highfound += point.status == HorizonStatus::estimated && std::fabs(point.elevation - hard) <= 2.0;
    }
  }
  std::printf("open to the mask: %d of %d azimuths; walls found: %d of %d\n", lowbelowmask, low, highfound, high);
  EXPECT_GE(lowbelowmask, low * 9 / 10);
  EXPECT_GE(highfound, high * 6 / 10);

  // The obstruction map shows no blocked cell below the mask.
  const BgrImage map = drawobstruction(horizon);
  const BgrImage blocked = [] {
    SiteHorizon wall;
    for (HorizonPoint &point : wall.points) point = {HorizonStatus::estimated, 45.0, 100};
    return drawobstruction(wall);
  }();
  const Bgr blockedcolour = blocked.pixel(0, 90 - 5);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    if (horizon.points[static_cast<std::size_t>(a)].status != HorizonStatus::belowmask) continue;
    for (int e = 0; e < 10; ++e) ASSERT_NE(map.pixel(a, 90 - e), blockedcolour) << a << ", " << e;
  }

  // And the table says why.
  const std::string csv = horizoncsv(horizon);
  EXPECT_NE(csv.find(",,unknown (receiver mask),"), std::string::npos);
}

// A receiver that reports down to the ground has no mask of its own.
TEST(ReceiverMask, OnlyAMaskAboveTheGroundRowsCounts) {
  EXPECT_EQ(receivermask(0), 0);
  EXPECT_EQ(receivermask(2), 0);
  EXPECT_EQ(receivermask(5), 5);
  EXPECT_EQ(receivermask(kNoElevation), 0) << "nothing reported at all";
}

// Confidence from the evidence behind a step: a clean split on many reports
// is high; fewer reports, votes against the step or an orbit hole between
// the two sides lower it. An upper
// bound is low, and a column open down to the mask has none.
TEST(StepConfidence, FollowsTheEvidenceBehindTheStep) {
  struct Case {
    const char *name;
    std::int64_t reports; // per cell
    int hole;             // rows without reports just above the step
    double noise;         // share of each side's votes turned against it
    int bottom;           // the lowest row reported (the mask)
    HorizonStatus status;
    std::optional<HorizonConfidence> confidence;
  };
  const Case cases[] = {
      {"clean split, many reports", 50, 0, 0.0, 0, HorizonStatus::estimated, HorizonConfidence::high},
      {"few reports", 4, 0, 0.0, 0, HorizonStatus::estimated, HorizonConfidence::medium},
      {"some votes against the step", 50, 0, 0.08, 0, HorizonStatus::estimated, HorizonConfidence::medium},
      {"an orbit hole of three rows", 50, 3, 0.0, 0, HorizonStatus::estimated, HorizonConfidence::medium},
      {"an orbit hole of eight rows", 50, 8, 0.0, 0, HorizonStatus::upperbound, HorizonConfidence::low},
      {"open down to the mask", 50, 0, 0.0, 10, HorizonStatus::belowmask, std::nullopt},
  };
  constexpr int kStep = 20, kColumn = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CellVotes votes;
    for (int e = c.bottom; e < kElevationRows; ++e) {
      if (e >= kStep && e < kStep + c.hole) continue;
      const auto cell = static_cast<std::size_t>(cellindex(e, kColumn));
      const bool below = c.bottom == 0 && e < kStep;
      votes.set(cell, below ? 1.0 - c.noise : c.noise, c.reports);
    }
    const HorizonPoint point = fitsteps(votes, {}, c.bottom)[kColumn];
    EXPECT_EQ(point.status, c.status);
    EXPECT_EQ(point.confidence, c.confidence);
  }
}

// Votes are kept by row, a row made on its first vote: whatever the order
// rows are made in (more of them than fit in one block), each cell reads back
// what it was given, every other cell of a made row has no vote and no
// reports, and a row never given a vote reads as such.
TEST(CellVotes, RowsMadeInAnyOrderReadBackTheirCells) {
  CellVotes votes;
  const int rows[] = {45, 0, 90, 7, 8, 9, 1, 2, 3, 4, 5, 6, 89, 30, 31, 46, 10};
  for (const int e : rows) {
    votes.set(static_cast<std::size_t>(cellindex(e, e % kAzimuthColumns)), e / 100.0, 1000 + e);
    votes.set(static_cast<std::size_t>(cellindex(e, kAzimuthColumns - 1)), 1.0, e);
  }
  votes.set(static_cast<std::size_t>(cellindex(45, 45)), 0.25, 7); // given again
  for (int e = 0; e < kElevationRows; ++e) {
    const bool made = std::find(std::begin(rows), std::end(rows), e) != std::end(rows);
    EXPECT_EQ(votes.voterow(e) != nullptr, made) << e;
    EXPECT_EQ(votes.reportsrow(e) != nullptr, made) << e;
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      double vote = -1.0;
      std::int64_t reports = 0;
      if (made && a == kAzimuthColumns - 1) {
        vote = 1.0;
        reports = e;
      } else if (made && a == e) {
        vote = e == 45 ? 0.25 : e / 100.0;
        reports = e == 45 ? 7 : 1000 + e;
      }
      ASSERT_EQ(votes.vote(cell), vote) << e << "/" << a;
      ASSERT_EQ(votes.reports(cell), reports) << e << "/" << a;
      if (made) {
        EXPECT_EQ(votes.voterow(e)[a], vote);
        EXPECT_EQ(votes.reportsrow(e)[a], reports);
      }
    }
  }
}

} // namespace
} // namespace zenitrax
