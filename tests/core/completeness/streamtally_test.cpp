#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/completeness/siteposition.h"
#include "core/completeness/streamtally.h"
#include "support/recordinglog.h"

namespace zenitrax {
namespace {

using testsupport::RecordingLog;

TEST(StreamTally, SystemsWhoseReportsReachTheGrids) {
  struct Case {
    const char *name;
    const char *sentence;
    std::vector<Constellation> systems;
  };
  const Case cases[] = {
      {"GPS", "$GPGSV,1,1,02,03,03,111,00,04,15,270,38*70\r\n", {Constellation::gps}},
      {"GLONASS numbers 65 on never reach the grids", "$GLGSV,1,1,01,65,40,081,44*67\r\n", {}},
      {"GLONASS under its slot number does", "$GLGSV,1,1,01,05,40,081,44*67\r\n", {Constellation::glonass}},
      {"Galileo", "$GAGSV,1,1,01,11,40,081,44,7*67\r\n", {Constellation::galileo}},
      {"BeiDou, both talkers", "$BDGSV,1,1,01,11,40,081,44*67\r\n", {Constellation::beidou}},
      {"combined talker numbers GPS there", "$GNGSV,1,1,01,11,40,081,44*67\r\n", {Constellation::gps}},
      {"position outside the grids", "$GPGSV,1,1,01,11,91,081,44*67\r\n", {}},
      {"empty elevation", "$GPGSV,1,1,01,11,,081,44*67\r\n", {}},
      {"no satellites", "$GAGSV,1,1,00,7*73\r\n", {}},
      {"proprietary", "$PQGSV,1,1,01,11,40,081,44*67\r\n", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLog log;
    StreamTally tally(&log);
    tally.writeline(c.sentence);
    ASSERT_EQ(log.lines.size(), 1u); // the log gets every line whatever it is
    EXPECT_EQ(log.lines[0], c.sentence);
    ConstellationSet expected{};
    for (const Constellation constellation : c.systems) insert(expected, constellation);
    EXPECT_EQ(tally.systems(), expected);
  }
}

TEST(StreamTally, TimeSpanAcrossMidnight) {
  StreamTally tally;
  EXPECT_FALSE(tally.timespan().has_value());
  tally.writeline("$GPGGA,235958.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  tally.writeline("$GPGLL,4807.038,N,01131.000,E,235959.50,A,A*6B\r\n");
  tally.writeline("$GPGLL,4807.038,N,01131.000,E,,A,A*6B\r\n"); // no time: ignored
  tally.writeline("$GPGGA,000003.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  tally.writeline("$GPGGA,000002.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"); // stray
  ASSERT_TRUE(tally.timespan().has_value());
  EXPECT_EQ(tally.timespan()->first, "235958");
  EXPECT_EQ(tally.timespan()->last, "000002");
  EXPECT_DOUBLE_EQ(tally.timespan()->seconds, 5.0);
}

TEST(SitePosition, FromThePositionTexts) {
  const struct {
    const char *text;
    bool latitude;
    std::optional<double> degrees;
  } cases[] = {
      {"N48\xB0 07.0392'", true, 48.0 + 7.0392 / 60},
      {"S33\xB0 52.0390'", true, -(33.0 + 52.039 / 60)},
      {"N00\xB0 00'", true, 0.0},
      {"E011\xB0 31.0006'", false, 11.0 + 31.0006 / 60},
      {"W123\xB0 11.12'", false, -(123.0 + 11.12 / 60)},
      {"", true, std::nullopt},
      {"N4x\xB0 07.0392'", true, std::nullopt},
      {"N48\xB0 07.0392", true, std::nullopt},
      {"N48\xB0 67.0'", true, std::nullopt},
      {"N98\xB0 07.0'", true, std::nullopt},
      {"n48\xB0 07.0'", true, std::nullopt},
      {"N48\xB0 -7.0'", true, std::nullopt},
  };
  for (const auto &c : cases) {
    const auto value = c.latitude ? latitudefromtext(c.text) : longitudefromtext(c.text);
    ASSERT_EQ(value.has_value(), c.degrees.has_value()) << c.text;
    if (value) {
      EXPECT_NEAR(*value, *c.degrees, 1e-12) << c.text;
    }
  }
}

} // namespace
} // namespace zenitrax
