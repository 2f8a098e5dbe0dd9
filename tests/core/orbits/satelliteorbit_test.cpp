// The orbits' pieces: the ellipsoid, the choice of ephemeris, a
// geostationary BeiDou satellite's frame, GLONASS's integration.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/orbits/satelliteorbit.h"
#include "navigationfiles.h"

namespace zenitrax {
namespace {

// Straight-line distance in metres between two Earth-fixed points, so one bound covers the errors
// of all three axes together.
double distance(const Ecef &a, const Ecef &b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The rows follow from the ellipsoid's axes: 6356752.314245 less 1000 m is the point below the
// south pole, at height -1000, and 42164000 less 6378137 gives the 35785863 m of the geostationary
// row. At the poles any longitude would describe the same point; the table settles on 0.
TEST(Geodetic, KnownPlacesAndRoundTrips) {
  const struct {
    const char *name;
    Ecef ecef;
    Geodetic geodetic;
  } cases[] = {
      {"equator, prime meridian", {6378137.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"north pole", {0.0, 0.0, 6356752.314245}, {90.0, 0.0, 0.0}},
      {"south pole, 1 km below", {0.0, 0.0, -6355752.314245}, {-90.0, 0.0, -1000.0}},
      {"east, on the equator, at a geostationary height", {0.0, 42164000.0, 0.0}, {0.0, 90.0, 35785863.0}},
      // Ponta Delgada as the reference tool converts the station's header position.
      {"Ponta Delgada", {4551596.0624, -2186893.3724, 3883410.6118}, {37.747746678, -25.662765603, 110.6490}},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const Geodetic geodetic = geodeticfromecef(row.ecef);
    // A billionth of a degree is about 0.1 mm on the ground and 0.7 mm at the geostationary
    // radius, so the angles are held about as tightly as the height.
    EXPECT_NEAR(geodetic.latitude, row.geodetic.latitude, 1e-9);
    EXPECT_NEAR(geodetic.longitude, row.geodetic.longitude, 1e-9);
    EXPECT_NEAR(geodetic.height, row.geodetic.height, 1e-3);
    // The way back starts from the computed place, not the table's, so the rounding of the table's
    // figures does not enter the bound.
    EXPECT_LT(distance(eceffromgeodetic(geodetic), row.ecef), 1e-3);
  }
}

// Sets just the reference time and the health, which are what the choice is tested on. The orbit's
// elements stay at their defaults, so no position should be computed from it.
KeplerEphemeris keplerat(double toe, bool healthy) {
  KeplerEphemeris ephemeris;
  ephemeris.toe = toe;
  ephemeris.healthy = healthy;
  return ephemeris;
}

TEST(ChooseEphemeris, TheHealthyOneNearestInTimeWithinItsValidity) {
  Navigation navigation;
  // A reference into navigation itself: what is pushed or cleared here is what chooseephemeris
  // sees later.
  std::vector<KeplerEphemeris> &held = navigation.find(GnssSystem::gps, 5)->kepler;
  // Every two hours, the one at 8 h unhealthy.
  for (int hour = 0; hour <= 12; hour += 2) held.push_back(keplerat(hour * 3600.0, hour != 8));
  // The toe counts in rows that answer ok and is a filler in the others. At 7.9 h the nearest is
  // the unhealthy one at 8 h; of its neighbours, 6 h is 1.9 h away and 10 h is 2.1 h, so 6 h wins.
  // The validity includes its end: 2 h before the first is still ok, one second more is not.
  const struct {
    const char *name;
    double time;
    OrbitAnswer answer;
    double toe;
  } cases[] = {
      {"on a reference time", 4 * 3600.0, OrbitAnswer::ok, 4 * 3600.0},
      {"nearer the later one", 5.1 * 3600.0, OrbitAnswer::ok, 6 * 3600.0},
      {"nearer the earlier one", 4.9 * 3600.0, OrbitAnswer::ok, 4 * 3600.0},
      {"an unhealthy one passed over", 7.9 * 3600.0, OrbitAnswer::ok, 6 * 3600.0},
      {"a tie goes to the later one", 5 * 3600.0, OrbitAnswer::ok, 6 * 3600.0},
      {"two hours before the first", -2 * 3600.0, OrbitAnswer::ok, 0.0},
      {"beyond the validity", -2 * 3600.0 - 1.0, OrbitAnswer::noephemeris, 0.0},
      {"beyond the last", 15 * 3600.0, OrbitAnswer::noephemeris, 0.0},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    ChosenEphemeris chosen;
    EXPECT_EQ(chooseephemeris(navigation, GnssSystem::gps, 5, row.time, chosen), row.answer);
    if (row.answer == OrbitAnswer::ok) {
      ASSERT_NE(chosen.kepler, nullptr);
      EXPECT_EQ(chosen.kepler->toe, row.toe);
    }
  }
  // Only unhealthy ones within reach.
  held.clear();
  // With one unhealthy ephemeris 60 s away the answer is unhealthy, which tells this case from
  // having none in reach. Satellite 6 has had none added, 99 is a number without an entry to use,
  // and a time that is not a number is near nothing, so those three answer noephemeris.
  held.push_back(keplerat(0.0, false));
  ChosenEphemeris chosen;
  EXPECT_EQ(chooseephemeris(navigation, GnssSystem::gps, 5, 60.0, chosen), OrbitAnswer::unhealthy);
  EXPECT_EQ(chooseephemeris(navigation, GnssSystem::gps, 6, 60.0, chosen), OrbitAnswer::noephemeris);
  EXPECT_EQ(chooseephemeris(navigation, GnssSystem::gps, 99, 60.0, chosen), OrbitAnswer::noephemeris);
  EXPECT_EQ(chooseephemeris(navigation, GnssSystem::gps, 5, std::nan(""), chosen), OrbitAnswer::noephemeris);
}

TEST(BeidouOrbit, AGeostationarySatelliteStaysAboveItsPlace) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  Navigation navigation;
  ASSERT_TRUE(
      testsupport::readnavigationfile(testsupport::rinexsample("KMS300DNK_R_20221591000_01H_MN.rnx.gz"), navigation));
  for (const int number : {5, 60}) {
    SCOPED_TRACE(number);
    // The bounds below hold for a geostationary satellite alone, so the number must count as one
    // first.
    ASSERT_TRUE(beidougeostationary(number));
    const std::vector<KeplerEphemeris> &held = navigation.find(GnssSystem::beidou, number)->kepler;
    ASSERT_FALSE(held.empty());
    const KeplerEphemeris &ephemeris = held.front();
    // Each bound starts at the far end of its range, so the first position replaces all four.
    double lowlat = 90.0, highlat = -90.0, lowlon = 360.0, highlon = -360.0;
    // A whole day centred on the reference time, in 97 positions 15 min apart. keplerposition is
    // called directly, since chooseephemeris would turn down times this far from the reference
    // time.
    for (double t = -43200.0; t <= 43200.0; t += 900.0) {
      const Geodetic below = geodeticfromecef(keplerposition(ephemeris, GnssSystem::beidou, number, ephemeris.toe + t));
      lowlat = std::min(lowlat, below.latitude);
      highlat = std::max(highlat, below.latitude);
      lowlon = std::min(lowlon, below.longitude);
      highlon = std::max(highlon, below.longitude);
      EXPECT_NEAR(below.height, 35786e3, 100e3);
    }
    // Its small inclination swings it north and south by a degree or two; in
    // the frame it is fitted in, not turned back by 5 degrees, by several more.
    EXPECT_LT(std::max(highlat, -lowlat), 2.5);
    // A plain difference of signed longitudes: a track across the 180 degree meridian would show a
    // span near 360.
    EXPECT_LT(highlon - lowlon, 0.5);
  }
}

TEST(GlonassOrbit, IntegrationReachesTheNextStateVector) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  Navigation navigation;
  ASSERT_TRUE(
      testsupport::readnavigationfile(testsupport::rinexsample("KMS300DNK_R_20221591000_01H_MN.rnx.gz"), navigation));
  int pairs = 0;
  for (int slot = 1; slot <= 27; ++slot) {
    const std::vector<GlonassEphemeris> &held = navigation.find(GnssSystem::glonass, slot)->glonass;
    for (std::size_t i = 1; i < held.size(); ++i) {
      SCOPED_TRACE(slot);
      const GlonassEphemeris &from = held[i - 1];
      const GlonassEphemeris &to = held[i];
      // The gap bound is meant for state vectors half an hour apart; a missing one between them
      // would double the integration time.
      ASSERT_EQ(to.tb - from.tb, 1800.0);
      // Halfway both ways: each state vector is used 15 min out at most.
      const double middle = (from.tb + to.tb) / 2.0;
      // One position is integrated forward and the other back: for state vectors at 0 and 1800 s,
      // both meet at 900 s. Neither is taken as the truth, so the gap holds the errors of both.
      const double gap = distance(glonassposition(from, middle), glonassposition(to, middle));
      EXPECT_LT(gap, 10.0);
      ++pairs;
    }
  }
  // Without this a file with no GLONASS pairs would pass with nothing compared.
  EXPECT_GE(pairs, 10);
}

} // namespace
} // namespace zenitrax
