// The navigation reader: every real navigation file of the samples, and
// records written here to show each kind of damage and what survives it.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/orbits/navigationreader.h"
#include "navigationfiles.h"

namespace zenitrax {
namespace {

using testsupport::readnavigationfile;
using testsupport::readnavigationtext;
using testsupport::rinexsample;

// The system's enum value is the index. Tests below index satellites the same way with plain
// numbers: 1 for GPS, 3 for Galileo.
std::uint64_t records(const Navigation &navigation, GnssSystem system) {
  return navigation.records[static_cast<std::size_t>(system)];
}

// One sample file with the records expected for each system. A zero counts as a check too: no
// record may land under a system the file does not hold.
struct SampleCase {
  const char *file;
  std::uint64_t gps, glonass, galileo, beidou, qzss;
};

TEST(NavigationReader, ReadsEveryRecordOfTheSamples) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  // The counts are the record lines of each file as grep counts them.
  const SampleCase cases[] = {
      {"cbw10010.21n.gz", 187, 0, 0, 0, 0},
      {"amel0010.21g", 0, 6, 0, 0, 0},
      {"dlf10010.21g", 0, 7, 0, 0, 0},
      {"AMEL00NLD_R_20210010000_01D_MN.rnx", 0, 2, 2, 2, 0},
      {"CBW100NLD_R_20210010000_01D_MN.rnx", 2, 0, 2, 2, 0},
      {"KMS300DNK_R_20221591000_01H_MN.rnx.gz", 30, 24, 108, 36, 1},
      {"GRAS00FRA_R_20242090000_01D_EN.rnx.gz", 0, 0, 2377, 0, 0},
      {"NYA100NOR_S_20241270000_01D_EN.rnx.gz", 0, 0, 720, 0, 0},
      {"NYA100NOR_S_20241270000_01D_GN.rnx.gz", 217, 0, 0, 0, 0},
  };
  for (const SampleCase &row : cases) {
    SCOPED_TRACE(row.file);
    // Reading adds to what a Navigation already holds, so each file gets a new one.
    Navigation navigation;
    ASSERT_TRUE(readnavigationfile(rinexsample(row.file), navigation));
    EXPECT_EQ(records(navigation, GnssSystem::gps), row.gps);
    EXPECT_EQ(records(navigation, GnssSystem::glonass), row.glonass);
    EXPECT_EQ(records(navigation, GnssSystem::galileo), row.galileo);
    EXPECT_EQ(records(navigation, GnssSystem::beidou), row.beidou);
    EXPECT_EQ(records(navigation, GnssSystem::qzss), row.qzss);
    EXPECT_EQ(navigation.damaged, 0U);
    // Whatever was held is in time order, for the nearest-in-time search.
    for (const auto &system : navigation.satellites)
      for (const SatelliteEphemerides &satellite : system) {
        // Starting at 1 compares each ephemeris with the one before it; a list of none or one
        // passes. Equal times are allowed.
        for (std::size_t i = 1; i < satellite.kepler.size(); ++i)
          EXPECT_LE(satellite.kepler[i - 1].toe, satellite.kepler[i].toe);
        for (std::size_t i = 1; i < satellite.glonass.size(); ++i)
          EXPECT_LE(satellite.glonass[i - 1].tb, satellite.glonass[i].tb);
      }
  }
}

TEST(NavigationReader, CountsTheVersion4RecordsItSkips) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  Navigation navigation;
  ASSERT_TRUE(readnavigationfile(rinexsample("KMS300DNK_R_20221591000_01H_MN.rnx.gz"), navigation));
  EXPECT_EQ(navigation.skippedcount("EPH SBAS"), 158U);
  EXPECT_EQ(navigation.skippedcount("ION"), 3U);
  EXPECT_EQ(navigation.skippedcount("STO"), 3U);
  // 158 + 3 + 3 = 164, so no other kind of record was skipped.
  EXPECT_EQ(navigation.skippedtotal(), 164U);
  // Galileo's two messages are told apart by the record, not the data sources.
  std::size_t fnav = 0;
  std::size_t inav = 0;
  for (const SatelliteEphemerides &satellite : navigation.satellites[static_cast<std::size_t>(GnssSystem::galileo)])
    for (const KeplerEphemeris &ephemeris : satellite.kepler) ++(ephemeris.fnav ? fnav : inav);
  // With no duplicate dropped, the held ephemerides can be compared with the 108 Galileo records
  // the test above expects of this same file.
  EXPECT_EQ(navigation.duplicates, 0U);
  EXPECT_EQ(inav + fnav, 108U);
  EXPECT_GT(fnav, 0U);
  EXPECT_GT(inav, 0U);
}

TEST(NavigationReader, GlonassChannelsBySlot) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  Navigation navigation;
  ASSERT_TRUE(readnavigationfile(rinexsample("amel0010.21g"), navigation));
  // Slot 6 has no channel in this file. It must read as kNoChannel and not as 0, because 0 is a
  // real GLONASS channel.
  const struct {
    int slot;
    int channel;
  } cases[] = {{1, 1}, {2, -4}, {7, 5}, {3, 5}, {4, 6}, {6, Navigation::kNoChannel}};
  for (const auto &row : cases) {
    SCOPED_TRACE(row.slot);
    EXPECT_EQ(navigation.glonasschannel[static_cast<std::size_t>(row.slot)], row.channel);
  }
}

// Records written here, with plausible values of our own.
std::string field(double value) {
  // Each finite value of ordinary size takes exactly 19 characters, the RINEX field width: 0.01
  // gives a blank and then 1.000000000000E-02. The damaged values put in by the tests keep this
  // width, so that the fields behind them stay in their columns.
  char text[32];
  std::snprintf(text, sizeof text, "%19.12E", value);
  return text;
}

// The 29 values of a Keplerian record in file order: clock, then seven lines.
std::vector<double> keplervalues(double toe) {
  // The tests change values by index: 8 is the eccentricity, 10 the root of the semi-major axis,
  // 11 toe, 20 Galileo's data sources, 21 the week and 24 the health. A value inserted here would
  // shift them all. Three values on the clock line, six full lines of four and two on the last
  // make 3 + 24 + 2 = 29.
  return {1e-4, 1e-12, 0.0,  42.0,  30.0,  4.5e-9, 1.2,  1.8e-6, 0.01, 9e-6, 5153.7, toe, 1e-7,       2.2, 2e-7,
          0.96, 200.0, -1.4, -8e-9, 5e-11, 1.0,    2213, 0.0,    2.0,  0.0,  -1e-8,  42,  toe - 7200, 4.0};
}

// "G01 2022 06 08 10 00 00" and four values a line after the first three.
std::string record3(const std::string &name, const std::string &epoch, const std::vector<double> &values) {
  std::string text = name + " " + epoch;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Breaks the line before the indexes 3, 7, 11 and so on. The name, a blank and the 19
    // characters of the epoch fill 23 columns, so three values fit on the first line and the
    // others are indented by four.
    if (i >= 3 && (i - 3) % 4 == 0) text += "\n    ";
    text += field(values[i]);
  }
  return text + "\n";
}

const std::string kEndOfHeader = "                                                            END OF HEADER\n";
// Version, file type and satellite system take 20 columns each, which puts the label at column 61,
// where RINEX expects it.
const std::string kHeader3 =
    "     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n"
    "                                                            END OF HEADER\n";
// Version 4 sets a line such as "> EPH G01 LNAV" before each record; under this header a bare
// record is not read.
const std::string kHeader4 =
    "     4.01           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n"
    "                                                            END OF HEADER\n";

// 2022-06-08 10:00 is Wednesday 10:00, 295200 s into the GPS week.
constexpr double kToe = 295200.0;

// " 1 22  6  8 10  0  0.0" and four values a line, exponents written with D.
std::string record2(int number, const std::string &epoch, const std::vector<double> &values) {
  char start[8];
  // Version 2 gives the number alone and leaves the system to the header: 7 becomes " 7 ". That is
  // one column less than in version 3, so the values start one column earlier and the following
  // lines are indented by three.
  std::snprintf(start, sizeof start, "%2d ", number);
  std::string text = start + epoch;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i >= 3 && (i - 3) % 4 == 0) text += "\n   ";
    std::string value = field(values[i]);
    // Values must be finite here: an infinite one prints as INF, which holds no E, and find would
    // then give no usable index.
    value[value.find('E')] = 'D';
    text += value;
  }
  return text + "\n";
}

// A GLONASS record: clock, then position, velocity, acceleration [km] and
// health, frequency channel, age, as the lines give them.
const std::vector<double> kGlonassValues{-7.3e-5, 0.0, 73800.0, -1488.8, -2.196, 3.7e-9,   0.0, 12928.8,
                                         -2.049,  0.0, -4.0,    21931.7, 1.0596, -9.3e-10, 0.0};

TEST(NavigationReader, EveryVersionsLayout) {
  const std::string epoch2 = "22  6  8 10  0  0.0";
  const std::string epoch3 = "2022 06 08 10 00 00";
  std::vector<double> glonass305 = kGlonassValues;
  // This makes 19 values, 3 + 4 * 4, and so a fifth line. The header used with it says 3.04, so
  // the reader has to accept the status line whatever minor version the file states.
  glonass305.insert(glonass305.end(), {0.0, 0.0, 3.0, 0.0}); // the status line of 3.05
  const struct {
    const char *name;
    std::string text;
    GnssSystem system;
    int number;
    std::uint64_t skipped;
  } cases[] = {
      {"version 2 GPS",
       "     2.11           N: GPS NAV DATA                         RINEX VERSION / TYPE\n" + kEndOfHeader +
           record2(7, epoch2, keplervalues(kToe)),
       GnssSystem::gps, 7, 0},
      {"version 2 Galileo",
       "     2.12           L: GALILEO NAV DATA                     RINEX VERSION / TYPE\n" + kEndOfHeader +
           record2(11, epoch2, keplervalues(kToe)),
       GnssSystem::galileo, 11, 0},
      {"version 2 GLONASS",
       "     2.11           G: GLONASS NAV DATA                     RINEX VERSION / TYPE\n" + kEndOfHeader +
           record2(3, "22  6  8 10 15  0.0", kGlonassValues),
       GnssSystem::glonass, 3, 0},
      {"version 2 geostationary (SBAS)",
       "     2.11           H: GEO NAV MSG DATA                     RINEX VERSION / TYPE\n" + kEndOfHeader +
           record2(20, epoch2, kGlonassValues),
       GnssSystem::sbas, 20, 1},
      {"version 3.05 GLONASS with its status line", kHeader3 + record3("R03", "2022 06 08 10 15 00", glonass305),
       GnssSystem::glonass, 3, 0},
      {"version 3 QZSS", kHeader3 + record3("J02", epoch3, keplervalues(kToe)), GnssSystem::qzss, 2, 0},
      {"version 3 SBAS", kHeader3 + record3("S23", epoch3, kGlonassValues), GnssSystem::sbas, 23, 1},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    Navigation navigation;
    readnavigationtext(row.text, navigation);
    EXPECT_EQ(navigation.damaged, 0U);
    EXPECT_EQ(navigation.skippedtotal(), row.skipped);
    // An SBAS record is read past and counted as skipped. The comparison with an all-zero array
    // shows that it was not counted as a record under some other system either.
    if (row.system == GnssSystem::sbas) {
      EXPECT_EQ(navigation.records, (std::array<std::uint64_t, 16>{}));
      continue;
    }
    EXPECT_EQ(records(navigation, row.system), 1U);
    const SatelliteEphemerides *held = navigation.find(row.system, row.number);
    ASSERT_NE(held, nullptr);
    if (row.system == GnssSystem::glonass) {
      ASSERT_EQ(held->glonass.size(), 1U);
      // Stamped in UTC: GPS time is 18 leap seconds ahead in 2022.
      EXPECT_DOUBLE_EQ(held->glonass[0].tb, 2213 * 604800.0 + kToe + 900.0 + 18.0);
      // The file gives kilometres and the ephemeris holds metres: -1488.8 becomes -1488800.
      EXPECT_DOUBLE_EQ(held->glonass[0].position[0], -1488800.0);
      EXPECT_EQ(navigation.glonasschannel[static_cast<std::size_t>(row.number)], -4);
    } else {
      ASSERT_EQ(held->kepler.size(), 1U);
      // Week and seconds of week are joined into one GPS time: 2213 * 604800 + 295200 =
      // 1338717600.
      EXPECT_DOUBLE_EQ(held->kepler[0].toe, 2213 * 604800.0 + kToe);
      EXPECT_DOUBLE_EQ(held->kepler[0].sqrta, 5153.7);
    }
  }
}

TEST(NavigationReader, FilesJoinedEndToEnd) {
  // A version 2 GLONASS file after a version 4 one: each read in its own layout.
  const std::string text = kHeader4 + "> EPH G01 LNAV\n" + record3("G01", "2022 06 08 10 00 00", keplervalues(kToe)) +
                           "     2.11           G: GLONASS NAV DATA                     RINEX VERSION / TYPE\n" +
                           kEndOfHeader + record2(3, "22  6  8 10 15  0.0", kGlonassValues);
  Navigation navigation;
  // The second header arrives in the middle of the data. The reader has to finish G01 there and
  // then take both the version and the system from the new header, or the GLONASS record would be
  // read in the wrong columns.
  readnavigationtext(text, navigation);
  EXPECT_EQ(records(navigation, GnssSystem::gps), 1U);
  EXPECT_EQ(records(navigation, GnssSystem::glonass), 1U);
  EXPECT_EQ(navigation.damaged, 0U);
}

// In each row kept and damaged add up to 3: a record that is lost must also be counted.
struct DamageCase {
  const char *name;
  std::string middle; // the record between two sound ones
  std::uint64_t kept; // of the three
  std::uint64_t damaged;
};

// Replaces the first match only, so the row with D exponents has one D, in the clock bias, among
// its E's. Without a match the text comes back unchanged, and a row that expects damage would then
// fail.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(NavigationReader, DamagedRecordsAreCountedAndTheOthersKept) {
  const std::string epoch = "2022 06 08 10 00 00";
  const std::string sound = record3("G07", epoch, keplervalues(kToe));
  std::vector<double> noradius = keplervalues(kToe);
  // Zero is a well-formed number, so this record passes the parsing of its fields and must be
  // refused for its meaning.
  noradius[10] = 0.0;
  std::vector<double> short7 = keplervalues(kToe);
  // 25 values end at index 24, the health. What follows it can be missing without making the
  // record useless.
  short7.resize(25); // ends after the health
  std::vector<double> short5 = keplervalues(kToe);
  // 19 values end at index 18, before the week and the health, so the record cannot be used.
  short5.resize(19);
  // Drops the text from the last line break on, which takes away the last line with the indexes 27
  // and 28; 27 values remain.
  const std::string cut = sound.substr(0, sound.rfind("\n    ")) + "\n";
  const DamageCase cases[] = {
      {"sound", sound, 3, 0},
      {"a value that is no number", replaced(sound, field(0.01), " 1.00000000000xE-02"), 2, 1},
      {"a value that is infinite", replaced(sound, field(0.01), "                inf"), 2, 1},
      {"the month 13", replaced(sound, "2022 06 08", "2022 13 08"), 2, 1},
      {"no satellite number", replaced(sound, "G07", "G  "), 2, 1},
      {"a system no letter names", replaced(sound, "G07", "X07"), 2, 1},
      {"an orbit of no size", record3("G07", epoch, noradius), 2, 1},
      {"the lines after the health missing", record3("G07", epoch, short7), 3, 0},
      {"the health line missing", record3("G07", epoch, short5), 2, 1},
      {"the transmission line cut off", cut, 3, 0},
      {"exponents written with D", replaced(sound, "E-", "D-"), 3, 0},
  };
  for (const DamageCase &row : cases) {
    SCOPED_TRACE(row.name);
    const std::string text =
        kHeader3 + record3("G01", epoch, keplervalues(kToe)) + row.middle + record3("G02", epoch, keplervalues(kToe));
    // Cut into pieces of 7 bytes: a record's end is found however lines arrive.
    Navigation navigation;
    readnavigationtext(text, navigation, 7);
    EXPECT_EQ(records(navigation, GnssSystem::gps), row.kept);
    EXPECT_EQ(navigation.damaged, row.damaged);
    // G01 and G02 stand on either side of the middle record. Each must be held in every row, so
    // damage may neither undo the record before it nor swallow the start of the next one.
    EXPECT_EQ(navigation.satellites[1][1].kepler.size(), 1U);
    EXPECT_EQ(navigation.satellites[1][2].kepler.size(), 1U);
  }
}

TEST(NavigationReader, Version4RecordsOfOtherKindsAreSkipped) {
  const std::string epoch = "2022 06 08 10 00 00";
  const std::string text = kHeader4 + "> EPH G01 LNAV\n" + record3("G01", epoch, keplervalues(kToe)) +
                           "> EPH G01 CNAV\n" + record3("G01", epoch, keplervalues(kToe)) + "    " + field(1.0) +
                           "\n> STO G01 LNAV\n    2022 06 08 10 00 00 GPUT\n" + field(1.0) + "\n" +
                           "> EPH G03 LNAV\n" + // a record header whose record never came
                           "> EOP G01 LNAV\n" + record3("G02", epoch, {1.0, 2.0, 3.0}) + "> EPH E11 FNAV\n" +
                           record3("E11", epoch, keplervalues(kToe));
  Navigation navigation;
  readnavigationtext(text, navigation);
  // Only the LNAV record of G01 counts. The CNAV one begins with the same lines, and the lines
  // under EOP look like a record of G02, yet both belong to kinds that are passed over up to the
  // next ">" line.
  EXPECT_EQ(records(navigation, GnssSystem::gps), 1U);
  EXPECT_EQ(records(navigation, GnssSystem::galileo), 1U);
  // A skipped EPH is counted with its message name, because other messages of that kind are read;
  // STO and EOP are counted by the kind alone.
  EXPECT_EQ(navigation.skippedcount("EPH CNAV"), 1U);
  EXPECT_EQ(navigation.skippedcount("STO"), 1U);
  EXPECT_EQ(navigation.skippedcount("EOP"), 1U);
  // This is G03: its header line is followed at once by the next one.
  EXPECT_EQ(navigation.damaged, 1U);
  ASSERT_EQ(navigation.satellites[3][11].kepler.size(), 1U);
  // The data sources at index 20 hold 1, the mark of an I/NAV message, so the flag must come from
  // the word FNAV in the header line.
  EXPECT_TRUE(navigation.satellites[3][11].kepler[0].fnav);
  // The week is the one nearest the epoch; the times are whole GPS times.
  EXPECT_DOUBLE_EQ(navigation.satellites[1][1].kepler[0].toe, 2213 * 604800.0 + kToe);
}

TEST(NavigationReader, HealthAsEachSystemDefinesIt) {
  const std::string epoch = "2022 06 08 10 00 00";
  // Galileo's health word has three bits for each signal: 0 to 2 for E1-B, 3 to 5 for E5a, 6 to 8
  // for E5b. I/NAV (517 = 512 + 4 + 1) is judged by E1-B and E5b, F/NAV (258 = 256 + 2) by E5a
  // alone. So 0x38, bits 3 to 5, leaves I/NAV healthy, while 0x10, bit 4, makes F/NAV unhealthy.
  const struct {
    const char *name;
    std::string letter;
    double sources; // Galileo's data sources
    double health;
    bool healthy;
  } cases[] = {
      {"GPS healthy", "G", 0, 0, true},
      {"GPS unhealthy", "G", 0, 1, false},
      {"BeiDou SatH1 set", "C", 0, 1, false},
      {"Galileo I/NAV, E5a flagged only", "E", 517, 0x38, true},
      {"Galileo I/NAV, E1-B out of service", "E", 517, 0x02, false},
      {"Galileo I/NAV, E5b data not valid", "E", 517, 0x40, false},
      {"Galileo F/NAV, E1-B flagged only", "E", 258, 0x07, true},
      {"Galileo F/NAV, E5a flagged", "E", 258, 0x10, false},
      {"a health no word holds", "G", 0, -1, false},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<double> values = keplervalues(kToe);
    values[20] = row.sources;
    values[24] = row.health;
    Navigation navigation;
    readnavigationtext(kHeader3 + record3(row.letter + "05", epoch, values), navigation);
    const GnssSystem system = row.letter == "G"   ? GnssSystem::gps
                              : row.letter == "C" ? GnssSystem::beidou
                                                  : GnssSystem::galileo;
    const SatelliteEphemerides *held = navigation.find(system, 5);
    // An unhealthy ephemeris is still held, with its flag false. Even a health of -1 does not make
    // the record a damaged one.
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->kepler.size(), 1U);
    EXPECT_EQ(held->kepler[0].healthy, row.healthy);
  }
}

TEST(NavigationReader, WhatIsNoNavigationFile) {
  const struct {
    const char *name;
    std::string first;
    bool navigation;
    std::uint64_t read; // of a version 3 record after it
  } cases[] = {
      {"version 2 GPS", "     2.11           N: GPS NAV DATA                         RINEX VERSION / TYPE\n", true, 0},
      {"version 2 GLONASS", "     2.11           G: GLONASS NAV DATA                     RINEX VERSION / TYPE", true,
       0},
      {"version 3 mixed", "     3.04           NAVIGATION DATA     MIXED               RINEX VERSION / TYPE\r\n", true,
       1},
      {"version 4", "     4.00           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n", true, 0},
      {"observations", "     3.04           OBSERVATION DATA    M: MIXED            RINEX VERSION / TYPE\n", false, 0},
      {"no version", "                    N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n", false, 0},
      {"a label elsewhere", "     3.04           N: GNSS NAV DATA    M: MIXED      RINEX VERSION / TYPE\n", false, 0},
      {"NMEA", "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n", false, 0},
      {"nothing", "", false, 0},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    // One row has no line end and another ends in CR LF, so the answer must not depend on how the
    // line ends.
    EXPECT_EQ(looksnavigation(row.first), row.navigation);
    // No record comes from a file whose header is not navigation's, nor from
    // one in another version's layout.
    Navigation navigation;
    // Rows that bring their own line end get a blank line in the header here, which the reader
    // must pass over. The record itself is the same in each row, so only the header decides
    // whether it is read.
    readnavigationtext(row.first + "\n" +
                           "                                                            END OF HEADER\n" +
                           record3("G01", "2022 06 08 10 00 00", keplervalues(kToe)),
                       navigation);
    EXPECT_EQ(records(navigation, GnssSystem::gps), row.read);
  }
}

} // namespace
} // namespace zenitrax
