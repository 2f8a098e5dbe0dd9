#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/sky/resumefile.h"
#include "products/surveyfile/sqlitedb.h"
#include "products/surveyfile/surveyfile.h"
#include "support/files.h"
#include "support/simulatedsurvey.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

using testsupport::TempFolder;

// A signal-aware survey with every field away from its default: layers of
// several systems (one of an unknown talker), day slices (the undated one
// too), an epoch under way, a clock with fractions, position bins.
void fillsignals(SignalSurvey &survey, std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto fill = [&random](SignalLayer &layer, int cells) {
    for (int i = 0; i < cells; ++i) {
      const auto cell = static_cast<std::size_t>(random() % kCellCount);
      const std::uint32_t seen = 1 + random() % 50;
      const std::uint32_t tracked = random() % (seen + 1);
      layer.inview.cell(cell) += seen;
      layer.tracked.cell(cell) += tracked;
      layer.cn0sum.cell(cell) += std::uint64_t{tracked} * (20 + random() % 30) + (std::uint64_t{1} << 33);
      layer.reports += seen;
      layer.trackedreports += tracked;
      layer.cn0total += tracked * 40;
    }
    addsatellite(layer.satellites, static_cast<int>(random() % 1024));
    addsatellite(layer.satellites, 1023);
  };
  fill(survey.combined, 3000);
  for (const LayerKey key : {LayerKey{GnssSystem::gps, {}, 1}, LayerKey{GnssSystem::gps, {}, 8},
                             LayerKey{GnssSystem::galileo, {}, 7}, LayerKey{GnssSystem::other, {'Z', 'Q'}, 0}})
    fill(layerfor(survey, key), 2000);
  for (const std::int32_t day : {kUndatedDay, 20469, 20470}) {
    DaySlice slice;
    slice.day = day;
    slice.epochs = 1000 + random() % 100;
    fill(slice.combined, 500);
    survey.days.push_back(std::move(slice));
  }
  survey.epoch.open = true;
  survey.epoch.hastime = true;
  survey.epoch.sentencetime = 3723.25;
  survey.epoch.reports = {{GnssSystem::beidou, {}, 42, 17, 301, 38}, {GnssSystem::other, {'Z', 'Q'}, 3, -1, -1, 0}};
  survey.epoch.cycles = {{{'G', 'P'}, 8, 2}, {{'G', 'B'}, 5, 1}};
  survey.clock = {true, true, 1768521600.5, 1768607999.75, 1768607999.75, 86399.25, true, 1768608123.0};
  for (int b = 0; b < 30; ++b)
    survey.position.bins.push_back({48.1173 * 60 + b * 1e-9, 11.5167 * 60 - b * 1e-9, b == 29 ? 17u : 60u});
  survey.position.fixes = 29 * 60 + 17;
  survey.position.movingrun = 3;
  survey.position.longestmovingrun = 12;
  survey.position.fastest = 0.731;
  survey.lowestelevation = 0;
  survey.lowesttrackedelevation = 2;
  survey.gsvsentences = 123456789;
  survey.epochs = 86400;
}

void expectsamelayer(const SignalLayer &a, const SignalLayer &b) {
  EXPECT_TRUE(a.key == b.key);
  EXPECT_TRUE(a.inview == b.inview);
  EXPECT_TRUE(a.tracked == b.tracked);
  EXPECT_TRUE(a.cn0sum == b.cn0sum);
  EXPECT_EQ(a.reports, b.reports);
  EXPECT_EQ(a.trackedreports, b.trackedreports);
  EXPECT_EQ(a.cn0total, b.cn0total);
  EXPECT_TRUE(a.satellites == b.satellites);
}

// Every field the survey file keeps, bit for bit.
void expectsamesurvey(const SkyState &sky, const SignalSurvey &signals, const SkyState &sky2,
                      const SignalSurvey &signals2) {
  EXPECT_EQ(buildresumeimage(sky), buildresumeimage(sky2));
  EXPECT_EQ(sky.maxcoverage, sky2.maxcoverage);
  EXPECT_EQ(sky.satsinview, sky2.satsinview);
  for (int e = 1; e <= kSatListEntries; ++e) {
    EXPECT_EQ(sky.sat(e).prn, sky2.sat(e).prn);
    EXPECT_EQ(sky.sat(e).snr, sky2.sat(e).snr);
    EXPECT_EQ(sky.sat(e).elevation, sky2.sat(e).elevation);
    EXPECT_EQ(sky.sat(e).azimuth, sky2.sat(e).azimuth);
    EXPECT_EQ(sky.sat(e).positionknown, sky2.sat(e).positionknown);
  }
  EXPECT_EQ(sky.msgsatcount, sky2.msgsatcount);
  EXPECT_EQ(sky.latitudetext, sky2.latitudetext);
  EXPECT_EQ(sky.longitudetext, sky2.longitudetext);
  EXPECT_EQ(sky.positionoutofrange, sky2.positionoutofrange);

  expectsamelayer(signals.combined, signals2.combined);
  ASSERT_EQ(signals.layers.size(), signals2.layers.size());
  for (std::size_t i = 0; i < signals.layers.size(); ++i) expectsamelayer(signals.layers[i], signals2.layers[i]);
  ASSERT_EQ(signals.days.size(), signals2.days.size());
  for (std::size_t i = 0; i < signals.days.size(); ++i) {
    EXPECT_EQ(signals.days[i].day, signals2.days[i].day);
    EXPECT_EQ(signals.days[i].epochs, signals2.days[i].epochs);
    expectsamelayer(signals.days[i].combined, signals2.days[i].combined);
  }
  const EpochState &e1 = signals.epoch, &e2 = signals2.epoch;
  EXPECT_EQ(e1.open, e2.open);
  EXPECT_EQ(e1.hastime, e2.hastime);
  EXPECT_EQ(e1.sentencetime, e2.sentencetime);
  ASSERT_EQ(e1.reports.size(), e2.reports.size());
  const auto report = [](const EpochReport &r) {
    return std::make_tuple(r.system, r.talker, r.satellite, r.elevation, r.azimuth, r.cn0);
  };
  for (std::size_t i = 0; i < e1.reports.size(); ++i) EXPECT_TRUE(report(e1.reports[i]) == report(e2.reports[i]));
  ASSERT_EQ(e1.cycles.size(), e2.cycles.size());
  const auto cycle = [](const EpochCycle &c) { return std::make_tuple(c.talker, c.signal, c.message); };
  for (std::size_t i = 0; i < e1.cycles.size(); ++i) EXPECT_TRUE(cycle(e1.cycles[i]) == cycle(e2.cycles[i]));
  const SurveyClock &c1 = signals.clock, &c2 = signals2.clock;
  EXPECT_EQ(
      std::make_tuple(c1.started, c1.dated, c1.first, c1.last, c1.current, c1.covered, c1.haspending, c1.pending),
      std::make_tuple(c2.started, c2.dated, c2.first, c2.last, c2.current, c2.covered, c2.haspending, c2.pending));
  const PositionFixes &p1 = signals.position, &p2 = signals2.position;
  ASSERT_EQ(p1.bins.size(), p2.bins.size());
  const auto bin = [](const PositionBin &b) { return std::make_tuple(b.latitudesum, b.longitudesum, b.fixes); };
  for (std::size_t i = 0; i < p1.bins.size(); ++i) EXPECT_TRUE(bin(p1.bins[i]) == bin(p2.bins[i]));
  EXPECT_EQ(std::make_tuple(p1.fixes, p1.movingrun, p1.longestmovingrun, p1.fastest),
            std::make_tuple(p2.fixes, p2.movingrun, p2.longestmovingrun, p2.fastest));
  EXPECT_EQ(signals.lowestelevation, signals2.lowestelevation);
  EXPECT_EQ(signals.lowesttrackedelevation, signals2.lowesttrackedelevation);
  EXPECT_EQ(signals.gsvsentences, signals2.gsvsentences);
  EXPECT_EQ(signals.epochs, signals2.epochs);
}

struct Survey {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
};

Survey filledsurvey() {
  Survey survey;
  survey.sky = testsupport::simulatedsurvey({0.5, 3, SimulatedSite::garden});
  survey.sky->lowestSNR = 11;
  survey.sky->SNRarray[5] = -7; // shifted sums can go below zero
  survey.sky->sat(15) = {77, 12, 359, 0, false};
  survey.sky->msgsatcount = {0, 4, 3, 2};
  survey.sky->positionoutofrange = true;
  fillsignals(*survey.signals, 5);
  return survey;
}

Survey loaded(const std::string &path) {
  Survey survey;
  const Result read = loadsurveyfile(path, *survey.sky, *survey.signals);
  EXPECT_TRUE(read.ok) << read.message;
  return survey;
}

std::string integrity(const std::string &path) {
  sqlite::Database db;
  if (!db.open(path, false)) return db.error();
  sqlite::Statement check(db, "PRAGMA integrity_check");
  return check.step() ? check.text(0) : db.error();
}

TEST(SurveyFile, RoundTripKeepsEverySurveyFieldAndWritesOnlyWhatChanged) {
  TempFolder folder("surveyfile");
  const std::string path = folder.file("site.zsv");
  Survey original = filledsurvey();
  {
    SurveyFile file;
    Survey empty;
    ASSERT_TRUE(file.open(path, *empty.sky, *empty.signals).ok);
    EXPECT_FALSE(std::filesystem::exists(path)) << "made at the first save, not before";
    const Result saved = file.save(*original.sky, *original.signals);
    ASSERT_TRUE(saved.ok) << saved.message;
  }
  EXPECT_EQ(integrity(path), "ok");
  Survey back = loaded(path);
  expectsamesurvey(*original.sky, *original.signals, *back.sky, *back.signals);

  // Continued: a save after a few changes writes those rows and no others.
  SurveyFile file;
  Survey continued;
  ASSERT_TRUE(file.open(path, *continued.sky, *continued.signals).ok);
  EXPECT_TRUE(file.existed());
  ASSERT_TRUE(file.save(*continued.sky, *continued.signals).ok);
  EXPECT_EQ(file.rowswritten(), 1u) << "nothing changed: the survey row only";
  continued.sky->coveragearray[cellindex(30, 100)] += 1;
  continued.sky->SNRarray[cellindex(30, 100)] += 20;
  SignalLayer &gps = layerfor(*continued.signals, LayerKey{GnssSystem::gps, {}, 1});
  gps.inview.cell(cellindex(12, 5)) += 1;
  gps.reports += 1;
  SignalLayer &glonass = layerfor(*continued.signals, LayerKey{GnssSystem::glonass, {}, 1});
  glonass.inview.cell(cellindex(80, 359)) = 1;
  glonass.reports = 1;
  continued.signals->position.bins.back().fixes += 1;
  ASSERT_TRUE(file.save(*continued.sky, *continued.signals).ok);
  // survey row, 2 sky rows, GPS totals and row, new GLONASS layer row, totals and row, a position bin
  EXPECT_EQ(file.rowswritten(), 1u + 2 + 2 + 3 + 1);
  Survey again = loaded(path);
  expectsamesurvey(*continued.sky, *continued.signals, *again.sky, *again.signals);
}

// Files that are no survey file of this version are refused with a message
// that says why, and not one byte of them changes.
TEST(SurveyFile, ForeignNewerAndDamagedFilesAreRefusedUntouched) {
  TempFolder folder("surveyfile");
  const std::string good = folder.file("good.zsv");
  {
    Survey survey = filledsurvey();
    SurveyFile file;
    Survey empty;
    ASSERT_TRUE(file.open(good, *empty.sky, *empty.signals).ok);
    ASSERT_TRUE(file.save(*survey.sky, *survey.signals).ok);
  }
  const std::vector<std::uint8_t> goodbytes = testsupport::readbytes(good);
  ASSERT_GT(goodbytes.size(), 8192u);
  const auto altered = [&](const std::string &name, const std::string &sql) {
    const std::string path = folder.file(name);
    std::filesystem::copy_file(good, path);
    sqlite::Database db;
    EXPECT_TRUE(db.open(path, false) && db.exec("PRAGMA ignore_check_constraints = ON; " + sql)) << db.error();
    return path;
  };
  struct Case {
    std::string name;
    std::string path;
    std::string says;
  };
  const std::string text = folder.file("notes.txt");
  ASSERT_TRUE(testsupport::writetext(text, "$GPGSV,1,1,00*79\r\n"));
  const std::string resume = folder.file("site.skl");
  ASSERT_TRUE(saveforresume(*filledsurvey().sky, resume).ok);
  const std::string half = folder.file("half.zsv");
  ASSERT_TRUE(testsupport::writebytes(
      half, std::vector<std::uint8_t>(goodbytes.begin(), goodbytes.begin() + goodbytes.size() / 2)));
  const std::string other = folder.file("other.db");
  {
    sqlite::Database db;
    ASSERT_TRUE(db.open(other, true) && db.exec("CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x')"));
  }
  const Case cases[] = {
      {"text", text, "not an SQLite database"},
      {"resume file", resume, "not an SQLite database"},
      {"another program's database", other, "another program"},
      {"another application ID", altered("app.zsv", "PRAGMA application_id = 1"), "another program"},
      {"newer format", altered("newer.zsv", "PRAGMA user_version = 2"),
       "newer version of zenitrax (survey file format 2"},
      {"no format version", altered("unversioned.zsv", "PRAGMA user_version = 0"), "no format version"},
      {"cut in half", half, "damaged SQLite database"},
      {"a grid row cut short", altered("row.zsv", "UPDATE layer_rows SET cells = substr(cells, 2) WHERE rowid = 3"),
       "damaged survey file (a grid row of the wrong kind or size)"},
      {"a row beyond the grid", altered("beyond.zsv", "UPDATE sky_rows SET elevation = 91 WHERE rowid = 1"), "damaged"},
      {"a layer of no system", altered("system.zsv", "UPDATE layers SET system = 9 WHERE id = 2"), "damaged"},
      {"an infinite time", altered("time.zsv", "UPDATE survey SET clock_last = 9e999"),
       "damaged survey file (a number of the survey row is out of range)"},
      {"an infinite position", altered("fix.zsv", "UPDATE position_bins SET latitude_sum = -9e999"),
       "damaged survey file (a position bin out of range)"},
      {"no survey row", altered("norow.zsv", "DELETE FROM survey"), "damaged survey file (no survey row)"},
      {"a table missing", altered("notable.zsv", "DROP TABLE epoch_cycles"), "damaged"},
      {"an epoch report beyond the grid", altered("epochcell.zsv", "UPDATE epoch_reports SET elevation = 91"),
       "damaged survey file (an epoch report out of range)"},
      {"a satellite number that would wrap",
       altered("epochwrap.zsv", "UPDATE epoch_reports SET satellite = 65536 + 42 WHERE satellite = 42"),
       "damaged survey file (an epoch report out of range)"},
      {"a satellite beyond any system's numbering",
       altered("epochnumber.zsv", "UPDATE epoch_reports SET satellite = 5000 WHERE satellite = 42"),
       "damaged survey file (epoch reports out of range or order)"},
      {"epoch reports out of order", altered("epochorder.zsv", "UPDATE epoch_reports SET position = -position"),
       "damaged survey file (epoch reports out of range or order)"},
      {"a cycle's message of two digits", altered("cycle.zsv", "UPDATE epoch_cycles SET message = 12"),
       "damaged survey file (an epoch cycle out of range)"},
      {"a folder", folder.path().string(), "no regular file"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    const bool isfile = std::filesystem::is_regular_file(row.path);
    const std::vector<std::uint8_t> before = isfile ? testsupport::readbytes(row.path) : std::vector<std::uint8_t>{};
    for (const bool forsaving : {true, false}) {
      Survey survey;
      Result result;
      if (forsaving) {
        SurveyFile file;
        result = file.open(row.path, *survey.sky, *survey.signals);
      } else {
        result = loadsurveyfile(row.path, *survey.sky, *survey.signals);
      }
      EXPECT_FALSE(result.ok);
      EXPECT_NE(result.message.find(row.says), std::string::npos) << result.message;
      EXPECT_NE(result.message.find("left as it is"), std::string::npos) << result.message;
    }
    if (isfile) {
      EXPECT_EQ(testsupport::readbytes(row.path), before);
    }
    EXPECT_FALSE(std::filesystem::exists(row.path + "-journal"));
  }
}

TEST(SurveyFile, EmptyFileBecomesASurveyAndASecondWriterIsRefused) {
  TempFolder folder("surveyfile");
  const std::string path = folder.file("site.zsv");
  ASSERT_TRUE(testsupport::writetext(path, ""));
  Survey survey = filledsurvey();
  SurveyFile first, second;
  Survey a, b;
  ASSERT_TRUE(first.open(path, *a.sky, *a.signals).ok);
  EXPECT_FALSE(first.existed());
  ASSERT_TRUE(first.save(*survey.sky, *survey.signals).ok);
  ASSERT_TRUE(second.open(path, *b.sky, *b.signals).ok);
  ASSERT_TRUE(first.save(*survey.sky, *survey.signals).ok);
  // The second run's survey is older than the file's now: saving it would
  // throw away what the first saved.
  const Result refused = second.save(*b.sky, *b.signals);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("saved by another program"), std::string::npos) << refused.message;
  Survey back = loaded(path);
  expectsamesurvey(*survey.sky, *survey.signals, *back.sky, *back.signals);
}

// The survey after save n of the crash test: each save adds to a few cells of
// every layer, and every tenth rewrites whole grids, so that saves of very
// different sizes are cut short.
void crashstep(Survey &survey, int n) {
  const auto cell = [n](int k) {
    return static_cast<std::size_t>(cellindex((n * 7 + k) % 91, (n * 13 + k * 31) % 360));
  };
  survey.sky->coveragearray[cell(0)] += 1;
  survey.sky->SNRarray[cell(0)] += n;
  for (SignalLayer &layer : survey.signals->layers) {
    for (int k = 0; k < 5; ++k) layer.inview.cell(cell(k)) += 1;
    if (n % 10 == 0)
      for (std::size_t at = 0; at < kCellCount; ++at) layer.cn0sum.cell(at) += 1;
    layer.reports += 5;
  }
  survey.signals->epochs = static_cast<std::uint64_t>(n);
}

TEST(SurveyFile, KillDuringSavesLeavesTheLastSavedSurvey) {
  TempFolder folder("surveyfile");
  std::mt19937 random(20260116);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string path = folder.file("site" + std::to_string(round) + ".zsv");
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipefd[0]);
      Survey survey;
      fillsignals(*survey.signals, 7);
      SurveyFile file;
      Survey empty;
      if (!file.open(path, *empty.sky, *empty.signals).ok) ::_exit(2);
      for (int n = 1;; ++n) {
        crashstep(survey, n);
        if (!file.save(*survey.sky, *survey.signals).ok) ::_exit(3);
        if (::write(pipefd[1], &n, sizeof n) != sizeof n) ::_exit(4);
      }
    }
    ::close(pipefd[1]);
    // Some saves first, then a kill at any moment of the next ones.
    int first = 0;
    ASSERT_EQ(::read(pipefd[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;
    int last = first;
    for (int n = 0; ::read(pipefd[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) last = n;
    ::close(pipefd[0]);

    EXPECT_EQ(integrity(path), "ok");
    Survey back = loaded(path);
    // The kill may have come after a save's commit and before it was told.
    const int saved = static_cast<int>(back.signals->epochs);
    ASSERT_TRUE(saved == last || saved == last + 1) << saved << " after " << last;
    Survey expected;
    fillsignals(*expected.signals, 7);
    for (int n = 1; n <= saved; ++n) crashstep(expected, n);
    expectsamesurvey(*expected.sky, *expected.signals, *back.sky, *back.signals);
  }
}

} // namespace
} // namespace zenitrax
