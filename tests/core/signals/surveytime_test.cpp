#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/signals/siteposition.h"
#include "core/signals/surveyclock.h"
#include "core/signals/timesentences.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

struct Stamp {
  double secondofday;
  std::optional<std::int32_t> day;
};

SurveyClock clockof(const std::vector<Stamp> &stamps) {
  SurveyClock clock;
  for (const Stamp &stamp : stamps) taketime(clock, stamp.secondofday, stamp.day);
  return clock;
}

TEST(SurveyClock, ConsistentTimesMakeTheSpan) {
  const std::int32_t day = *daynumber(2024, 3, 1);
  const struct {
    const char *name;
    std::vector<Stamp> stamps;
    double first, last, covered;
  } rows[] = {
      // The report once read this as a day: a stray time is ignored.
      {"one stray time among 19 s", {{100, {}}, {101, {}}, {50000, {}}, {102, {}}, {119, {}}}, 100, 119, 19},
      {"a stray first time", {{7777, {}}, {100, {}}, {101, {}}, {130, {}}}, 100, 130, 30},
      {"over midnight", {{86398, {}}, {86399, {}}, {0, {}}, {1, {}}}, 86398, 86401, 3},
      {"dated over midnight",
       {{86399, day}, {0, day + 1}, {1, day + 1}},
       day * 86400.0 + 86399,
       (day + 1) * 86400.0 + 1,
       2},
      {"a gap confirmed by the time after it", {{100, {}}, {101, {}}, {4000, {}}, {4001, {}}}, 100, 4001, 2},
      {"out of order within a burst", {{100, {}}, {101, {}}, {100, {}}, {102, {}}}, 100, 102, 2},
      {"a date arriving later", {{100, {}}, {101, {}}, {102, day}}, day * 86400.0 + 100, day * 86400.0 + 102, 2},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const SurveyClock clock = clockof(row.stamps);
    ASSERT_TRUE(clock.started);
    EXPECT_DOUBLE_EQ(clock.first, row.first);
    EXPECT_DOUBLE_EQ(clock.last, row.last);
    EXPECT_DOUBLE_EQ(clock.covered, row.covered);
  }
  EXPECT_FALSE(clockof({{100, {}}}).started); // nothing agrees with a single time
  EXPECT_FALSE(clockof({{100, {}}, {5000, {}}}).started);
}

TEST(SurveyClock, Dates) {
  EXPECT_EQ(daynumber(1970, 1, 1), 0);
  EXPECT_EQ(daynumber(2000, 3, 1), 11017);
  EXPECT_EQ(datetext(*daynumber(2024, 2, 29)), "2024-02-29");
  EXPECT_FALSE(daynumber(2023, 2, 29));
  EXPECT_FALSE(daynumber(2024, 13, 1));
  EXPECT_EQ(timetext(*daynumber(2024, 3, 1) * 86400.0 + 3723.5, true), "2024-03-01 01:02:03 UTC");
  EXPECT_EQ(timetext(86400.0 + 59.0, false), "00:00:59");
  // Far beyond any calendar (a damaged survey file), no day number overflows.
  EXPECT_EQ(timetext(1e300, true), "an unknown time");
  EXPECT_EQ(timetext(-1e300, false), "an unknown time");
}

TEST(TimeSentences, WhatEachTypeCarries) {
  const auto read = [](const std::string &body) {
    const std::string text = sentence(body);
    return readtimesentence(text, text.find('*'));
  };
  const auto rmc = read("GPRMC,225446.50,A,4916.45,N,12311.12,W,10.0,054.7,191194,020.3,E,A");
  ASSERT_TRUE(rmc);
  EXPECT_TRUE(rmc->valid);
  EXPECT_DOUBLE_EQ(*rmc->secondofday, 22 * 3600 + 54 * 60 + 46.5);
  EXPECT_EQ(rmc->day, daynumber(1994, 11, 19));
  EXPECT_DOUBLE_EQ(*rmc->latitude, 49 + 16.45 / 60);
  EXPECT_DOUBLE_EQ(*rmc->longitude, -(123 + 11.12 / 60));
  EXPECT_NEAR(*rmc->speed, 5.144, 0.001);

  const auto gga = read("GNGGA,123519,4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  ASSERT_TRUE(gga);
  EXPECT_TRUE(gga->valid);
  EXPECT_DOUBLE_EQ(*gga->latitude, -(48 + 7.038 / 60));
  EXPECT_FALSE(gga->day);
  EXPECT_FALSE(read("GPGGA,123519,4807.038,N,01131.000,E,0,00,,,,,,,")->valid);
  // A quality of more digits than any number holds is still above zero or not.
  EXPECT_TRUE(read("GPGGA,123519,4807.038,N,01131.000,E,17777777777,00,,,,,,,")->valid);
  EXPECT_FALSE(read("GPGGA,123519,4807.038,N,01131.000,E,000000000000,00,,,,,,,")->valid);
  EXPECT_FALSE(read("GPGGA,123519,4807.038,N,01131.000,E,,00,,,,,,,")->valid);

  const auto gll = read("GPGLL,4916.45,N,12311.12,W,225444,A,A");
  ASSERT_TRUE(gll);
  EXPECT_TRUE(gll->valid);
  EXPECT_DOUBLE_EQ(*gll->secondofday, 22 * 3600 + 54 * 60 + 44);
  EXPECT_FALSE(read("GPGLL,4916.45,N,12311.12,W,225444,V")->valid);

  const auto zda = read("GPZDA,201530.00,04,07,2002,00,00");
  ASSERT_TRUE(zda);
  EXPECT_EQ(zda->day, daynumber(2002, 7, 4));

  // Fields that do not read are left out; the sentence still counts.
  const auto broken = read("GPRMC,256000,A,49x6.45,N,12311.12,W,,,321394,,,A");
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->secondofday);
  EXPECT_FALSE(broken->latitude);
  EXPECT_FALSE(broken->day);
  EXPECT_FALSE(read("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"));
}

bool sameoptional(const auto &a, const auto &b) { return a.has_value() == b.has_value() && (!a || *a == *b); }

// The memory of the last sentence of each type only saves work: each
// sentence of a stream reads the same with it as without, whatever changed
// from the last one.
TEST(TimeSentences, MemoryReadsTheSameAsAFreshReading) {
  const std::vector<std::string> bodies = {
      "GNRMC,000000.00,A,4807.03800,N,01131.00200,E,0.012,,160126,,,A,V",
      "GNRMC,000001.00,A,4807.03800,N,01131.00200,E,0.012,,160126,,,A,V", // the time alone
      "GNRMC,000002.00,A,4807.03800,N,01131.00200,E,0.012,,160126,,,A,A", // and a field not read
      "GNRMC,000003.00,V,4807.03800,N,01131.00200,E,0.012,,160126,,,A,A", // the status
      "GNRMC,000004.00,V,4807.03800,N,01131.00200,E,0.513,,160126,,,A,A", // the speed
      "GNRMC,000005.0,V,4807.03800,N,01131.00200,E,0.513,,160126,,,A,A",  // a shorter time
      "GNRMC,00,006.0,V,4807.03800,N,01131.00200,E,0.513,,160126,,,A,A",  // a comma in it
      "GNRMC,000007.0,V,4807.03800,N,01131.00200,E,0.513,,170126,,,A,A",  // the date
      "GNRMC,000008.0,V,4807.03800,N,01131.00200,E,0.513,,170126",        // the date at the end
      "GNRMC,000009.0,V,4807.03800,N,01131.00200,E,0.513,,1701261",       // ... made longer
      "GNRMC,000010.0,V,4807.03800,N,01131.00200,E,0.513,,170126",
      "GNRMC,000011.0,V,4807.03800,N,01131.00200,E,0.513", // fields missing
      "GNRMC,000012.0,V,4807.03800,N,01131.00200,E,0.513",
      "GNRMC", // no time field
      "GNRMC,000013.0",
      "GNGGA,000000.00,4807.03800,N,01131.00200,E,1,12,0.64,545.4,M,46.9,M,,",
      "GNGGA,000001.00,4807.03800,N,01131.00200,E,1,12,0.71,545.9,M,46.9,M,,", // fields not read
      "GNGGA,000002.00,4807.03800,N,01131.00200,E,0,12,0.71,545.9,M,46.9,M,,", // the quality
      "GNGGA,000003.00,4807.03800,N,01131.00200,E,0",                          // quality at the end
      "GNGGA,000004.00,4807.03800,N,01131.00200,E,01",
      "GNGGA,000005.00,4807.03801,N,01131.00200,E,01", // the position
      "GNGGA,000006.00,4807.03800,N,01131.00200,E,01", // and back
      "GNGGA,000007.00,4807.03802,N,01131.00200,E,01",
      "GNGGA,000008.00,4807.03803,N,01131.00200,E,01",
      "GNGGA,000009.00,4807.03804,N,01131.00200,E,01", // more than are kept
      "GNGGA,000010.00,4807.03801,N,01131.00200,E,01",
      "GNGGA,000011.00,4807.03800,N,01131.00200,E,01",
      "GNGLL,4807.03800,N,01131.00200,E,000000.00,A,A",
      "GNGLL,4807.03800,N,01131.00200,E,000001.00,A,A",
      "GNGLL,4807.03800,N,01131.00200,W,000002.00,A,A", // before the time
      "GNGLL,4807.03800,N,01131.00200,W,000003.00,V,A", // after it
      "GNGLL,4807.03800,N,01131.00200,W,0000,4.00,V,A",
      "GNZDA,000000.00,16,01,2026,00,00",
      "GNZDA,000001.00,16,01,2026,00,00",
      "GNZDA,000002.00,16,01,2026",
      "GNZDA,000003.00,17,01,2026",
      "GPZDA,000004.00,17,01,2026", // another talker
      "GPZDA,235960.00,17,01,2026", // a time that does not read
      "GPZDA,000005.00,17,01,2026",
  };
  TimeSentenceMemory memory;
  for (const std::string &body : bodies) {
    const std::string text = sentence(body);
    const auto fresh = readtimesentence(text, text.find('*'));
    const auto remembered = readtimesentence(text, text.find('*'), memory);
    ASSERT_TRUE(fresh && remembered) << body;
    EXPECT_TRUE(sameoptional(fresh->secondofday, remembered->secondofday) &&
                sameoptional(fresh->day, remembered->day) && fresh->valid == remembered->valid &&
                sameoptional(fresh->latitude, remembered->latitude) &&
                sameoptional(fresh->longitude, remembered->longitude) && sameoptional(fresh->speed, remembered->speed))
        << body;
  }
  // Other types are still nothing.
  const std::string gsa = sentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1");
  EXPECT_FALSE(readtimesentence(gsa, gsa.find('*'), memory));
}

TEST(SitePosition, MedianSpreadAndMovement) {
  EXPECT_FALSE(siteposition(PositionFixes{}));

  // Five minutes at one place with a wild fix now and then.
  PositionFixes still;
  for (int i = 0; i < 300; ++i) {
    const double noise = (i % 7 - 3) * 1e-5; // about a metre
    takefix(still, 48.1 + noise, 11.5 - noise);
    takespeed(still, 0.1);
  }
  takefix(still, 49.0, 11.5);
  const auto place = siteposition(still);
  ASSERT_TRUE(place);
  EXPECT_NEAR(place->latitude, 48.1, 1e-5);
  EXPECT_NEAR(place->longitude, 11.5, 1e-5);
  EXPECT_LT(place->spread, 5.0);
  EXPECT_FALSE(place->moved);
  EXPECT_EQ(place->fixes, 301u);

  // A car: 10 m/s north for ten minutes.
  PositionFixes driving;
  for (int i = 0; i < 600; ++i) {
    takefix(driving, 48.1 + i * 10.0 / 111195.0, 11.5);
    takespeed(driving, 10.0);
  }
  const auto car = siteposition(driving);
  ASSERT_TRUE(car);
  EXPECT_TRUE(car->moved);
  EXPECT_GT(car->farthest, 2500.0);

  // Crawling within a few metres but for minutes on end.
  PositionFixes crawling;
  for (std::uint32_t i = 0; i < kMovingFixes; ++i) {
    takefix(crawling, 48.1, 11.5);
    takespeed(crawling, 1.5);
  }
  EXPECT_TRUE(siteposition(crawling)->moved);
}

} // namespace
} // namespace zenitrax
