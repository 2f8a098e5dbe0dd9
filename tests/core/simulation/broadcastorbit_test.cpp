#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/simulation/broadcastorbit.h"
#include "core/simulation/navigationwriter.h"
#include "core/simulation/rinexfields.h"
#include "core/simulation/simulatedconstellation.h"
#include "core/sky/angles.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

double distance(const EcefVector &a, const EcefVector &b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// Orbits simple enough to place by hand: the Earth's turn since the week
// began is the only rotation left when the node is 0 at the week's start.
TEST(BroadcastOrbitTest, KeplerianEvaluationMatchesHandWorkedPositions) {
  const double a = 26560000.0;
  const double n = std::sqrt(kGpsConstants.mu / (a * a * a));
  const double quarter = kPi / 2.0 / n; // a quarter of a circular orbit [s]
  struct Case {
    const char *what;
    double eccentricity, i0, m0, crc, cus, toe, t;
    EcefVector expected;
  };
  const double w = kGpsConstants.earthrotation;
  const Case cases[] = {
      {"circular, equatorial, at its reference", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, {a, 0.0, 0.0}},
      // The node turns back with the Earth; an orbit in the equator turns with it.
      {"circular, equatorial, a quarter on",
       0.0,
       0.0,
       0.0,
       0.0,
       0.0,
       0.0,
       quarter,
       {a * std::cos(kPi / 2 - w * quarter), a * std::sin(kPi / 2 - w * quarter), 0.0}},
      {"circular, polar, a quarter on: over the pole", 0.0, kPi / 2, 0.0, 0.0, 0.0, 0.0, quarter, {0.0, 0.0, a}},
      // E = 90 deg: r = a, true anomaly 120 deg.
      {"eccentric, E a right angle",
       0.5,
       0.0,
       kPi / 2 - 0.5,
       0.0,
       0.0,
       0.0,
       0.0,
       {a * std::cos(2 * kPi / 3), a * std::sin(2 * kPi / 3), 0.0}},
      {"radius correction at the node", 0.0, 0.0, 0.0, 100.0, 0.0, 0.0, 0.0, {a + 100.0, 0.0, 0.0}},
      // Latitude correction Cus sin(2 phi): at phi = 45 deg it adds Cus.
      {"argument of latitude correction",
       0.0,
       0.0,
       kPi / 4,
       0.0,
       1e-3,
       0.0,
       0.0,
       {a * std::cos(kPi / 4 + 1e-3), a * std::sin(kPi / 4 + 1e-3), 0.0}},
      // 20 s before a reference 10 s into the week, seen at the week's end:
      // the node's Earth turn counts from the week of the reference.
      {"across the week's turn",
       0.0,
       0.0,
       0.0,
       0.0,
       0.0,
       10.0,
       604790.0,
       {a * std::cos(-20.0 * n + w * 20.0 - w * 10.0), a * std::sin(-20.0 * n + w * 20.0 - w * 10.0), 0.0}},
  };
  for (const Case &c : cases) {
    KeplerEphemeris eph;
    eph.sqrta = std::sqrt(a);
    eph.eccentricity = c.eccentricity;
    eph.i0 = c.i0;
    eph.m0 = c.m0;
    eph.crc = c.crc;
    eph.cus = c.cus;
    eph.toe = c.toe;
    const EcefVector at = keplerposition(eph, kGpsConstants, c.t);
    EXPECT_LT(distance(at, c.expected), 1e-4) << c.what;
  }
}

TEST(BroadcastOrbitTest, ClockCarriesTheRelativisticTermOfTheEccentricity) {
  KeplerEphemeris eph;
  eph.sqrta = 5153.7;
  eph.eccentricity = 0.5;
  eph.m0 = kPi / 2 - 0.5; // E = 90 deg
  eph.af0 = 1e-4;
  eph.af1 = 1e-11;
  eph.toe = 0.0;
  const double f = -2.0 * std::sqrt(kGpsConstants.mu) / (kLightSpeed * kLightSpeed);
  EXPECT_NEAR(keplerclock(eph, kGpsConstants, 0.0), 1e-4 + f * 0.5 * 5153.7, 1e-15);
  eph.eccentricity = 0.0;
  eph.m0 = 0.0;
  EXPECT_NEAR(keplerclock(eph, kGpsConstants, 100.0), 1e-4 + 1e-9, 1e-15);
}

TEST(BroadcastOrbitTest, GlonassIntegrationKeepsEnergyAndRetracesItsSteps) {
  // A GLONASS orbit's state in the rotating frame, a slot in the third plane.
  GlonassState start;
  start.position = {-14296000.0, 7103000.0, 19766000.0};
  start.velocity = {-1540.0, -3130.0, 0.0};
  // Make it an orbit of the right size: the inertial speed of a circle.
  const double r = std::hypot(start.position[0], start.position[1], start.position[2]);
  const double speed = std::sqrt(kGlonassMu / r);
  const double length = std::hypot(start.velocity[0], start.velocity[1]);
  for (int k = 0; k < 2; ++k) start.velocity[k] *= speed / length;
  start.velocity[0] += kGlonassEarthRotation * start.position[1];
  start.velocity[1] -= kGlonassEarthRotation * start.position[0];

  const double energy = glonassenergy(start);
  GlonassState s = start;
  for (int minute = 0; minute < 60; ++minute) {
    s = glonassintegrate(s, 60.0);
    EXPECT_NEAR(glonassenergy(s), energy, std::fabs(energy) * 1e-10) << "after " << minute + 1 << " minutes";
  }
  // It moved a quarter of its way round and a step back returns it home.
  EXPECT_GT(distance(s.position, start.position), 1e7);
  EXPECT_LT(distance(glonassintegrate(s, -3600.0).position, start.position), 1e-3);
  // One long call takes the same steps as many short ones.
  EXPECT_LT(distance(glonassintegrate(start, 3600.0).position, s.position), 1e-3);
}

// Where two records meet the satellite is in one place whichever is used:
// the constellation is one orbit per satellite, cut into records.
TEST(BroadcastOrbitTest, ConsecutiveRecordsAgreeWhereTheyMeet) {
  CalendarTime day{2024, 5, 6, 0, 0, 0.0};
  const double start = secondssincegpsepoch(day);
  const std::vector<SimulatedSatellite> satellites = simulatedconstellation(start, start + 86400.0);
  ASSERT_EQ(satellites.size(), 31U + 24U + 24U + 27U);
  for (const SimulatedSatellite &satellite : satellites) {
    const std::size_t records =
        satellite.system == GnssSystem::glonass ? satellite.glonass.size() : satellite.kepler.size();
    ASSERT_GE(records, 13U);
    const double tolerance = satellite.system == GnssSystem::glonass ? 0.05 : 0.01;
    for (std::size_t k = 0; k + 1 < records; ++k) {
      const double middle = satellite.first + (static_cast<double>(k) + 0.5) * satellite.spacing;
      const EcefVector before = recordposition(satellite, k, middle);
      const EcefVector after = recordposition(satellite, k + 1, middle);
      ASSERT_LT(distance(before, after), tolerance) << systemrow(satellite.system)->letter << satellite.number;
      // And on an orbit of its system's size.
      const double r = std::hypot(before[0], before[1], before[2]);
      ASSERT_GT(r, 25.0e6);
      ASSERT_LT(r, 43.0e6);
    }
  }
}

// The numbers a reader takes from the file are the numbers the simulator
// placed its satellites with.
TEST(BroadcastOrbitTest, NavigationFileCarriesTheEphemeridesAsEvaluated) {
  CalendarTime day{2024, 5, 6, 0, 0, 0.0};
  const double start = secondssincegpsepoch(day);
  const std::vector<SimulatedSatellite> satellites = simulatedconstellation(start, start + 3600.0);
  const std::string file = navigationfile(satellites, start);
  const auto field = [&file](std::size_t record, int line, int column) {
    std::size_t at = record;
    for (int i = 0; i < line; ++i) at = file.find('\n', at) + 1;
    const std::size_t from = at + (line == 0 ? 23 : 4) + static_cast<std::size_t>(column) * 19;
    std::string text = file.substr(from, 19);
    return std::strtod(text.c_str(), nullptr);
  };
  for (const SimulatedSatellite &satellite : satellites) {
    char name[8];
    std::snprintf(name, sizeof name, "\n%c%02d ", systemrow(satellite.system)->letter, satellite.number);
    const std::size_t record = file.find(name);
    ASSERT_NE(record, std::string::npos) << name + 1;
    if (satellite.system == GnssSystem::glonass) {
      const GlonassRecord &g = satellite.glonass.front();
      EXPECT_EQ(field(record + 1, 0, 0), g.clockbias);
      EXPECT_NEAR(field(record + 1, 1, 0) * 1000.0, g.state.position[0], 1e-6);
      EXPECT_NEAR(field(record + 1, 2, 1) * 1000.0, g.state.velocity[1], 1e-9);
      EXPECT_EQ(field(record + 1, 2, 3), satellite.channel);
      // Written at UTC: GPS time less the leap seconds.
      const CalendarTime utc = calendarfromseconds(g.gpstime - leapseconds(g.gpstime));
      char epoch[24];
      std::snprintf(epoch, sizeof epoch, "%04d %02d %02d %02d %02d %02d", utc.year, utc.month, utc.day, utc.hour,
                    utc.minute, static_cast<int>(std::lround(utc.second)));
      EXPECT_EQ(file.substr(record + 5, 19), epoch);
      continue;
    }
    const KeplerEphemeris &e = satellite.kepler.front();
    const double written[][4] = {{e.af0, e.af1, e.af2, 0},
                                 {0, e.crs, e.deltan, e.m0},
                                 {e.cuc, e.eccentricity, e.cus, e.sqrta},
                                 {e.toe, e.cic, e.omega0, e.cis},
                                 {e.i0, e.crc, e.omega, e.omegadot}};
    for (int line = 0; line < 5; ++line)
      for (int column = line == 0 ? 0 : (line == 1 ? 1 : 0); column < (line == 0 ? 3 : 4); ++column)
        EXPECT_EQ(field(record + 1, line, column), written[line][column])
            << name + 1 << " line " << line << " column " << column;
    EXPECT_EQ(field(record + 1, 5, 2), e.week) << name + 1;
  }
  // BeiDou's week counts from 2006 and its records are stamped in its own time.
  const std::size_t beidou = file.find("\nC19 ");
  EXPECT_EQ(field(beidou + 1, 5, 2), 2313 - 1356);
}

TEST(RinexFieldsTest, ObservationNumbersFillTheirColumns) {
  struct Case {
    double value;
    const char *text;
  };
  const Case cases[] = {
      {0.0, "         0.000"},           {-0.0004, "         0.000"},         {20805759.1794, "  20805759.179"},
      {-1.5, "        -1.500"},          {0.0005, "         0.001"},          {9999999999.999, "9999999999.999"},
      {12345678901.0, "              "}, {-999999999.9994, "-999999999.999"}, {std::nan(""), "              "},
  };
  for (const Case &c : cases) {
    std::string out;
    appendfixed3(out, c.value, 14);
    EXPECT_EQ(out, c.text) << c.value;
  }
  std::string line;
  appendnavigationnumber(line, -5.091063163595e+01);
  appendnavigationnumber(line, 0.0);
  EXPECT_EQ(line, "-5.091063163595E+01 0.000000000000E+00");
  std::string header;
  appendheaderline(header, "GARDEN", "MARKER NAME");
  EXPECT_EQ(header.size(), 60U + 11U + 1U);
  EXPECT_EQ(header.substr(60), "MARKER NAME\n");
}

} // namespace
} // namespace zenitrax
