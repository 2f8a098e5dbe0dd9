/*
 * Saves hand-filled station surveys into survey files, loads them back and compares, then damages
 * such files and checks that they are refused. filledfigures() makes one day, filledstation()
 * joins two of them with a header and counts, and savestation() and loadstation() each go through
 * a file once. expectsamestation() is the shared measure of equality. The test of repeated saves
 * keeps one SurveyFile open and counts the rows that its saves write. Damage is done with plain
 * SQL on copies of a good file.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/quality/qualitytext.h"
#include "core/survey/stationnotes.h"
#include "products/surveyfile/sqlitedb.h"
#include "products/surveyfile/surveyfile.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

using testsupport::TempFolder;

// A day's figures with every field away from its default and from the other
// day's: bands in an order that is not the table's, one without sky cells,
// sums that are no round decimals.
QualityFigures filledfigures(int seed, bool observedelevation) {
  QualityFigures figures;
  figures.mask = 7.5;
  for (std::size_t s = 0; s < figures.systems.size(); ++s) {
    if (s == 2) continue; // a system of no observation: no row
    SystemQuality &q = figures.systems[s];
    // The eleven fields take the numbers from next + 1 on. Systems lie 20 apart and days 1000, so
    // no two of these counts agree and a swapped column shows. For seed 1 and system 3 they run
    // from 1061 to 1071.
    std::uint64_t next = 1000 * static_cast<std::uint64_t>(seed) + 20 * s;
    for (std::uint64_t *field :
         {&q.expected, &q.observed, &q.expectedabovemask, &q.observedabovemask, &q.satelliteepochs,
          &q.phaseobservations, &q.slips, &q.losslockslips, &q.geometryfreeslips, &q.widelaneslips, &q.recordedslips})
      *field = ++next;
  }
  const struct {
    GnssSystem system;
    char band;
    bool sky;
  } bands[] = {{GnssSystem::gps, '2', true}, {GnssSystem::gps, '1', true}, {GnssSystem::galileo, '5', false}};
  for (const auto &made : bands) {
    BandMultipath &band = figures.multipath.emplace_back();
    band.system = made.system;
    band.band = made.band;
    band.arcs = 11 + seed;
    band.shortarcpoints = 3;
    // Thirds and sevenths have no exact decimal form, so a sum that went through rounded text
    // would come back different; the figures are compared with ==.
    band.abovemask = {0.1 * seed + 1.0 / 3.0, 4000};
    // The first and the last bin are filled, and below the first and the last sky cell, so an
    // index off by one at either end shows.
    band.elevationbins[0] = {2.0 / 7.0, 12};
    band.elevationbins[kQualityElevationBins - 1] = {1e-9, 1};
    if (!made.sky) continue;
    band.sky.resize(kQualitySkyCells);
    band.sky[0] = {0.5, 2};
    band.sky[kQualitySkyCells - 1] = {3.0 / 11.0 + seed, 9};
    band.sky[400] = {0.0, 0}; // an empty cell among them
  }
  figures.observedelevation = observedelevation;
  // A negative elevation is a valid value here: -1.15625 for seed 1, which is exact in binary. A
  // day without observed elevations has 90.
  figures.lowestelevation = observedelevation ? -0.15625 - seed : 90.0;
  figures.epochs = 2879 + seed;
  figures.unplaced = 15;
  figures.unknownchannel = 4;
  figures.receivertype = "SEPT POLARX5";
  figures.receivernumber = std::to_string(3079701 + seed);
  figures.receiverversion = "5.4.0-patch1";
  figures.antennatype = "ASH701945E_M    NONE";
  figures.antennanumber = "6200\xB0"; // 8-bit text as a header may carry it
  return figures;
}

StationIntake filledstation() {
  StationIntake intake;
  StationHeader header;
  header.version = 3.04;
  header.compact = true;
  header.marker = "NYA1";
  header.receivertype = "TRIMBLE NETR9";
  header.receivernumber = "5207K82137";
  header.receiverversion = "5.52";
  header.antennatype = "ASH701073.1     SNOW";
  header.antennanumber = "CRG0117";
  // Differs from the station position set below, as the header's receiver and antenna differ from
  // those of the days, so that a mix-up of the two shows.
  header.position = std::array<double, 3>{1202433.9, 252632.3, 6237772.5};
  header.interval = 30.0;
  header.strengthunit = "DBHZ";
  header.strengthflags = true;
  header.strengthnote = true;
  header.timesystem = 'R';
  intake.header = header;
  intake.station = Ecef{1202434.125, 252632.5, 6237773.0};
  intake.settings.mask = 7.5;
  StationCounts &counts = intake.counts;
  // This assigns the whole struct, its arrays included, so the entries per system have to be set
  // after it.
  counts = {2, 5758, 1, 3, 4, 5, {}, {}, {}, 6};
  counts.observed[1] = 90000;
  counts.observed[3] = 70000;
  // Index 2 is the system that the printed statistics call GLONASS.
  counts.withoutorbit[2] = 26465;
  counts.unhealthy[2] = 12;
  intake.days.push_back({19848, {filledfigures(1, true), {}}});
  intake.days.push_back({19849, {filledfigures(2, false), {}}});
  return intake;
}

void expectsamestation(const StationIntake &a, const StationIntake &b) {
  // A failed ASSERT leaves this function only, not the calling test. It comes first so that
  // b.header is not read when just one side has a header.
  ASSERT_EQ(a.header.has_value(), b.header.has_value());
  if (a.header) {
    const StationHeader &x = *a.header, &y = *b.header;
    EXPECT_EQ(x.version, y.version);
    EXPECT_EQ(x.compact, y.compact);
    EXPECT_EQ(x.marker, y.marker);
    EXPECT_EQ(x.receivertype, y.receivertype);
    EXPECT_EQ(x.receivernumber, y.receivernumber);
    EXPECT_EQ(x.receiverversion, y.receiverversion);
    EXPECT_EQ(x.antennatype, y.antennatype);
    EXPECT_EQ(x.antennanumber, y.antennanumber);
    EXPECT_EQ(x.position, y.position);
    EXPECT_EQ(x.interval, y.interval);
    EXPECT_EQ(x.strengthunit, y.strengthunit);
    EXPECT_EQ(x.strengthflags, y.strengthflags);
    EXPECT_EQ(x.strengthnote, y.strengthnote);
    EXPECT_EQ(x.timesystem, y.timesystem);
  }
  EXPECT_EQ(a.station, b.station);
  EXPECT_TRUE(a.counts == b.counts);
  EXPECT_EQ(a.settings.mask, b.settings.mask);
  ASSERT_EQ(a.days.size(), b.days.size());
  for (std::size_t d = 0; d < a.days.size(); ++d) {
    SCOPED_TRACE(a.days[d].day);
    EXPECT_EQ(a.days[d].day, b.days[d].day);
    EXPECT_TRUE(a.days[d].quality.figures == b.days[d].quality.figures);
  }
}

// The parts of a survey beside the station files': empty, as a station
// survey's grids do not matter here.
struct Parts {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
};

Result savestation(const std::string &path, const StationIntake *station) {
  // Opening takes survey parts as well as saving, so the file is opened with one pair and the
  // other pair is saved.
  Parts parts, empty;
  SurveyFile file;
  if (const Result opened = file.open(path, *empty.sky, *empty.signals); !opened.ok) return opened;
  return file.save(*parts.sky, *parts.signals, station);
}

// GoogleTest's fatal assertions need a function that returns void, so this one records a failure
// and hands ok back for the caller to assert on.
StationIntake loadstation(const std::string &path, bool &ok) {
  Parts parts;
  StationIntake loaded;
  const Result result = loadsurveyfile(path, *parts.sky, *parts.signals, &loaded);
  EXPECT_TRUE(result.ok) << result.message;
  ok = result.ok;
  return loaded;
}

std::vector<std::string> tablenames(const std::string &path) {
  sqlite::Database db;
  std::vector<std::string> names;
  if (!db.open(path, false)) return names;
  // sqlite_schema lists indexes as well as tables. Ordering by name makes the lists of two files
  // comparable.
  sqlite::Statement rows(db, "SELECT name FROM sqlite_schema ORDER BY name");
  while (rows.step()) names.push_back(rows.text(0));
  return names;
}

// What --stats prints of the station files: the figures summed over the
// days, the orbits and the strengths.
std::string printed(const StationIntake &intake) { return stationstatstext(&intake); }

TEST(StationTables, FiguresAndFactsComeBackAsSaved) {
  TempFolder folder("stationtables");
  const std::string path = folder.file("station.zsv");
  const StationIntake saved = filledstation();
  ASSERT_TRUE(savestation(path, &saved).ok);
  bool ok = false;
  const StationIntake loaded = loadstation(path, ok);
  ASSERT_TRUE(ok);
  expectsamestation(saved, loaded);
  EXPECT_EQ(printed(saved), printed(loaded));
  EXPECT_NE(printed(loaded).find("orbits: GLONASS 26465"), std::string::npos) << printed(loaded);
  EXPECT_NE(printed(loaded).find("strengths: written as the 1-9 flag"), std::string::npos);

  // Opened to continue, the survey comes back the same way.
  Parts parts;
  StationIntake continued;
  SurveyFile file;
  ASSERT_TRUE(file.open(path, *parts.sky, *parts.signals, &continued).ok);
  expectsamestation(saved, continued);
}

// A save writes the station rows only where they changed: nothing when
// nothing did, one day's rows when one day's figures did.
TEST(StationTables, ASaveWritesOnlyTheDaysThatChanged) {
  TempFolder folder("stationtables");
  const std::string path = folder.file("station.zsv");
  StationIntake station = filledstation();
  Parts parts;
  SurveyFile file;
  ASSERT_TRUE(file.open(path, *parts.sky, *parts.signals, nullptr).ok);
  ASSERT_TRUE(file.save(*parts.sky, *parts.signals, &station).ok);
  // rowswritten() is about the last save and not a running total: the next save, with nothing
  // changed, gives 1.
  const std::uint64_t first = file.rowswritten();
  ASSERT_TRUE(file.save(*parts.sky, *parts.signals, &station).ok);
  EXPECT_EQ(file.rowswritten(), 1u) << "the survey row alone";

  // One changed count makes the whole day be written again, 1 + 1 + 6 + 3 + 6 + 4 = 21 rows with
  // the survey row. Sky cell 400, set with no points, is not among them, so each of the two bands
  // with a sky adds two cells.
  station.days[1].quality.figures.systems[0].slips += 1;
  ASSERT_TRUE(file.save(*parts.sky, *parts.signals, &station).ok);
  // The survey row, then day 2: its row, 6 systems, 3 bands, 2 + 2 + 2 elevation bins, 2 + 2 sky cells.
  EXPECT_EQ(file.rowswritten(), 1u + 1 + 6 + 3 + 6 + 4);
  EXPECT_LT(file.rowswritten(), first);

  station.counts.epochs += 1;
  // The rows of a day that has left the intake must go from the file too, or the reload would
  // bring back two days. That reload opens the file while this SurveyFile still exists.
  station.days.erase(station.days.begin());
  ASSERT_TRUE(file.save(*parts.sky, *parts.signals, &station).ok);
  bool ok = false;
  expectsamestation(station, loadstation(path, ok));
}

// A survey of NMEA alone keeps the tables it always had; a file without the
// station tables (of that survey, or of an earlier version) opens as a survey
// of no station file, and gets them at its first save with station figures.
TEST(StationTables, AFileWithoutThemOpensAndGetsThemWhenNeeded) {
  TempFolder folder("stationtables");
  const std::string plain = folder.file("plain.zsv");
  const std::string none = folder.file("none.zsv");
  ASSERT_TRUE(savestation(plain, nullptr).ok);
  // An intake without a header and a null pointer mean the same to a save, so both files must hold
  // the same tables.
  const StationIntake noheader; // a survey that read no station file
  ASSERT_TRUE(savestation(none, &noheader).ok);
  const std::vector<std::string> tables = tablenames(plain);
  ASSERT_FALSE(tables.empty());
  EXPECT_EQ(tablenames(none), tables);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "station"), 0);

  bool ok = false;
  const StationIntake loaded = loadstation(plain, ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(loaded.header.has_value());
  EXPECT_TRUE(loaded.days.empty());

  Parts parts;
  StationIntake continued;
  SurveyFile file;
  ASSERT_TRUE(file.open(plain, *parts.sky, *parts.signals, &continued).ok);
  const StationIntake station = filledstation();
  ASSERT_TRUE(file.save(*parts.sky, *parts.signals, &station).ok);
  expectsamestation(station, loadstation(plain, ok));
  sqlite::Database db;
  std::int64_t version = 0;
  // Adding the station tables does not raise the file's version, which is still 1 after the save.
  ASSERT_TRUE(db.open(plain, false) && db.pragmainteger("user_version", version));
  EXPECT_EQ(version, 1);
}

// Damaged station tables are refused like any damaged survey file, and the
// file is left as it is.
TEST(StationTables, DamagedRowsAreRefusedUntouched) {
  TempFolder folder("stationtables");
  const std::string good = folder.file("good.zsv");
  const StationIntake station = filledstation();
  ASSERT_TRUE(savestation(good, &station).ok);
  struct Case {
    std::string name;
    std::string sql;
    std::string says;
  };
  // Each statement breaks one rule, and the text beside it is the part of the message expected for
  // it. kQualitySkyCells is one past the last cell, and 9e999 is beyond the range of a double, so
  // SQLite reads it as infinity. Moving band position 1 to 7 leaves 0, 2, 7 where 0, 1, 2 is
  // needed. Position 2 is the Galileo band without a sky, so sky cells moved to it have no place.
  const Case cases[] = {
      {"half a position", "UPDATE station SET header_y = NULL", "station row out of range"},
      {"a negative count", "UPDATE station SET epochs = -1", "station row out of range"},
      {"a mask beyond the zenith", "UPDATE station SET mask = 91", "station row out of range"},
      {"two station rows",
       "INSERT INTO station SELECT 2, * FROM (SELECT marker, rinex_version, compact, "
       "receiver_type, receiver_number, receiver_version, antenna_type, antenna_number, "
       "header_x, header_y, header_z, station_x, station_y, station_z, interval, "
       "strength_unit, strength_flags, strength_note, time_system, mask, headers, epochs, "
       "power_failures, event_records, slip_records, unplaced_epochs, without_signal "
       "FROM station)",
       "more than one station row"},
      {"a system beyond the counts", "UPDATE station_systems SET system = 16 WHERE system = 1",
       "station system out of range"},
      {"an infinite lowest elevation", "UPDATE quality_days SET lowest_elevation = 9e999", "quality day out of range"},
      {"a system of no day", "UPDATE quality_systems SET day = 1 WHERE system = 1 AND day = 19849",
       "quality system of no day or system"},
      {"a band of no digit", "UPDATE quality_bands SET band = 'X' WHERE position = 0",
       "multipath band of no day, system or band"},
      {"bands out of order", "UPDATE quality_bands SET position = 7 WHERE position = 1",
       "multipath bands out of order or repeated"},
      {"a negative sum", "UPDATE quality_bands SET sum_squares = -1 WHERE position = 0",
       "multipath band's sums out of range"},
      {"a sky cell beyond the sky",
       "UPDATE quality_cells SET cell = " + std::to_string(kQualitySkyCells) +
           " WHERE kind = 'sky' AND cell = " + std::to_string(kQualitySkyCells - 1),
       "multipath cell out of range"},
      {"a sky cell of a band without sky", "UPDATE quality_cells SET position = 2 WHERE kind = 'sky' AND position = 0",
       "multipath cell out of range"},
      {"days without the station row", "DELETE FROM station", "quality days without a station row"},
      {"a table missing", "DROP TABLE quality_cells", "damaged survey file"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    const std::string path = folder.file(row.name + ".zsv");
    std::filesystem::copy_file(good, path);
    {
      // The inner block closes this connection before the file's bytes are read and before the
      // loader opens the file.
      sqlite::Database db;
      // With foreign keys and check constraints switched off, SQLite does not stop the damage on
      // their account, and it is left to the loader to notice it.
      ASSERT_TRUE(db.open(path, false) &&
                  db.exec("PRAGMA foreign_keys = OFF; PRAGMA ignore_check_constraints = ON; " + row.sql))
          << db.error();
    }
    // Taken after the damage, so the comparison at the end shows what the loader did to the file
    // and not what the SQL did.
    const std::vector<std::uint8_t> before = testsupport::readbytes(path);
    Parts parts;
    StationIntake loaded;
    const Result result = loadsurveyfile(path, *parts.sky, *parts.signals, &loaded);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("damaged survey file"), std::string::npos) << result.message;
    // The general text alone would also pass for a file refused on other grounds; this part ties
    // the refusal to the damage done.
    EXPECT_NE(result.message.find(row.says), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("left as it is"), std::string::npos) << result.message;
    EXPECT_EQ(testsupport::readbytes(path), before);
  }
}

} // namespace
} // namespace zenitrax
