/*
 * Checks the mapping between sky directions and points of a round plot, forwards and back, and the
 * lookup of a value's step and colour in a scale. Both are tested with plain numbers, without
 * drawing anything.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/siteview/colourscale.h"
#include "core/siteview/polarframe.h"

namespace zenitrax {
namespace {

TEST(PolarFrame, NorthUpEastRightZenithInTheCentre) {
  // With a radius of 90 one degree of elevation is one unit, so a point lies 90 minus elevation
  // from the centre. South at 30 is 60 below it, at y = 210, because y grows downwards. An
  // elevation of -10 lands 100 out, beyond the circle, and is not clamped.
  const PolarFrame frame{{200.0, 150.0}, 90.0};
  struct Row {
    const char *name;
    double elevation, azimuth, x, y;
  };
  const Row rows[] = {
      {"zenith", 90, 123, 200, 150},      {"north horizon", 0, 0, 200, 60},  {"east horizon", 0, 90, 290, 150},
      {"south at 30", 30, 180, 200, 210}, {"west at 60", 60, 270, 170, 150}, {"below the horizon", -10, 0, 200, 50},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const ScenePoint p = polarpoint(frame, row.elevation, row.azimuth);
    EXPECT_NEAR(p.x, row.x, 1e-9);
    EXPECT_NEAR(p.y, row.y, 1e-9);
  }
}

TEST(PolarFrame, DirectionsComeBackFromTheirPoints) {
  const PolarFrame frame{{100.5, 80.25}, 70.0};
  // The zenith is left out because every azimuth meets in that one point and could not be
  // recovered. Elevation 0 is included, so points on the circle itself must still count as inside.
  for (int e = 0; e <= 89; e += 7) {
    for (int a = 0; a < 360; a += 13) {
      const auto direction = polardirection(frame, polarpoint(frame, e, a));
      ASSERT_TRUE(direction) << e << " " << a;
      EXPECT_NEAR(direction->elevation, e, 1e-9);
      EXPECT_NEAR(direction->azimuth, a, 1e-9);
    }
  }
  EXPECT_FALSE(polardirection(frame, {100.5 + 70.1, 80.25})) << "just outside the horizon circle";
  EXPECT_FALSE(polardirection(PolarFrame{{0, 0}, 0.0}, {0, 0})) << "a plot with no room";
  const auto zenith = polardirection(frame, frame.centre);
  ASSERT_TRUE(zenith);
  EXPECT_EQ(zenith->elevation, 90.0);
}

TEST(ColourScale, ValuesFallIntoTheStepTheyReach) {
  const ColourScale cn0 = cn0scale();
  struct Row {
    double value;
    int step;
  };
  // A step includes its lower bound: 25 is in step 1, 24.9 still in step 0. Values beyond either
  // end take the nearest step, so -3 gives 0 and 99 gives the last.
  for (const Row row : {Row{0, 0}, {24.9, 0}, {25, 1}, {39.99, 3}, {45, 5}, {99, 5}, {-3, 0}}) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(scalestep(cn0, row.value), row.step);
    EXPECT_EQ(scalecolour(cn0, row.value), cn0.steps[static_cast<std::size_t>(row.step)].colour);
  }
  // Every scale's colours differ from each other and from cells without data.
  for (const ColourScale &scale : {cn0scale(), sharescale(), coveragescale(), obstructionscale()}) {
    SCOPED_TRACE(scale.title);
    for (std::size_t i = 0; i < scale.steps.size(); ++i) {
      EXPECT_NE(scale.steps[i].colour, kNoData);
      if (i > 0) {
        EXPECT_GT(scale.steps[i].from, scale.steps[i - 1].from);
      }
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(scale.steps[i].colour, scale.steps[j].colour);
    }
  }
}

} // namespace
} // namespace zenitrax
