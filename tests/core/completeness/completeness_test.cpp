#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/completeness/completeness.h"
#include "core/completeness/reachablesky.h"
#include "core/completeness/signalcompleteness.h"
#include "core/sky/angles.h"

namespace zenitrax {
namespace {

// The same question by spherical trigonometry: the Earth-central angle from
// the site to the point under the line of sight where it meets the orbit
// shell, then that point's latitude.
double subpointlatitude(double latitude, double elevation, double azimuth, double radius) {
  const double e = elevation * kDeg;
  const double central = kPi / 2 - e - std::asin(6371.0 * std::cos(e) / radius);
  const double lat = latitude * kDeg;
  return std::asin(std::sin(lat) * std::cos(central) + std::cos(lat) * std::sin(central) * std::cos(azimuth * kDeg)) /
         kDeg;
}

TEST(ReachableSky, AgreesWithSphericalTrigonometry) {
  for (const Constellation constellation : kAllConstellations)
    for (const double latitude : {0.0, 33.9, -48.1, 60.0, 78.0}) {
      const OrbitShell shell = orbitshell(constellation);
      const auto cells = reachablecells(latitude, constellation);
      for (int e = 0; e <= 90; e += 3)
        for (int a = 0; a < 360; a += 7) {
          const double sub = subpointlatitude(latitude, e, a, shell.radius);
          if (std::fabs(std::fabs(sub) - shell.inclination) < 1e-6) continue; // on the edge
          const bool expected = std::fabs(sub) <= shell.inclination;
          ASSERT_EQ(cells[static_cast<std::size_t>(cellindex(e, a))] == 1, expected)
              << constellationname(constellation) << " latitude " << latitude << " cell " << e << "/" << a;
        }
    }
}

TEST(ReachableSky, KnownCells) {
  const struct {
    const char *name;
    double latitude;
    Constellation constellation;
    double elevation, azimuth;
    bool reachable;
  } cases[] = {
      {"zenith at 48 N, GPS", 48.0, Constellation::gps, 90, 0, true},
      {"zenith at 48 N, BeiDou", 48.0, Constellation::beidou, 90, 123, true},
      {"zenith at 34 S, Galileo", -33.9, Constellation::galileo, 90, 0, true},
      {"low south at 48 N, GPS", 48.0, Constellation::gps, 5, 180, true},
      {"far north at 60 N, GPS", 60.0, Constellation::gps, 30, 0, false},
      {"far north high at 60 N, GPS", 60.0, Constellation::gps, 60, 0, false},
      // Low in the north the line of sight passes over the pole and meets
      // the shell at 49 degrees on the far side: reachable after all.
      {"north over the pole at 60 N, GPS", 60.0, Constellation::gps, 5, 0, true},
      // GPS stays below 55 degrees of latitude: right above 60 N it never is...
      {"zenith at 60 N, GPS", 60.0, Constellation::gps, 90, 0, false},
      // ...but GLONASS at 64.8 is.
      {"zenith at 60 N, GLONASS", 60.0, Constellation::glonass, 90, 0, true},
      {"far south low at 34 S, GPS", -33.9, Constellation::gps, 3, 180, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(reachable(c.latitude, c.constellation, c.elevation, c.azimuth), c.reachable) << c.name;
}

// The grid is made four directions at a time; each of its cells must give
// the answer of the one-direction test bit for bit, the edges of the
// reachable sky included (latitudes a whole degree apart, and odd ones).
TEST(ReachableSky, EveryCellOfTheGridIsTheOneDirectionTest) {
  for (const Constellation constellation : kAllConstellations)
    for (const double latitude : {-90.0, -55.0, -33.9, 0.0, 12.345678, 48.0, 54.9, 64.8, 77.7, 90.0}) {
      const auto cells = reachablecells(latitude, constellation);
      ASSERT_EQ(cells.size(), static_cast<std::size_t>(kCellCount));
      int mismatches = 0;
      for (int e = 0; e < kElevationRows; ++e)
        for (int a = 0; a < kAzimuthColumns; ++a)
          if ((cells[static_cast<std::size_t>(cellindex(e, a))] == 1) != reachable(latitude, constellation, e, a))
            ++mismatches;
      EXPECT_EQ(mismatches, 0) << constellationname(constellation) << " latitude " << latitude;
    }
}

TEST(ReachableSky, CellWeightsAreTheSolidAngleOfTheSky) {
  double total = 0.0;
  for (int e = 0; e < kElevationRows; ++e) total += cellweight(e) * kAzimuthColumns;
  EXPECT_NEAR(total, 1.0, 1e-12);
  EXPECT_GT(cellweight(1), 50 * cellweight(90)); // the zenith row is a sliver
}

TEST(SurveyCompleteness, ShareOfTheReachableSkySeen) {
  auto sky = std::make_unique<SkyState>();
  ConstellationSet gps{};
  insert(gps, Constellation::gps);
  EXPECT_EQ(surveycompleteness(*sky, 48.0, gps).total, 0.0);

  // Every reachable cell seen, and unreachable ones too: complete.
  sky->coveragearray.fill(1);
  const SurveyCompleteness full = surveycompleteness(*sky, 48.0, gps);
  EXPECT_DOUBLE_EQ(full.total, 1.0);
  EXPECT_EQ(full.observedcells, full.reachablecells);
  EXPECT_FALSE(full.assumedgps);

  // Only the rows from 45 degrees up seen: their share of the reachable sky.
  sky->coveragearray.fill(0);
  for (int e = 45; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) sky->coveragearray[cellindex(e, a)] = 3;
  const auto cells = reachablecells(48.0, Constellation::gps);
  double seen = 0.0, reachablesky = 0.0;
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (cells[static_cast<std::size_t>(cellindex(e, a))] == 1) {
        reachablesky += cellweight(e);
        if (e >= 45) seen += cellweight(e);
      }
  EXPECT_NEAR(surveycompleteness(*sky, 48.0, gps).total, seen / reachablesky, 1e-12);
}

TEST(SurveyCompleteness, OneFigurePerSystemAndGpsWhenNoneIsKnown) {
  auto sky = std::make_unique<SkyState>();
  for (int e = 0; e < kElevationRows; ++e) sky->coveragearray[cellindex(e, 0)] = 1; // a line due north
  const SurveyCompleteness assumed = surveycompleteness(*sky, 50.0, ConstellationSet{});
  EXPECT_TRUE(assumed.assumedgps);
  ASSERT_EQ(assumed.systems.size(), 1u);
  EXPECT_EQ(assumed.systems[0].constellation, Constellation::gps);

  ConstellationSet two{};
  insert(two, Constellation::glonass);
  insert(two, Constellation::gps);
  const SurveyCompleteness both = surveycompleteness(*sky, 50.0, two);
  ASSERT_EQ(both.systems.size(), 2u);
  EXPECT_EQ(both.systems[0].constellation, Constellation::gps);
  EXPECT_EQ(both.systems[1].constellation, Constellation::glonass);
  // GLONASS reaches further north than GPS: the union is GLONASS's sky.
  EXPECT_GT(both.systems[1].share, 0.0);
  EXPECT_DOUBLE_EQ(both.total, both.systems[1].share);
  EXPECT_GT(both.reachablecells, assumed.reachablecells);
}

// Each system by its own layers, whatever the grids or the other systems
// saw; the total by the combined layer.
TEST(SignalCompleteness, EachSystemByItsOwnReports) {
  auto signals = std::make_unique<SignalSurvey>();
  for (const std::uint8_t signal : {1, 8}) layerfor(*signals, {GnssSystem::gps, {}, signal});
  layerfor(*signals, {GnssSystem::galileo, {}, 7});
  layerfor(*signals, {GnssSystem::sbas, {}, 1}).reports = 1; // regional: no figure of its own
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      // GPS: L1 below 45 degrees, L5 above; Galileo: one cell.
      SignalLayer &gps = layerfor(*signals, {GnssSystem::gps, {}, static_cast<std::uint8_t>(e < 45 ? 1 : 8)});
      gps.inview.cell(cell) = 1;
      gps.reports += 1;
      signals->combined.inview.cell(cell) = 1;
    }
  SignalLayer &galileo = layerfor(*signals, {GnssSystem::galileo, {}, 7});
  galileo.inview.cell(static_cast<std::size_t>(cellindex(60, 180))) = 1;
  galileo.reports = 1;

  const SurveyCompleteness completeness = signalcompleteness(*signals, 48.0);
  EXPECT_FALSE(completeness.assumedgps);
  ASSERT_EQ(completeness.systems.size(), 2u);
  EXPECT_EQ(completeness.systems[0].constellation, Constellation::gps);
  EXPECT_DOUBLE_EQ(completeness.systems[0].share, 1.0);
  EXPECT_EQ(completeness.systems[1].constellation, Constellation::galileo);
  EXPECT_GT(completeness.systems[1].share, 0.0);
  EXPECT_LT(completeness.systems[1].share, 0.001);
  EXPECT_DOUBLE_EQ(completeness.total, 1.0);

  // Nothing of a global system: GPS assumed, nothing seen.
  auto regional = std::make_unique<SignalSurvey>();
  layerfor(*regional, {GnssSystem::qzss, {}, 1}).reports = 5;
  EXPECT_TRUE(signalcompleteness(*regional, 35.0).assumedgps);
  EXPECT_DOUBLE_EQ(signalcompleteness(*regional, 35.0).total, 0.0);
}

} // namespace
} // namespace zenitrax
