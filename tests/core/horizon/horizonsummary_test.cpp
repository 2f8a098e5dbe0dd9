/*
 * Checks how a horizon with one point per whole degree of azimuth is condensed into figures and
 * then into a sentence for the reader. Horizons are made from a function of the azimuth, set point
 * by point or left at their defaults, then go through summarisehorizon, whose result is checked
 * directly or passed on to verdicttext. Sentences are compared whole, so a change in wording,
 * rounding or sector order fails here. The tests share no state and can run in any order.
 */
#include <functional>

#include <gtest/gtest.h>

#include "core/horizon/horizonsummary.h"

namespace zenitrax {
namespace {

// Every point is marked as estimated, so a verdict on this horizon has no unmeasured directions to
// report unless a test overwrites some points afterwards.
SiteHorizon horizonof(const std::function<double(int)> &elevation) {
  SiteHorizon horizon;
  for (int a = 0; a < kAzimuthColumns; ++a)
    horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::estimated, elevation(a), 100};
  return horizon;
}

TEST(HorizonSummary, VerdictNamesTheSectorsAboveTheGeneralLevel) {
  struct Case {
    const char *name;
    std::function<double(int)> elevation;
    const char *verdict;
  };
  // The expected texts pin the rounding: a general level of 8 is given as 10, levels of 2 and 3 as
  // 5, and a top of 31.5 as 32. A sector across north keeps its start above its end, as in 350-10.
  const Case cases[] = {
      {"one tower", [](int a) { return a >= 190 && a <= 250 ? 31.5 : 8.0; },
       "Open sky above 10 degrees except 190-250 degrees (blocked up to 32 degrees)."},
      {"two, one across north", [](int a) { return a >= 350 || a <= 10  ? 20.0
                                                   : a >= 90 && a <= 99 ? 45.0
                                                                        : 3.0; },
       "Open sky above 5 degrees except 90-99 degrees (blocked up to 45 degrees) and 350-10 degrees (blocked up "
       "to 20 degrees)."},
      {"flat", [](int) { return 2.0; }, "Open sky above 5 degrees all around."},
      {"a one-degree spike is noise", [](int a) { return a == 77 ? 40.0 : 2.0; },
       "Open sky above 5 degrees all around."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(verdicttext(summarisehorizon(horizonof(c.elevation))), c.verdict);
  }
}

TEST(HorizonSummary, UnmeasuredDirectionsAreSaid) {
  SiteHorizon horizon = horizonof([](int) { return 3.0; });
  for (int a = 170; a <= 189; ++a) horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::unknown, 0.0, 0};
  // Azimuths 30 and 31 touch, yet they count as scattered like 300, while the run of 20 is named
  // as a range. The bound of 9 degrees leaves the general level at 5.
  for (const int a : {30, 31, 300}) horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::upperbound, 9.0, 5};
  const HorizonSummary summary = summarisehorizon(horizon);
  EXPECT_EQ(summary.estimated, 337);
  EXPECT_EQ(summary.upperbound, 3);
  EXPECT_EQ(summary.unknown, 20);
  EXPECT_EQ(verdicttext(summary),
            "Open sky above 5 degrees all around. Not yet measured: 170-189 degrees and 3 "
            "scattered directions (23 of 360 directions, filled in from their neighbours).");
  // One direction of each kind is said in the singular.
  SiteHorizon single = horizonof([](int) { return 3.0; });
  single.points[200] = {HorizonStatus::unknown, 0.0, 0};
  // A direction below the mask gets its own sentence and stays out of the unmeasured count, which
  // is 1 here, not 2.
  single.points[201] = {HorizonStatus::belowmask, 5.0, 9};
  EXPECT_EQ(verdicttext(summarisehorizon(single)),
            "Open sky above 5 degrees all around. The receiver reports nothing below 5 degrees: 1 direction is "
            "open down to that mask, and how far below it is unknown. Not yet measured: 1 scattered direction "
            "(1 of 360 directions, filled in from their neighbours).");
  EXPECT_EQ(verdicttext(summarisehorizon(SiteHorizon{})),
            "Not enough signal reports yet to tell where the sky is blocked.");
}

TEST(HorizonSummary, OpenSkyShareAndWorstSector) {
  EXPECT_DOUBLE_EQ(summarisehorizon(horizonof([](int) { return 0.0; })).openskyshare.value(), 1.0);
  // The part of the sky's half sphere above elevation e is 1 - sin(e), so 30 degrees all around
  // leaves exactly half.
  EXPECT_NEAR(summarisehorizon(horizonof([](int) { return 30.0; })).openskyshare.value(), 0.5, 1e-12);
  EXPECT_FALSE(summarisehorizon(SiteHorizon{}).openskyshare.has_value());
  // A wide low wall hides more sky than a narrow tall mast.
  const HorizonSummary summary = summarisehorizon(horizonof([](int a) {
    // Weighted by sin(elevation), the wall hides 100 x 0.42 = 42 units and the mast 6 x 0.87 = 5,
    // although the mast is more than twice as high.
    return a < 100 ? 25.0 : a >= 200 && a < 206 ? 60.0 : 2.0;
  }));
  ASSERT_TRUE(summary.worst.has_value());
  EXPECT_EQ(summary.worst->range.from, 0);
  EXPECT_EQ(summary.worst->range.to, 99);
  EXPECT_DOUBLE_EQ(summary.worst->highest, 25.0);
}

TEST(HorizonSummary, UpperBoundsAloneBlockNothing) {
  // Seconds of a receiver: the lowest satellite seen in each direction is
  // high, so every direction has only an upper bound, some of them steep.
  SiteHorizon horizon;
  for (int a = 0; a < kAzimuthColumns; ++a)
    horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::upperbound, a >= 40 && a < 90 ? 83.5 : 20.0, 3};
  const HorizonSummary summary = summarisehorizon(horizon);
  EXPECT_TRUE(summary.obstructions.empty());
  EXPECT_FALSE(summary.worst.has_value());
  // Without estimates the share is absent, not 0 or 1, so callers must test for a value before
  // using it.
  EXPECT_FALSE(summary.openskyshare.has_value());
  EXPECT_EQ(verdicttext(summary), "Not enough signal reports yet to tell where the sky is blocked.");
}

TEST(HorizonSummary, CompassSectorsCoverTheCircleOnce) {
  const HorizonSummary summary = summarisehorizon(horizonof([](int a) { return a / 10.0; }));
  int covered = 0;
  // The width counts both ends and wraps at north: 338 to 22 is 22 + 23 = 45 degrees.
  for (const CompassSector &sector : summary.compass) covered += sector.range.width();
  EXPECT_EQ(covered, 360);
  EXPECT_EQ(summary.compass[0].name, "N");
  EXPECT_EQ(summary.compass[0].range.from, 338);
  EXPECT_EQ(summary.compass[0].range.to, 22);
  EXPECT_DOUBLE_EQ(summary.compass[0].lowest, 0.0);
  // The highest value comes from azimuth 359 and the lowest from 0, so both sides of north must be
  // included.
  EXPECT_DOUBLE_EQ(summary.compass[0].highest, 35.9);
  EXPECT_EQ(summary.compass[4].name, "S");
  EXPECT_DOUBLE_EQ(summary.compass[4].median, 18.0);
}

} // namespace
} // namespace zenitrax
