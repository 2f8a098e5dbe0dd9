/*
 * Checks the text forms of a site horizon by writing them and reading them back with small parsers
 * of the test's own. Most tests start from the same made-up horizon, whose stretches cover the
 * four statuses, and their expected values repeat its azimuth limits, so changing a limit there
 * means changing the expectations too. The CSV must give the points as they are, while the list
 * must have an altitude at every azimuth. The landscape test goes through writehorizon and real
 * files in a temporary folder, and the last test covers paths that must fail.
 */
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizonformats.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/textlines.h"

namespace zenitrax {
namespace {

using testsupport::readtext;
using testsupport::splitfields;
using testsupport::splitlines;

// Estimates at 10 degrees from 20 to 99, 30 degrees from 100 to 199, an
// upper bound of 12 from 200 to 219, unknown elsewhere (220 around to 19).
SiteHorizon examplehorizon() {
  SiteHorizon horizon;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    // The report count differs from azimuth to azimuth here, so a CSV row that took its
    // neighbour's point would show.
    if (a >= 20 && a < 100) point = {HorizonStatus::estimated, 10.0, 400 + a};
    else if (a >= 100 && a < 200)
      point = {HorizonStatus::estimated, 30.0, 900, a < 150 ? std::optional(41.34) : std::nullopt};
    else if (a >= 200 && a < 220) point = {HorizonStatus::upperbound, 12.0, 55};
    else if (a >= 300 && a < 330)
      point = {HorizonStatus::belowmask, 10.0, 70, a < 310 ? std::optional(18.0) : std::nullopt};
    else point = {HorizonStatus::unknown, 0.0, a % 3};
    // Confidence changes at 60 and 150, inside the runs of equal elevation, so it cannot be
    // derived from the elevation. Unknown and masked points keep the default.
    if (point.status == HorizonStatus::estimated)
      point.confidence = a < 60    ? HorizonConfidence::high
                         : a < 150 ? HorizonConfidence::medium
                                   : HorizonConfidence::low;
    else if (point.status == HorizonStatus::upperbound) point.confidence = HorizonConfidence::low;
  }
  return horizon;
}

// The whole text must be a number: "12x" fails because parsing stops before the end. When nothing
// can be parsed, value keeps its NaN, which equals no expected value.
double number(const std::string &text) {
  double value = std::nan("");
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << "not a number: \"" << text << "\"";
  return value;
}

// "azimuth altitude" lines after "#" comments: altitude per azimuth, and the comments.
std::map<int, double> readazimuthlist(const std::string &text, std::vector<std::string> &comments) {
  std::map<int, double> altitudes;
  bool data = false;
  for (const std::string &line : splitlines(text)) {
    if (line.starts_with("#")) {
      EXPECT_FALSE(data) << "comment after the data: " << line;
      comments.push_back(line);
      continue;
    }
    // From the first data line on, a further "#" line fails the test: comments may stand only at
    // the head.
    data = true;
    const std::vector<std::string> fields = splitfields(line, ' ');
    EXPECT_EQ(fields.size(), 2u) << line;
    // EXPECT_EQ records the failure but does not leave the function, so this keeps fields[1] from
    // being read when it is not there.
    if (fields.size() != 2) continue;
    const auto azimuth = static_cast<int>(number(fields[0]));
    EXPECT_FALSE(altitudes.contains(azimuth)) << "azimuth twice: " << azimuth;
    altitudes[azimuth] = number(fields[1]);
  }
  return altitudes;
}

TEST(HorizonFiles, CsvHasOneLinePerAzimuthAsItWasEstimated) {
  const SiteHorizon horizon = examplehorizon();
  const std::vector<std::string> lines = splitlines(horizoncsv(horizon));
  ASSERT_EQ(lines.size(), 361u);
  EXPECT_EQ(lines[0], "azimuth,horizon,status,reports,partial_to,confidence");
  // Indexed by the numeric value of HorizonStatus, so the order must follow the enum's.
  const char *names[] = {"estimated", "upper-bound", "unknown", "unknown (receiver mask)"};
  for (int a = 0; a < kAzimuthColumns; ++a) {
    SCOPED_TRACE(lines[static_cast<std::size_t>(a + 1)]);
    const std::vector<std::string> fields = splitfields(lines[static_cast<std::size_t>(a + 1)], ',');
    ASSERT_EQ(fields.size(), 6u);
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    EXPECT_EQ(number(fields[0]), a);
    // Below the receiver's mask the horizon is unknown: no value, no confidence.
    if (point.status == HorizonStatus::unknown || point.status == HorizonStatus::belowmask) {
      EXPECT_EQ(fields[1], "");
    } else {
      // One decimal, always.
      ASSERT_GE(fields[1].size(), 3u);
      EXPECT_EQ(fields[1][fields[1].size() - 2], '.');
      EXPECT_DOUBLE_EQ(number(fields[1]), point.elevation);
    }
    EXPECT_EQ(fields[2], names[static_cast<int>(point.status)]);
    EXPECT_EQ(number(fields[3]), point.reports);
    // The fixture's 41.34 must come out rounded to 41.3. The test on a < 300 tells the estimated
    // stretch with a partial limit (100 to 149) from the masked one (300 to 309).
    EXPECT_EQ(fields[4], !point.partialto ? "" : a < 300 ? "41.3" : "18.0");
    const char *confidence = a < 20 || a >= 220 ? "" : a < 60 ? "high" : a < 150 ? "medium" : "low";
    EXPECT_EQ(fields[5], confidence);
  }
}

TEST(HorizonFiles, ListFillsEveryAzimuthAroundTheCircleAndSaysHowMany) {
  std::vector<std::string> comments;
  const std::map<int, double> altitudes = readazimuthlist(horizonlist(examplehorizon()), comments);
  ASSERT_EQ(altitudes.size(), 360u);
  EXPECT_EQ(altitudes.begin()->first, 0);
  EXPECT_EQ(altitudes.rbegin()->first, 359);
  ASSERT_FALSE(comments.empty());
  // 180 azimuths are estimated (20 to 199), leaving 180 to fill. The 20 upper bounds count among
  // the filled. Any one of the comments may carry the number.
  bool told = false;
  for (const std::string &comment : comments) told = told || comment.find("180 of 360") != std::string::npos;
  EXPECT_TRUE(told) << "no comment says 180 of 360 azimuths were interpolated";
  EXPECT_DOUBLE_EQ(altitudes.at(20), 10.0);
  EXPECT_DOUBLE_EQ(altitudes.at(150), 30.0);
  // From 199 (30) around north to 20 (10): 181 steps.
  EXPECT_NEAR(altitudes.at(290), 30.0 - 20.0 * 91 / 181, 0.05);
  // North is 161 steps on from 199, so 30 - 20 * 161 / 181 = 12.21. The tolerance is half a unit
  // of the first decimal.
  EXPECT_NEAR(altitudes.at(0), 30.0 - 20.0 * 161 / 181, 0.05);
  // The upper bound of 12 caps what the interpolation would give there.
  EXPECT_DOUBLE_EQ(altitudes.at(205), 12.0);
}

TEST(HorizonFiles, WithoutAnyEstimateTheListKeepsTheBoundsAndZeroElsewhere) {
  SiteHorizon horizon;
  horizon.points[7] = {HorizonStatus::upperbound, 25.0, 10};
  const FilledHorizon filled = fillhorizon(horizon);
  // Even azimuth 7 counts as interpolated, since a bound is not an estimate.
  EXPECT_EQ(filled.interpolated, 360);
  EXPECT_DOUBLE_EQ(filled.altitude[7], 25.0);
  EXPECT_DOUBLE_EQ(filled.altitude[8], 0.0);
}

TEST(HorizonFiles, LandscapeFolderHoldsAPolygonalLandscapeAndItsList) {
  struct Case {
    const char *name;
    HorizonSite site;
    bool location;
  };
  // The location section is expected when both coordinates are known; a latitude alone must leave
  // it out.
  const Case cases[] = {
      {"position known", {48.1173, -11.5167}, true},
      {"latitude only", {48.1173, std::nullopt}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::TempFolder folder("landscape");
    // The trailing slash makes the path a folder, in which landscape.ini and the list are then
    // looked up.
    const std::string path = folder.file("site") + "/";
    const Result written = writehorizon(examplehorizon(), path, c.site);
    ASSERT_TRUE(written.ok) << written.message;

    // landscape.ini: sections and "key = value" lines.
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::string section;
    for (const std::string &line : splitlines(readtext(path + "landscape.ini"))) {
      if (line.empty()) continue;
      if (line.front() == '[') {
        ASSERT_EQ(line.back(), ']') << line;
        section = line.substr(1, line.size() - 2);
        continue;
      }
      const std::size_t equals = line.find(" = ");
      ASSERT_NE(equals, std::string::npos) << line;
      ini[section][line.substr(0, equals)] = line.substr(equals + 3);
    }
    EXPECT_EQ(ini["landscape"]["type"], "polygonal");
    EXPECT_FALSE(ini["landscape"]["name"].empty());
    EXPECT_EQ(ini["landscape"]["polygonal_horizon_list_mode"], "azDeg_altDeg");
    const std::string list = ini["landscape"]["polygonal_horizon_list"];
    ASSERT_EQ(list, "horizon.txt");
    std::vector<std::string> comments;
    // One more distinct azimuth than the 360 of the plain list.
    EXPECT_EQ(readazimuthlist(readtext(path + list), comments).size(), 361u);
    // Must come before the lookups below: operator[] would itself create the "location" section.
    EXPECT_EQ(ini.contains("location"), c.location);
    if (c.location) {
      EXPECT_EQ(ini["location"]["planet"], "Earth");
      // 0.1173 degrees is 7.038 minutes, and 0.038 minutes is 2.3 seconds. For the longitude,
      // 0.5167 degrees is 31.002 minutes, hence 31 minutes and 0.1 seconds, with the sign kept in
      // front.
      EXPECT_EQ(ini["location"]["latitude"], "+48d07'02.3\"");
      EXPECT_EQ(ini["location"]["longitude"], "-11d31'00.1\"");
    }
  }
}

TEST(HorizonFiles, AnUnwritablePathIsReported) {
  // On Linux, folders cannot be created under /proc, even by root, so this write fails whoever
  // runs the test.
  const Result written = writehorizon(examplehorizon(), "/proc/zenitrax-no-such-folder/site.csv", {});
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.message.empty());
  EXPECT_FALSE(writehorizon(examplehorizon(), "site.txt", {}).ok);
}

} // namespace
} // namespace zenitrax
