// Each horizon format read back as the program it is for reads it: the small
// readers here follow those programs' own rules (what they skip, how they
// split a line, what they refuse), not the way our writers build the files.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizonformats.h"
#include "core/horizon/horizongeojson.h"
#include "core/horizon/horizonlandscape.h"
#include "core/horizon/horizonlists.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/textlines.h"

namespace zenitrax {
namespace {

namespace fs = std::filesystem;
using testsupport::readtext;
using testsupport::splitfields;
using testsupport::splitlines;
using testsupport::TempFolder;

// Estimates of 10 degrees from 20 to 99 and 30 from 100 to 199, an upper
// bound of 12 from 200 to 219, one below the ground (as a bound half a cell
// under elevation 0 gives) at 220, unknown elsewhere: around north the
// altitudes are interpolated.
SiteHorizon examplehorizon() {
  SiteHorizon horizon;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    if (a >= 20 && a < 100) point = {HorizonStatus::estimated, 10.0, 400 + a};
    else if (a >= 100 && a < 200) point = {HorizonStatus::estimated, 30.3, 900};
    else if (a >= 200 && a < 220) point = {HorizonStatus::upperbound, 12.0, 55};
    else if (a == 220) point = {HorizonStatus::upperbound, -0.5, 3};
    else point = {HorizonStatus::unknown, 0.0, a % 3};
  }
  return horizon;
}

// Open down to the ground everywhere but a wall at 90..120: the trap of a
// landscape that lies on the mathematical horizon at north.
SiteHorizon groundhorizon() {
  SiteHorizon horizon;
  for (int a = 0; a < kAzimuthColumns; ++a)
    horizon.points[static_cast<std::size_t>(a)] = {HorizonStatus::estimated, a >= 90 && a <= 120 ? 25.0 : 0.0, 50};
  return horizon;
}

struct Example {
  const char *name;
  SiteHorizon horizon;
};
std::vector<Example> examples() { return {{"example", examplehorizon()}, {"ground", groundhorizon()}}; }

// Fields separated by runs of white space, none empty.
std::vector<std::string> splitspace(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// The whole text as a decimal number, or nothing.
std::optional<double> number(const std::string &text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<int> wholenumber(const std::string &text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

TEST(HorizonFormats, TableNamesEachFormatOnceAndPathsPickOnlyUnambiguousOnes) {
  std::set<std::string_view> names;
  for (const HorizonFormatInfo &info : horizonformats()) {
    SCOPED_TRACE(info.name);
    EXPECT_TRUE(names.insert(info.name).second);
    EXPECT_EQ(horizonformatnamed(info.name), info.format);
    EXPECT_EQ(&horizonformatinfo(info.format), &info);
    EXPECT_FALSE(info.purpose.empty());
    if (info.extension != "/") {
      EXPECT_NE(info.filter.find("*" + std::string(info.extension)), std::string_view::npos);
    }
  }
  EXPECT_EQ(names.size(), 7u);
  EXPECT_EQ(horizonformatnamed("CSV"), std::nullopt);
  EXPECT_EQ(horizonformatnamed(""), std::nullopt);

  const struct {
    const char *path;
    std::optional<HorizonFormat> format;
  } cases[] = {
      {"site.csv", HorizonFormat::csv},
      {"SITE.CSV", HorizonFormat::csv},
      {"a/b.hrz", HorizonFormat::hrz},
      {"csv", std::nullopt},
      {"site.csv.bak", std::nullopt},
      {"SITE.HPTS", HorizonFormat::hpts},
      {"site.geojson", HorizonFormat::geojson},
      {"landscapes/roof/", HorizonFormat::stellarium},
      {"mask.txt", std::nullopt}, // an RTKLIB mask, or anything else
      {"site.json", std::nullopt},
      {"site.geojson.bak", std::nullopt},
      {"hpts", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(horizonformatfor(c.path), c.format) << c.path;
}

// The imaging suites: each line trimmed; "#" starts a comment; otherwise
// exactly two columns split at single spaces, read as invariant decimals.
TEST(HorizonFormats, ImagingListHasEveryAzimuthOnceWithinTheSky) {
  for (const Example &example : examples()) {
    SCOPED_TRACE(example.name);
    const std::array<double, kAzimuthColumns> expected = horizonaltitudes(example.horizon);
    std::map<double, double> points;
    for (const std::string &line : splitlines(horizonlist(example.horizon))) {
      if (line.starts_with('#')) continue;
      const std::vector<std::string> columns = splitfields(line, ' ');
      ASSERT_EQ(columns.size(), 2u) << line;
      const auto azimuth = number(columns[0]);
      const auto altitude = number(columns[1]);
      ASSERT_TRUE(azimuth && altitude) << line;
      EXPECT_FALSE(points.contains(*azimuth)) << line;
      points[*azimuth] = *altitude;
    }
    ASSERT_EQ(points.size(), 360u);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      ASSERT_TRUE(points.contains(a)) << a;
      EXPECT_NEAR(points[a], expected[static_cast<std::size_t>(a)], 0.05) << a;
      EXPECT_GE(points[a], 0.0) << a;
    }
  }
  EXPECT_DOUBLE_EQ(horizonaltitudes(examplehorizon())[220], 0.0) << "a bound below the ground is clamped";
}

// Mount control: exactly these three header lines, then exactly 360 lines of
// a whole azimuth 0..359 in order and a whole altitude, and nothing else.
TEST(HorizonFormats, MountLimitsHaveTheExactHeaderAnd360WholeLinesRoundedUp) {
  for (const Example &example : examples()) {
    SCOPED_TRACE(example.name);
    const std::string text = apcchorizon(example.horizon);
    ASSERT_TRUE(text.ends_with("\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = splitlines(text);
    ASSERT_EQ(lines.size(), 363u);
    EXPECT_EQ(lines[0], "# Astro-Physics GTO Horizon File v1.0");
    EXPECT_EQ(lines[1], "# Points 360");
    EXPECT_EQ(lines[2], "# Az Alt");
    const std::array<double, kAzimuthColumns> expected = horizonaltitudes(example.horizon);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const std::string &line = lines[static_cast<std::size_t>(a + 3)];
      const std::vector<std::string> columns = splitfields(line, ' ');
      ASSERT_EQ(columns.size(), 2u) << line;
      EXPECT_EQ(wholenumber(columns[0]), a) << line;
      const auto altitude = wholenumber(columns[1]);
      ASSERT_TRUE(altitude) << line;
      EXPECT_GE(*altitude, 0);
      EXPECT_LE(*altitude, 90);
      // Never below the horizon, never a whole degree above it.
      const double truth = expected[static_cast<std::size_t>(a)];
      EXPECT_GE(*altitude, truth - 1e-9) << line;
      EXPECT_LT(*altitude, truth + 1.0) << line;
    }
  }
  const std::vector<std::string> lines = splitlines(apcchorizon(examplehorizon()));
  EXPECT_EQ(lines[3 + 150], "150 31"); // 30.3 rounds up
  EXPECT_EQ(lines[3 + 50], "50 10");   // a whole degree stays
}

// RTKLIB's plotting tool: a line starting with "%" is skipped; otherwise it
// splits at single spaces and takes exactly two numbers. Azimuths must rise
// up to 360 and elevations lie in 0..90, or the line is dropped; a value
// holds from its azimuth up to the next line's.
TEST(HorizonFormats, RtklibMaskGivesEachAzimuthItsElevation) {
  for (const Example &example : examples()) {
    SCOPED_TRACE(example.name);
    std::array<double, 361> mask{};
    double az0 = 0.0, el0 = 0.0;
    int taken = 0, comments = 0;
    for (const std::string &line : splitlines(rtklibmask(example.horizon))) {
      if (line.starts_with('%')) {
        ++comments;
        continue;
      }
      const std::vector<std::string> tokens = splitfields(line, ' ');
      ASSERT_EQ(tokens.size(), 2u) << line;
      const auto az1 = number(tokens[0]);
      const auto el1 = number(tokens[1]);
      ASSERT_TRUE(az1 && el1) << line;
      const bool first = taken == 0 && comments > 0 && *az1 == 0.0;
      if (az0 < *az1 && *az1 <= 360.0 && 0.0 <= *el1 && *el1 <= 90.0) {
        int j = static_cast<int>(az0);
        for (; j < static_cast<int>(*az1); ++j) mask[static_cast<std::size_t>(j)] = el0;
        mask[static_cast<std::size_t>(j)] = *el1;
        ++taken;
      } else {
        EXPECT_TRUE(first) << "dropped: " << line;
      }
      az0 = *az1;
      el0 = *el1;
    }
    EXPECT_GT(comments, 0);
    EXPECT_EQ(taken, 360) << "every line after the one at azimuth 0";
    const std::array<double, kAzimuthColumns> expected = horizonaltitudes(example.horizon);
    for (int a = 0; a <= kAzimuthColumns; ++a)
      EXPECT_NEAR(mask[static_cast<std::size_t>(a)], expected[static_cast<std::size_t>(a % kAzimuthColumns)], 0.05)
          << a;
  }
}

// Stellarium: landscape.ini sections of "key = value"; the list named there
// skips empty lines and lines starting with "#", splits the rest at white
// space and takes the first two numbers as azimuth and altitude in degrees.
struct Landscape {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::vector<std::pair<double, double>> points; // azimuth, altitude
};

Landscape readlandscape(const fs::path &folder) {
  Landscape landscape;
  std::string section;
  for (const std::string &line : splitlines(readtext((folder / "landscape.ini").string()))) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      EXPECT_EQ(line.back(), ']') << line;
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    if (equals == std::string::npos) continue;
    const auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    landscape.ini[section][trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
  }
  const std::string list = landscape.ini["landscape"]["polygonal_horizon_list"];
  EXPECT_FALSE(list.empty());
  EXPECT_TRUE(fs::exists(folder / list)) << list;
  for (const std::string &line : splitlines(readtext((folder / list).string()))) {
    if (splitspace(line).empty() || line.front() == '#') continue;
    const std::vector<std::string> fields = splitspace(line);
    EXPECT_GE(fields.size(), 2u) << line;
    if (fields.size() < 2) continue;
    // Stellarium reads a bad number as 0 without a word: a reader that
    // forgives nothing stands in for looking at the sky.
    const auto azimuth = number(fields[0]);
    const auto altitude = number(fields[1]);
    EXPECT_TRUE(azimuth && altitude) << line;
    if (azimuth && altitude) landscape.points.emplace_back(*azimuth, *altitude);
  }
  return landscape;
}

TEST(HorizonFormats, StellariumLandscapeAvoidsTheKnownTraps) {
  const TempFolder temp("stellarium");
  const fs::path &root = temp.path();
  struct Case {
    const char *name;
    SiteHorizon horizon;
    HorizonSite site;
    bool location;
  };
  const Case cases[] = {
      {"position known", examplehorizon(), {48.1173, -11.5167}, true},
      {"latitude only", examplehorizon(), {48.1173, std::nullopt}, false},
      {"open to the ground at north", groundhorizon(), {-33.86, 151.2}, true},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without the closing "/": asked for by name, the path is the folder.
    const fs::path folder = root / ("site" + std::to_string(n++));
    const Result written = writehorizon(c.horizon, folder.string(), HorizonFormat::stellarium, c.site);
    ASSERT_TRUE(written.ok) << written.message;
    const Landscape landscape = readlandscape(folder);
    EXPECT_EQ(landscape.ini.at("landscape").at("type"), "polygonal");
    EXPECT_FALSE(landscape.ini.at("landscape").at("name").empty());
    EXPECT_EQ(landscape.ini.at("landscape").at("polygonal_horizon_list_mode"), "azDeg_altDeg");

    // The polygon closes on itself at 0 and 360, above the mathematical
    // horizon, and nowhere dips below it.
    ASSERT_EQ(landscape.points.size(), 361u);
    EXPECT_EQ(landscape.points.front().first, 0.0);
    EXPECT_EQ(landscape.points.back().first, 360.0);
    EXPECT_EQ(landscape.points.front().second, landscape.points.back().second);
    EXPECT_GT(landscape.points.front().second, 0.0);
    const std::array<double, kAzimuthColumns> expected = horizonaltitudes(c.horizon);
    for (std::size_t i = 0; i < landscape.points.size(); ++i) {
      const auto [azimuth, altitude] = landscape.points[i];
      EXPECT_EQ(azimuth, static_cast<double>(i));
      EXPECT_GT(altitude, 0.0) << azimuth;
      EXPECT_NEAR(altitude, expected[i % kAzimuthColumns], 0.15) << azimuth;
    }

    EXPECT_EQ(landscape.ini.contains("location"), c.location);
    if (c.location) {
      EXPECT_EQ(landscape.ini.at("location").at("planet"), "Earth");
      EXPECT_FALSE(landscape.ini.at("location").at("latitude").empty());
    }
  }
  const Landscape first = readlandscape(root / "site0");
  EXPECT_EQ(first.ini.at("location").at("latitude"), "+48d07'02.3\"");
  EXPECT_EQ(first.ini.at("location").at("longitude"), "-11d31'00.1\"");
}

// A member of an object; undefined when there is none.
QJsonValue at(const QJsonValue &value, const char *key) { return value.toObject().value(QString::fromLatin1(key)); }

QJsonDocument parsejson(const std::string &text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document;
}

// Mount and imaging software: a JSON array of [altitude, azimuth] pairs.
TEST(HorizonFormats, HorizonPointsAreAltitudeAzimuthPairs) {
  for (const Example &example : examples()) {
    SCOPED_TRACE(example.name);
    const QJsonDocument document = parsejson(hptshorizon(example.horizon));
    ASSERT_TRUE(document.isArray());
    const QJsonArray points = document.array();
    ASSERT_EQ(points.size(), 360);
    const std::array<double, kAzimuthColumns> expected = horizonaltitudes(example.horizon);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const QJsonValue point = points[a];
      ASSERT_TRUE(point.isArray());
      ASSERT_EQ(point.toArray().size(), 2);
      ASSERT_TRUE(point.toArray()[0].isDouble() && point.toArray()[1].isDouble());
      const double altitude = point.toArray()[0].toDouble();
      const double azimuth = point.toArray()[1].toDouble();
      EXPECT_EQ(azimuth, a);
      EXPECT_GE(altitude, 0.0);
      EXPECT_LE(altitude, 90.0);
      EXPECT_NEAR(altitude, expected[static_cast<std::size_t>(a)], 0.05) << a;
    }
  }
}

// RFC 7946: a FeatureCollection; a Polygon's rings are closed lists of at
// least four [longitude, latitude] positions, the outer ring counterclockwise.
TEST(HorizonFormats, GeoJsonDrawsTheHorizonAroundTheSite) {
  const struct {
    const char *name;
    SiteHorizon horizon;
    HorizonSite site;
  } cases[] = {
      {"north, west", examplehorizon(), {48.1173, -11.5167}},
      {"south, east", groundhorizon(), {-33.86, 151.2}},
      {"next to a pole", examplehorizon(), {89.99999, 10.0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(checkhorizonsite(HorizonFormat::geojson, c.site).ok);
    const QJsonDocument document = parsejson(horizongeojson(c.horizon, c.site));
    ASSERT_TRUE(document.isObject());
    const QJsonObject collection = document.object();
    EXPECT_EQ(at(collection, "type").toString(), "FeatureCollection");
    const QJsonArray features = at(collection, "features").toArray();
    ASSERT_EQ(features.size(), 2);
    QJsonObject polygon, point;
    for (const QJsonValue feature : features) {
      EXPECT_EQ(at(feature, "type").toString(), "Feature");
      const QString type = at(at(feature, "geometry"), "type").toString();
      if (type == "Polygon") polygon = feature.toObject();
      if (type == "Point") point = feature.toObject();
    }
    ASSERT_FALSE(polygon.isEmpty() || point.isEmpty());

    const QJsonArray site = at(at(point, "geometry"), "coordinates").toArray();
    ASSERT_EQ(site.size(), 2);
    EXPECT_NEAR(site[0].toDouble(), *c.site.longitude, 1e-7);
    EXPECT_NEAR(site[1].toDouble(), *c.site.latitude, 1e-7);
    EXPECT_NEAR(at(at(point, "properties"), "latitude").toDouble(), *c.site.latitude, 1e-7);
    EXPECT_FALSE(at(at(point, "properties"), "verdict").toString().isEmpty());

    const QJsonArray rings = at(at(polygon, "geometry"), "coordinates").toArray();
    ASSERT_EQ(rings.size(), 1);
    const QJsonArray ring = rings[0].toArray();
    ASSERT_GE(ring.size(), 4);
    EXPECT_EQ(ring.first(), ring.last());
    const QJsonArray altitudes = at(at(polygon, "properties"), "altitude").toArray();
    const QJsonArray azimuths = at(at(polygon, "properties"), "azimuth").toArray();
    ASSERT_EQ(altitudes.size(), ring.size());
    ASSERT_EQ(azimuths.size(), ring.size());
    const double radius = at(at(polygon, "properties"), "radius_m").toDouble();
    EXPECT_EQ(radius, kGeoJsonRadius);

    // Each vertex in its azimuth's direction, as far out as its altitude
    // leaves open sky; measured on a local flat map of the site.
    const double cosine = std::max(std::cos(*c.site.latitude * std::numbers::pi / 180.0), 1e-3);
    double area = 0.0;
    std::set<int> seen;
    for (qsizetype i = 0; i < ring.size(); ++i) {
      const QJsonArray position = ring[i].toArray();
      ASSERT_EQ(position.size(), 2);
      const double longitude = position[0].toDouble(), latitude = position[1].toDouble();
      EXPECT_LE(std::fabs(latitude), 90.0);
      EXPECT_LE(std::fabs(longitude), 180.0);
      const double east = (longitude - *c.site.longitude) * 111320.0 * cosine;
      const double north = (latitude - *c.site.latitude) * 111320.0;
      const double altitude = altitudes[i].toDouble();
      const int azimuth = azimuths[i].toInt();
      seen.insert(azimuth);
      EXPECT_GE(altitude, 0.0);
      if (i > 0) {
        const QJsonArray previous = ring[i - 1].toArray();
        area += (previous[0].toDouble() - *c.site.longitude) * (latitude - *c.site.latitude) -
                (longitude - *c.site.longitude) * (previous[1].toDouble() - *c.site.latitude);
      }
      if (std::fabs(latitude) == 90.0) continue; // cut at the pole
      // The altitudes are written to a tenth of a degree: 0.06 m here.
      EXPECT_NEAR(std::hypot(east, north), radius * (90.0 - altitude) / 90.0, 0.1) << azimuth;
      if (std::hypot(east, north) > 1.0) {
        const double bearing = std::fmod(std::atan2(east, north) * 180.0 / std::numbers::pi + 360.0, 360.0);
        EXPECT_NEAR(std::remainder(bearing - azimuth, 360.0), 0.0, 0.01) << azimuth;
      }
    }
    EXPECT_EQ(seen.size(), 360u);
    EXPECT_GT(area, 0.0) << "the outer ring runs counterclockwise";
  }
  EXPECT_FALSE(checkhorizonsite(HorizonFormat::geojson, {48.0, std::nullopt}).ok);
  EXPECT_TRUE(checkhorizonsite(HorizonFormat::stellarium, {}).ok);
}

TEST(HorizonFormats, WritingEachFormatReplacesOnlyItsOwnFiles) {
  const TempFolder temp("horizonwrite");
  const fs::path &folder = temp.path();
  const HorizonSite site{48.1, 11.5};
  for (const HorizonFormatInfo &info : horizonformats()) {
    SCOPED_TRACE(info.name);
    const std::string path = (folder / ("out-" + std::string(info.name))).string();
    const Result written = writehorizon(examplehorizon(), path, info.format, site);
    ASSERT_TRUE(written.ok) << written.message;
    for (const std::string &file : horizonoutputs(info.format, path)) EXPECT_GT(fs::file_size(file), 100u) << file;
  }
  EXPECT_EQ(readtext(temp.file("out-apcc")), apcchorizon(examplehorizon()));
  EXPECT_EQ(readtext(temp.file("out-stellarium/horizon.txt")), landscapelist(examplehorizon()));

  // Refused, and nothing written: a GeoJSON horizon without a position.
  const Result refused = writehorizon(examplehorizon(), (folder / "x.geojson").string(), HorizonFormat::geojson, {});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("position"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "x.geojson"));
  // By the path: a path that names no format is refused with the choices.
  const Result unnamed = writehorizon(examplehorizon(), (folder / "x.txt").string(), site);
  EXPECT_FALSE(unnamed.ok);
  EXPECT_NE(unnamed.message.find(".geojson"), std::string::npos);
  EXPECT_FALSE(writehorizon(examplehorizon(), "/proc/zenitrax-no-such-folder/roof/", site).ok);
}

} // namespace
} // namespace zenitrax
