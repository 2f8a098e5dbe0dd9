#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/nmea/checksum.h"
#include "core/nmea/dispatch.h"
#include "core/nmea/nmealog.h"
#include "core/nmea/scan.h"
#include "support/files.h"
#include "support/recordinglog.h"
#include "support/sentencetext.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

using testsupport::RecordingLog;
using testsupport::sentence;

TEST(HexToByte, WrapsInEightBitsAndRejectsNothing) {
  struct Row {
    char digit;
    int value;
  };
  const Row rows[] = {{'0', 0},  {'9', 9},  {'A', 10},  {'F', 15},  {'G', 16},
                      {'a', 42}, {'f', 47}, {' ', 240}, {'*', 250}, {'\0', 208}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.digit);
    EXPECT_EQ(hextobyte(row.digit), row.value);
  }
}

TEST(Checksum, FollowsTheDigitRuleNotAHexParser) {
  const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A";
  const std::string gll3a = "$GPGLL,4916.43,N,12311.12,W,225449,A";
  struct Row {
    const char *name;
    std::string text;
    bool passes;
  };
  const std::vector<Row> rows = {
      {"upper-case digits", gll + "*31\r\n", true},
      {"wrong digits", gll + "*30\r\n", false},
      {"3A", gll3a + "*3A\r\n", true},
      {"3a: the OR keeps bit 2 of the first digit", gll3a + "*3a\r\n", true},
      {"lower-case first digit never passes", "$" + std::string("\xA3") + "*a3", false},
      {"1G where 0x10 is due", std::string("$\x10*1G"), true},
      {"no star", "$GPGLL,1,2\r\n", false},
      {"ends with star", "$GPGLL*", false},
      {"one digit after star", "$GPGLL*3", false},
      {"first star counts", "$AB*03*00", true},
      {"nothing between $ and star", "$*00", true},
      {"single character: p = 3", "$A*41", true},
      {"position 1 is never included", "XA*41", true},
      {"text after the digits is ignored", gll + "*31garbage,*00", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(checksum(row.text), row.passes);
  }
  // 0x1A is due for "$\x1A*..": with "1a" the second digit 42 has bit 8 and
  // bit 32 set, so (1 << 4) | 42 = 58 != 26.
  EXPECT_FALSE(checksum("$\x1A*1a"));
  EXPECT_TRUE(checksum("$\x1A*1A"));
}

TEST(FindKomma, ReturnsOneBasedPositionsAndZeroOutside) {
  const std::string text = "$GP,A,";
  const int n = static_cast<int>(text.size());
  EXPECT_EQ(findkomma(text, 0), 0);
  EXPECT_EQ(findkomma(text, n + 1), 0);
  EXPECT_EQ(findkomma(text, -4), 0);
  EXPECT_EQ(findkomma(text, 1), 4);
  EXPECT_EQ(findkomma(text, 4), 4);
  EXPECT_EQ(findkomma(text, 5), 6);
  EXPECT_EQ(findkomma("$GPGSV", 1), 0);
  EXPECT_EQ(finddollar("ab$c$", 1), 3);
  EXPECT_EQ(finddollar("ab$c$", 4), 5);
  EXPECT_EQ(finddollar("", 1), 0);
}

TEST(ParseString, LogsAndDispatchesOnlyCheckedGsvGllGga) {
  auto sky = std::make_unique<SkyState>();
  RecordingLog log;
  StreamCounters counters;
  const std::string gsv = sentence("GLGSV,1,1,01,07,40,083,46");
  const std::string gll = sentence("GPGLL,4916.45,N,12311.12,W,225444,V");
  const std::string gga = sentence("GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  const std::string gsa = sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
  const std::string lower = sentence("GPgsv,1,1,01,07,40,083,46");
  std::string damaged = sentence("GPGSV,1,1,01,08,40,083,46");
  damaged[8] = '2';
  for (const std::string &text : {gsv, gll, gga, gsa, lower, damaged}) parsestring(*sky, text, &log, counters);

  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], gsv);
  EXPECT_EQ(log.lines[1], gll);
  EXPECT_EQ(log.lines[2], gga);
  EXPECT_EQ(counters.sentences, 6u);
  EXPECT_EQ(counters.checksum_failures, 1u);
  EXPECT_EQ(counters.gsv_sentences, 1u);
  EXPECT_EQ(counters.reports_accumulated, 1u);
  EXPECT_EQ(sky->coveragearray[cellindex(40, 83)], 1);
  EXPECT_EQ(sky->maxcoverage, 1);
  EXPECT_TRUE(sky->latitudetext.empty()); // status V
}

TEST(NmeaLog, WritesEachSentenceAsReceivedFollowedByCrLf) {
  const testsupport::TempFolder folder("nmealog");
  const std::string path = folder.file("log.txt");
  ASSERT_TRUE(testsupport::writetext(path, "old content that must go"));
  FileLogSink log;
  ASSERT_TRUE(log.create(path).ok);
  log.writeline("$GPGGA,1*00\r\n");
  log.writeline("$GPGLL,2*00");
  ASSERT_TRUE(log.close().ok);
  EXPECT_EQ(testsupport::readtext(path), "$GPGGA,1*00\r\n\r\n$GPGLL,2*00\r\n");
  EXPECT_FALSE(log.create("/nonexistent-dir/x/log.txt").ok);
  EXPECT_FALSE(log.isopen());
}

} // namespace
} // namespace zenitrax
