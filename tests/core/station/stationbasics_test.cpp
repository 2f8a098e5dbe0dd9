// The small facts every station-file stage leans on: times, the networks'
// file names, and how observation codes meet the survey's signals.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/station/gnsstime.h"
#include "core/station/signalcodes.h"
#include "core/station/stationfilenames.h"

namespace zenitrax {
namespace {

TEST(GnssTime, CalendarRoundTripsAndLeapSecondsStepWhereTheyShould) {
  struct Case {
    CalendarTime time;
    double seconds;
  };
  // The last row crosses a leap day: 1155 days after the 2021 row less 30 s, so 1293494400 +
  // 99792000 - 30 = 1393286370.
  const Case cases[] = {
      {{1980, 1, 6, 0, 0, 0.0}, 0.0},
      {{2021, 1, 1, 0, 0, 0.0}, 1293494400.0},
      {{2024, 2, 29, 23, 59, 30.0}, 1393286370.0},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(secondssincegpsepoch(c.time), c.seconds);
    const CalendarTime back = calendarfromseconds(c.seconds);
    EXPECT_EQ(back.year, c.time.year);
    EXPECT_EQ(back.month, c.time.month);
    EXPECT_EQ(back.day, c.time.day);
    EXPECT_EQ(back.hour, c.time.hour);
    EXPECT_EQ(back.minute, c.time.minute);
    // Near 1.3e9 s a double moves in steps of about 2.4e-7 s, so the seconds field gets a small
    // tolerance while the other fields must match exactly.
    EXPECT_NEAR(back.second, c.time.second, 1e-6);
  }
  // 2017-01-01 00:00:00 UTC is the first second with 18 leap seconds.
  const double step = secondssincegpsepoch({2017, 1, 1, 0, 0, 0.0});
  // leapseconds takes GPS time, which already runs ahead of UTC. The new count therefore starts at
  // step + 18, not at step, and one second earlier the count is still 17.
  EXPECT_EQ(leapseconds(step + 17.0), 17);
  EXPECT_EQ(leapseconds(step + 18.0), 18);
  EXPECT_DOUBLE_EQ(gpsfromutc(step), step + 18.0);
  // The way back has to look up the leap seconds from the GPS side; an hour past the step both
  // directions must use 18.
  EXPECT_DOUBLE_EQ(utcfromgps(gpsfromutc(step + 3600.0)), step + 3600.0);
  EXPECT_EQ(leapseconds(0.0), 0);
}

TEST(StationFileNames, LongAndShortNamesGiveStationDayAndKind) {
  struct Case {
    const char *name;
    bool known;
    const char *station;
    int year;
    int day;
    bool navigation;
  };
  // Long names carry a four-digit year and the day, so 2021355 gives 2021 and 355. Short names
  // hold four characters of station, three digits of day and one more character before the dot,
  // then a two-digit year: cbw10010.21n is cbw1, day 1, 2021. Year 21 reads as 2021 and 99 as
  // 1999.
  const Case cases[] = {
      {"ACOR00ESP_R_20213550000_01D_30S_MO.crx", true, "ACOR00ESP", 2021, 355, false},
      {"AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz", true, "AJAC00FRA", 2024, 209, false},
      {"GRAS00FRA_R_20242090000_01D_EN.rnx.gz", true, "GRAS00FRA", 2024, 209, true},
      {"KMS300DNK_R_20221591000_01H_MN.rnx.gz", true, "KMS300DNK", 2022, 159, true},
      {"pdel0010.21o", true, "pdel", 2021, 1, false},
      {"pdel0010.21d", true, "pdel", 2021, 1, false},
      {"cbw10010.21n.gz", true, "cbw1", 2021, 1, true},
      {"amel0010.21g", true, "amel", 2021, 1, true},
      {"site9990.99o", true, "site", 1999, 999, false}, // refused below: day 999
      {"notes.txt", false, "", 0, 0, false},
      {"ACOR00ESP_R_2021355", false, "", 0, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = readstationfilename(c.name);
    // The day 999 row is settled here, before its known flag is looked at, because a day past 366
    // must make the whole name unreadable.
    if (c.day > 366) {
      EXPECT_FALSE(read);
      continue;
    }
    ASSERT_EQ(read.has_value(), c.known);
    if (!read) continue;
    EXPECT_EQ(read->station, c.station);
    EXPECT_EQ(read->year, c.year);
    EXPECT_EQ(read->dayofyear, c.day);
    EXPECT_EQ(read->navigation, c.navigation);
  }
}

// The observation file is the first argument and the navigation file the second; swapping them is
// refused. Long and short names may be mixed, because what is compared is the day they stand for:
// 0010.21 and 20210010000 are both day 1 of 2021. Another station's navigation is accepted too,
// and the rank then tells them apart: 0 for the own station, 1 for another.
TEST(StationFileNames, NavigationBelongsByDayAndTheOwnStationRanksFirst) {
  EXPECT_TRUE(navigationfor("pdel0010.21o", "cbw10010.21n.gz"));
  EXPECT_TRUE(navigationfor("pdel0010.21o", "AMEL00NLD_R_20210010000_01D_MN.rnx"));
  EXPECT_FALSE(navigationfor("pdel0010.21o", "pdel0020.21n"));    // another day
  EXPECT_FALSE(navigationfor("pdel0010.21o", "delf0010.21o"));    // observations
  EXPECT_FALSE(navigationfor("cbw10010.21n.gz", "amel0010.21g")); // not an observation file
  EXPECT_TRUE(navigationfor("KMS300DNK_R_20221591000_01H_30S_MO.crx", "KMS300DNK_R_20221591000_01H_MN.rnx.gz"));
  EXPECT_EQ(navigationrank("NYA100NOR_S_20241270000_01D_30S_MO.crx.gz", "NYA100NOR_S_20241270000_01D_GN.rnx.gz"), 0);
  EXPECT_EQ(navigationrank("AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz", "GRAS00FRA_R_20242090000_01D_EN.rnx.gz"), 1);
  // A short name has just four letters of station, so amel has to match the start of AMEL00NLD,
  // whatever the case.
  EXPECT_EQ(navigationrank("amel0010.21o", "AMEL00NLD_R_20210010000_01D_MN.rnx"), 0);
}

TEST(StationFileNames, PlainNamesOfCompressedFiles) {
  struct Case {
    const char *name;
    const char *plain; // "" for none
  };
  // A trailing .gz is dropped, then crx turns into rnx and the short d into o, keeping its case. A
  // name may need one step or both: .crx.gz becomes .rnx, while .21n.gz just loses its .gz.
  const Case cases[] = {
      {"ACOR00ESP_R_20213550000_01D_30S_MO.crx", "ACOR00ESP_R_20213550000_01D_30S_MO.rnx"},
      {"AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz", "AJAC00FRA_R_20242090000_01D_30S_MO.rnx"},
      {"GRAS00FRA_R_20242090000_01D_EN.rnx.gz", "GRAS00FRA_R_20242090000_01D_EN.rnx"},
      {"pdel0010.21d", "pdel0010.21o"},
      {"PDEL0010.21D", "PDEL0010.21O"},
      {"cbw10010.21n.gz", "cbw10010.21n"},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", ""}, // already plain
      {"notes.txt", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = plainname(c.name);
    // A missing result reads as the empty string here, so the same column covers names that have
    // no plain form.
    EXPECT_EQ(plain.value_or(""), c.plain);
  }
}

TEST(SignalCodes, ObservationCodesNameTheSignalsNmeaNames) {
  struct Case {
    GnssSystem system;
    const char *code;
    int signal;
  };
  // Signal numbers have meaning only together with the system: S1C is 1 for GPS but 7 for Galileo.
  // Within GPS, S2W gives 4 while S2L and S2X share 6. A 0 means that there is no signal number
  // for the code, as for GLONASS S3Q.
  const Case cases[] = {
      {GnssSystem::gps, "S1C", 1},     {GnssSystem::gps, "S2W", 4},     {GnssSystem::gps, "S2L", 6},
      {GnssSystem::gps, "S2X", 6},     {GnssSystem::gps, "S5Q", 8},     {GnssSystem::glonass, "S1C", 1},
      {GnssSystem::glonass, "S2C", 3}, {GnssSystem::glonass, "S3Q", 0}, {GnssSystem::galileo, "S1C", 7},
      {GnssSystem::galileo, "S5Q", 1}, {GnssSystem::galileo, "S7Q", 2}, {GnssSystem::galileo, "S6C", 5},
      {GnssSystem::beidou, "S2I", 1},  {GnssSystem::beidou, "S7I", 11}, {GnssSystem::beidou, "S6I", 8},
      {GnssSystem::beidou, "S1P", 3},  {GnssSystem::beidou, "S5P", 5},  {GnssSystem::qzss, "S1C", 1},
      {GnssSystem::qzss, "S5Q", 8},    {GnssSystem::navic, "S5A", 1},   {GnssSystem::sbas, "S1C", 1},
      {GnssSystem::sbas, "S5I", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // Takes the three characters of the code and leaves out the terminating zero.
    const ObservationCode code{{c.code[0], c.code[1], c.code[2]}};
    EXPECT_EQ(nmeasignal(c.system, code), c.signal);
  }
}

TEST(SignalCodes, SatellitesAreNumberedAsTheirTalkersNumberThem) {
  struct Case {
    GnssSystem system;
    int rinex;
    const char *talker; // "" for none
    int number;
  };
  // Some systems are shifted: GLONASS 24 becomes 64 + 24 = 88. SBAS 20 stands for 120 and becomes
  // 120 - 87 = 33, while SBAS 58 becomes 100 + 58 = 158. Number 0 marks a satellite that can't be
  // named, such as GPS 0 or GLONASS 40.
  const Case cases[] = {
      {GnssSystem::gps, 5, "GP", 5},      {GnssSystem::glonass, 24, "GL", 88}, {GnssSystem::galileo, 36, "GA", 36},
      {GnssSystem::beidou, 61, "GB", 61}, {GnssSystem::qzss, 3, "GQ", 3},      {GnssSystem::sbas, 20, "GP", 33},
      {GnssSystem::sbas, 58, "GP", 158},  {GnssSystem::sbas, 10, "", 0},       {GnssSystem::gps, 0, "", 0},
      {GnssSystem::glonass, 40, "", 0},
  };
  for (const Case &c : cases) {
    const NmeaSatellite nmea = nmeasatellite(c.system, c.rinex);
    EXPECT_EQ(nmea.number, c.number) << c.rinex;
    // The talker is compared just for satellites that have a number. The length of 2 is given, so
    // the talker needs no terminating zero.
    if (c.number != 0) {
      EXPECT_EQ(std::string(nmea.talker.data(), 2), c.talker);
    }
  }
}

// From flag 2 up the values checked follow 6 * flag + 3, the middle of a range 6 wide: flag 5
// covers 30 to 36 and gives 33. Flag 1 covers 0 to 12, hence 6 and not 9. Flag 0 and the
// out-of-range 10 both give 0.
TEST(SignalCodes, StrengthFlagsStandForTheMiddleOfTheirRange) {
  EXPECT_EQ(strengthfromflag(0), 0.0);
  EXPECT_EQ(strengthfromflag(1), 6.0);
  EXPECT_EQ(strengthfromflag(2), 15.0);
  EXPECT_EQ(strengthfromflag(5), 33.0);
  EXPECT_EQ(strengthfromflag(8), 51.0);
  EXPECT_EQ(strengthfromflag(9), 57.0);
  EXPECT_EQ(strengthfromflag(10), 0.0);
}

} // namespace
} // namespace zenitrax
