#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "core/nmea/gsv.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

class Gsv : public ::testing::Test {
protected:
  int parse(const std::string &body) { return parsegsv(*sky, sentence(body)); }
  int count(int e, int a) const { return sky->coveragearray[cellindex(e, a)]; }
  int sum(int e, int a) const { return sky->SNRarray[cellindex(e, a)]; }
  void expectentry(int entry, int prn, int elevation, int azimuth, int snr) const {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const SatEntry &sat = sky->sat(entry);
    EXPECT_EQ(sat.prn, prn);
    EXPECT_EQ(sat.elevation, elevation);
    EXPECT_EQ(sat.azimuth, azimuth);
    EXPECT_EQ(sat.snr, snr);
  }
  bool gridsempty() const {
    for (int cell = 0; cell < kCellCount; ++cell)
      if (sky->coveragearray[cell] != 0 || sky->SNRarray[cell] != 0) return false;
    return true;
  }
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
};

TEST_F(Gsv, CycleFillsTheTableInMessageOrder) {
  EXPECT_EQ(parse("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"), 4);
  EXPECT_EQ(sky->satsinview, 11);
  EXPECT_EQ(sky->msgsatcount[1], 4);
  expectentry(1, 3, 3, 111, 0);
  expectentry(4, 13, 6, 292, 0);
  parse("GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00");
  parse("GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00");
  expectentry(9, 22, 42, 67, 42);
  expectentry(11, 27, 5, 244, 0);
  EXPECT_EQ(sky->msgsatcount[3], 3);
  EXPECT_EQ(count(42, 67), 1);
  EXPECT_EQ(sum(42, 67), 42 - 15 + 1);
}

TEST_F(Gsv, SecondMessageFirstLandsAfterFourStartUpEntries) {
  parse("GPGSV,3,2,11,14,25,170,30,16,57,208,39,18,67,296,40,19,40,246,41");
  expectentry(5, 14, 25, 170, 30);
  expectentry(8, 19, 40, 246, 41);
  expectentry(1, 0, 0, 0, 0);
}

TEST_F(Gsv, UntrackedSatellitesCountButAddNothing) {
  parse("GPGSV,1,1,02,07,40,083,,08,20,100,00");
  expectentry(1, 7, 40, 83, 0);
  expectentry(2, 8, 20, 100, 0);
  EXPECT_EQ(count(40, 83), 1);
  EXPECT_EQ(sum(40, 83), 0);
  EXPECT_EQ(count(20, 100), 1);
  EXPECT_EQ(sum(20, 100), 0);
  EXPECT_EQ(sky->lowestSNR, 15);
  EXPECT_EQ(sky->highestSNR, 50);
  EXPECT_EQ(sky->msgsatcount[1], 2);
}

TEST_F(Gsv, BoundsMoveAndTheShiftUsesTheNewLowest) {
  parse("GPGSV,1,1,02,07,40,083,12,08,20,100,55");
  EXPECT_EQ(sky->lowestSNR, 12);
  EXPECT_EQ(sky->highestSNR, 55);
  EXPECT_EQ(sum(40, 83), 1);
  EXPECT_EQ(sum(20, 100), 55 - 12 + 1);
}

TEST_F(Gsv, OutOfRangeAndForeignPrnsAreListedButNotAccumulated) {
  parse("GPGSV,2,1,06,01,91,010,40,02,-1,010,40,03,10,360,40,00,10,010,40");
  EXPECT_TRUE(sky->positionoutofrange);
  parse("GPGSV,2,2,06,33,10,010,40,65,10,010,40");
  expectentry(1, 1, 91, 10, 40);
  expectentry(2, 2, -1, 10, 40);
  expectentry(3, 3, 10, 360, 40);
  expectentry(4, 0, 10, 10, 40);
  expectentry(5, 33, 10, 10, 40);
  expectentry(6, 65, 10, 10, 40);
  EXPECT_TRUE(gridsempty());
  EXPECT_EQ(sky->maxcoverage, 0);
  parse("GLGSV,1,1,01,05,10,010,40");
  EXPECT_TRUE(sky->positionoutofrange); // stays for good
  EXPECT_EQ(count(10, 10), 1);          // any talker reaches the grids
}

TEST_F(Gsv, MaxcoverageFollowsTheHighestCell) {
  sky->maxcoverage = 2;
  sky->coveragearray[cellindex(40, 83)] = 2;
  parse("GPGSV,1,1,01,07,40,083,30");
  EXPECT_EQ(sky->maxcoverage, 3);
}

TEST_F(Gsv, SentencesThatChangeNothing) {
  sky->msgsatcount[1] = 3;
  sky->satsinview = 6;
  const char *bodies[] = {
      "GPGSV,1,1,,07,40,083,30",   // empty satellites-in-view field
      "GPGSV,1,x,03,07,40,083,30", // message number is not a digit
      "GPGSV,1,1,0x,07,40,083,30", // satellites in view does not convert
      "GPGSV,1,1",                 // too short for a count
      "GPGSV,1,1,*",               // empty count before the star
  };
  for (const char *body : bodies) {
    SCOPED_TRACE(body);
    parse(body);
    EXPECT_EQ(sky->satsinview, 6);
    EXPECT_EQ(sky->msgsatcount[1], 3);
    EXPECT_TRUE(gridsempty());
    expectentry(1, 0, 0, 0, 0);
  }
}

TEST_F(Gsv, NoSatelliteInViewClearsTheMessageBlockCount) {
  sky->satsinview = 9;
  parse("GPGSV,1,1,00");
  EXPECT_EQ(sky->satsinview, 0);
  EXPECT_EQ(sky->msgsatcount[1], 0);
  EXPECT_EQ(parsegsv(*sky, "$GPGSV,1,1,00*79\r\n"), 0);
  parse("GAGSV,1,1,0,7"); // NMEA 4.10 form with a signal identifier
  EXPECT_EQ(sky->satsinview, 0);
  EXPECT_EQ(sky->msgsatcount[1], 0);
}

TEST_F(Gsv, FieldThatDoesNotConvertEndsTheSentenceKeepingEarlierBlocks) {
  sky->msgsatcount[2] = 1;
  parse("GPGSV,2,2,07,07,40,083,30,08,4x,100,30,09,20,100,30");
  EXPECT_EQ(sky->satsinview, 7);
  expectentry(5, 7, 40, 83, 30);
  expectentry(6, 0, 0, 0, 0);
  EXPECT_EQ(count(40, 83), 1);
  EXPECT_EQ(count(20, 100), 0);
  EXPECT_EQ(sky->msgsatcount[2], 1);
}

TEST_F(Gsv, SignalIdentifierEndsTheScanNormally) {
  parse("GPGSV,3,3,10,25,12,300,30,26,50,020,,1");
  expectentry(9, 25, 12, 300, 30);
  expectentry(10, 26, 50, 20, 0);
  EXPECT_EQ(sky->msgsatcount[3], 2);
  EXPECT_EQ(count(50, 20), 1);
}

TEST_F(Gsv, LastBlockSnrRunsUpToTheStar) {
  struct Row {
    const char *name;
    const char *body;
    int snr;
  };
  const Row rows[] = {
      {"two digits", "GPGSV,1,1,01,07,40,083,46", 46}, {"zero", "GPGSV,1,1,01,07,40,083,00", 0},
      {"empty", "GPGSV,1,1,01,07,40,083,", 0},         {"three digits", "GPGSV,1,1,01,07,40,083,100", 100},
      {"decimal", "GPGSV,1,1,01,07,40,083,46.8", 46},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    sky = std::make_unique<SkyState>();
    sky->msgsatcount[1] = 9;
    EXPECT_EQ(parse(row.body), 1);
    expectentry(1, 7, 40, 83, row.snr);
    EXPECT_EQ(sky->msgsatcount[1], 1);
    EXPECT_EQ(count(40, 83), 1);
  }
}

TEST_F(Gsv, DecimalFieldsConvertToTheirWholePart) {
  parse("GPGSV,1,1,02.0,07.9,40.5,083.2,46.0,08,20,100,33.3");
  EXPECT_EQ(sky->satsinview, 2);
  expectentry(1, 7, 40, 83, 46);
  expectentry(2, 8, 20, 100, 33);
}

TEST_F(Gsv, EmptyPrnBlocksArePadding) {
  parse("GPGSV,1,1,02,07,40,083,46,,,,,08,20,100,30");
  EXPECT_EQ(sky->msgsatcount[1], 2);
  expectentry(1, 7, 40, 83, 46);
  expectentry(2, 8, 20, 100, 30);
  parse("GPGSV,1,1,01,07,40,083,46,,,,");
  EXPECT_EQ(sky->msgsatcount[1], 1);
  // Padding fields are not converted, even when they would not convert.
  parse("GPGSV,1,1,01,07,40,083,46,,zz,yy,xx,09,10,010,20");
  EXPECT_EQ(sky->msgsatcount[1], 2);
  expectentry(2, 9, 10, 10, 20);
}

TEST_F(Gsv, UnknownPositionIsListedButNotAccumulated) {
  parse("GPGSV,1,1,03,07,,083,46,08,,,,09,20,100,30");
  EXPECT_EQ(sky->msgsatcount[1], 3);
  EXPECT_FALSE(sky->sat(1).positionknown);
  EXPECT_EQ(sky->sat(1).prn, 7);
  EXPECT_EQ(sky->sat(1).azimuth, 83);
  EXPECT_EQ(sky->sat(1).snr, 46);
  EXPECT_FALSE(sky->sat(2).positionknown);
  EXPECT_TRUE(sky->sat(3).positionknown);
  EXPECT_EQ(count(20, 100), 1);
  EXPECT_EQ(sky->highestSNR, 50);
  EXPECT_FALSE(sky->positionoutofrange);
  int total = 0;
  for (int cell = 0; cell < kCellCount; ++cell) total += sky->coveragearray[cell];
  EXPECT_EQ(total, 1);
  // The other field and the SNR must still convert.
  sky->msgsatcount[1] = 5;
  parse("GPGSV,1,1,01,07,,08x,46");
  EXPECT_EQ(sky->msgsatcount[1], 5);
}

TEST_F(Gsv, BlockCutShortEndsTheSentence) {
  for (const char *body :
       {"GPGSV,1,1,02,07,40,083,46,08,20", "GPGSV,1,1,02,07,40,083,46,08,", "GPGSV,1,1,02,07,40,083,46,,,"}) {
    SCOPED_TRACE(body);
    sky = std::make_unique<SkyState>();
    parse(body);
    expectentry(1, 7, 40, 83, 46);
    EXPECT_EQ(count(40, 83), 1);
    EXPECT_EQ(sky->msgsatcount[1], 4);
  }
}

TEST_F(Gsv, MessagesBeyondThreeAndEntriesBeyondFifteen) {
  sky->msgsatcount = {0, 4, 4, 3};
  parse("GPGSV,5,4,19,30,10,010,31,31,11,011,32,32,12,012,33,01,13,013,34");
  expectentry(12, 30, 10, 10, 31);
  expectentry(15, 1, 13, 13, 34);
  EXPECT_EQ(sky->msgsatcount[3], 3);
  parse("GPGSV,5,5,19,02,14,014,35,03,15,015,36");
  EXPECT_EQ(count(14, 14), 1); // base 15 + 4: not stored, still accumulated
  EXPECT_EQ(count(15, 15), 1);
  expectentry(15, 1, 13, 13, 34);
  parse("GPGSV,1,0,01,04,16,016,37"); // message 0 starts at entry 1
  expectentry(1, 4, 16, 16, 37);
  EXPECT_EQ(sky->msgsatcount[1], 4);
}

TEST_F(Gsv, TrailingNoiseAfterTheChecksumIsIgnored) {
  const std::string text = sentence("GPGSV,1,1,01,07,40,083,46") + "\r\n,,12,34,";
  parsegsv(*sky, text);
  expectentry(1, 7, 40, 83, 46);
  EXPECT_EQ(sky->msgsatcount[1], 1);
}

TEST_F(Gsv, HugeValuesWrapInsteadOfOverflowing) {
  sky->lowestSNR = -5; // only a damaged resume file gives this
  sky->SNRarray[cellindex(1, 1)] = 2147483000;
  parse("GPGSV,1,1,01,07,01,001,2147483647");
  EXPECT_EQ(sky->highestSNR, 2147483647);
  EXPECT_EQ(count(1, 1), 1);

  // The lowest 32-bit bound, which has no negation: the shift still wraps.
  sky->lowestSNR = std::numeric_limits<std::int32_t>::min();
  sky->SNRarray[cellindex(2, 2)] = 0;
  parse("GPGSV,1,1,01,07,02,002,40");
  EXPECT_EQ(sky->SNRarray[cellindex(2, 2)], std::numeric_limits<std::int32_t>::min() + 41);
}

} // namespace
} // namespace zenitrax
