#include "products/surveyfile/surveyfile.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "core/io/systemerror.h"
#include "products/surveyfile/gridrows.h"
#include "products/surveyfile/surveyschema.h"
#include "products/surveyfile/surveystored.h"
#include "version.h"

namespace zenitrax {
namespace {

using surveyformat::Grid;
using surveyformat::gridname;

Result refused(const std::string &path, const std::string &why) {
  return {false, "\"" + path + "\" " + why + "; it was left as it is"};
}

std::string utcnow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32] = "";
  if (::gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string talkertext(const std::array<char, 2> &talker) {
  return talker == std::array<char, 2>{} ? std::string() : std::string(talker.data(), 2);
}

// Whether the file starts as every SQLite database does.
bool sqliteheader(const std::string &path) {
  static constexpr char kMagic[] = "SQLite format 3";
  char start[sizeof kMagic] = {};
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = std::fread(start, 1, sizeof start, file) == sizeof start;
  std::fclose(file);
  return read && std::memcmp(start, kMagic, sizeof kMagic) == 0;
}

// Checks the marks of an open database. Empty when it is a survey file this
// program reads; "empty" when it has no tables at all (a file to make one in).
std::string checkmarks(sqlite::Database &db, const std::string &path, bool &empty) {
  empty = false;
  std::int64_t application = 0, version = 0, tables = 0;
  const auto unreadable = [&db, &path]() -> std::string {
    if (!db.notadatabase()) return "cannot be read: " + db.error();
    // SQLite says the same of a file of another kind and of a damaged database.
    if (!sqliteheader(path)) return "is no survey file (not an SQLite database)";
    return "is a damaged SQLite database (" + db.error() + ")";
  };
  if (!db.pragmainteger("application_id", application) || !db.pragmainteger("user_version", version))
    return unreadable();
  {
    sqlite::Statement count(db, "SELECT count(*) FROM sqlite_schema");
    if (!count.step()) return unreadable();
    tables = count.integer(0);
  }
  if (application == 0 && version == 0 && tables == 0) {
    empty = true;
    return {};
  }
  if (application != surveyformat::kApplicationId) return "is an SQLite database of another program, no survey file";
  if (version > surveyformat::kFormatVersion)
    return "was saved by a newer version of zenitrax (survey file format " + std::to_string(version) +
           "; this version reads format " + std::to_string(surveyformat::kFormatVersion) + " and older)";
  if (version < 1) return "is no survey file (no format version)";
  return {};
}

template <typename T>
std::int64_t integer(T value) {
  return static_cast<std::int64_t>(value);
}

std::span<const std::uint8_t> bytes(const std::string &text) {
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

// A layer's satellites as stored: each word little-endian, lowest word first.
std::array<std::uint8_t, sizeof(SatelliteSet)> satellitebytes(const SatelliteSet &satellites) {
  std::array<std::uint8_t, sizeof(SatelliteSet)> set{};
  for (std::size_t word = 0; word < satellites.size(); ++word)
    for (std::size_t k = 0; k < 8; ++k) set[word * 8 + k] = static_cast<std::uint8_t>(satellites[word] >> (8 * k));
  return set;
}

// Writes the elevation rows of a sky grid that differ from the stored ones.
// False: a failed write.
bool putskyrows(sqlite::Statement &skyrow, Grid grid, const SkyGrid<std::int32_t> &now,
                const SkyGrid<std::int32_t> &before, std::uint64_t &written) {
  for (int e = 0; e < kElevationRows; ++e) {
    if (!surveyformat::rowsdiffer(now, before, e)) continue;
    skyrow.bind(1, gridname(grid)).bind(2, integer(e)).bindblob(3, surveyformat::encoderow(now, e));
    if (!skyrow.run()) return false;
    ++written;
  }
  return true;
}

// Writes the elevation rows of a layer's grid that differ from then's; with
// no then (a layer new to the file), every row with a cell that is not zero.
template <typename Cells>
bool putlayerrows(sqlite::Statement &layerrow, std::int64_t layer, Grid grid, const Cells &now, const Cells *then,
                  std::uint64_t &written) {
  for (int e = 0; e < kElevationRows; ++e) {
    if (then != nullptr ? !surveyformat::rowsdiffer(now, *then, e) : rowiszero(now, e)) continue;
    layerrow.bind(1, layer).bind(2, gridname(grid)).bind(3, integer(e));
    if (!layerrow.bindblob(4, surveyformat::encoderow(now, e)).run()) return false;
    ++written;
  }
  return true;
}

// Writes a table of rows whole (drop, then add for each row, bound by
// bindrow) unless they are the same as stored. False: a failed write.
template <typename Row, typename Same, typename BindRow>
bool rewritetable(sqlite::Database &db, const char *drop, const char *add, const std::vector<Row> &rows,
                  const std::vector<Row> &stored, Same same, BindRow bindrow, std::uint64_t &written) {
  if (std::equal(rows.begin(), rows.end(), stored.begin(), stored.end(), same)) return true;
  sqlite::Statement empty(db, drop);
  sqlite::Statement insert(db, add);
  if (!empty.run()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bindrow(insert, i, rows[i]);
    if (!insert.run()) return false;
    ++written;
  }
  return true;
}

} // namespace

SurveyFile::SurveyFile() = default;
SurveyFile::~SurveyFile() = default;

Result SurveyFile::open(const std::string &path, SkyState &sky, SignalSurvey &signals, StationIntake *station) {
  readonly_ = false;
  const Result opened = read(path, sky, signals, station);
  stored_ = std::make_unique<Stored>();
  if (opened.ok && existed_) {
    stored_->coverage = sky.coveragearray;
    stored_->snr = sky.SNRarray;
    stored_->satlist = sky.satlist;
    stored_->signals = signals;
    if (station != nullptr && hasstation_) stored_->station = surveyformat::storedstation(*station);
  }
  return opened;
}

Result SurveyFile::openforreading(const std::string &path, SkyState &sky, SignalSurvey &signals,
                                  StationIntake *station) {
  // No copy of what was read to compare saves against (not even an empty
  // one): it is most of the time a read of a day's file takes.
  const Result opened = read(path, sky, signals, station);
  readonly_ = true;
  return opened;
}

Result SurveyFile::read(const std::string &path, SkyState &sky, SignalSurvey &signals, StationIntake *station) {
  path_ = path;
  db_.close();
  configured_ = false;
  existed_ = false;
  hasschema_ = false;
  hasstation_ = false;
  saves_ = 0;
  layerids_.clear();
  stored_.reset();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {}; // made at the first save
    return systemfailure("cannot open", path, errno);
  }
  if (!S_ISREG(info.st_mode)) return refused(path, "is no regular file, so no survey file");
  // Opened for writing even to read: a save that was killed left a journal
  // that SQLite rolls back on opening, which needs write access.
  if (!db_.open(path, false)) return {false, "cannot open \"" + path + "\": " + db_.error()};
  // Read through a mapping, not a system call per page: a day's file is
  // thousands of pages. Where mapping is not to be had SQLite reads as before.
  (void)db_.exec("PRAGMA mmap_size = 268435456");
  bool empty = false;
  if (const std::string problem = checkmarks(db_, path, empty); !problem.empty()) {
    db_.close();
    return refused(path, problem);
  }
  if (empty) return {};
  std::string problem = surveyformat::readsurvey(db_, sky, signals, saves_, layerids_);
  if (problem.empty() && !surveyformat::hasstationtables(db_, hasstation_)) problem = db_.error();
  if (problem.empty() && hasstation_ && station != nullptr) problem = surveyformat::readstation(db_, *station);
  if (!problem.empty()) {
    db_.close();
    return refused(path, "is a damaged survey file (" + problem + ")");
  }
  existed_ = true;
  hasschema_ = true;
  return {};
}

Result SurveyFile::create() {
  if (configured_) return {};
  if (!db_.isopen() && !db_.open(path_, true)) return {false, "cannot create \"" + path_ + "\": " + db_.error()};
  // A rollback journal with a full sync at each commit: the file itself holds
  // the last saved survey between saves (no write-ahead log beside it to copy
  // along), and a save that is cut short is rolled back at the next open.
  // Saves come minutes apart, so the syncs cost nothing that matters.
  if (!db_.exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON"))
    return {false, "cannot set up \"" + path_ + "\": " + db_.error()};
  configured_ = true;
  return {};
}

Result SurveyFile::save(const SkyState &sky, const SignalSurvey &signals, const StationIntake *station) {
  if (readonly_) return {false, "\"" + path_ + "\" was opened only to read"};
  assert(stored_ != nullptr && "open before save");
  if (const Result ready = create(); !ready.ok) return ready;
  rowswritten_ = 0;
  // IMMEDIATE: the write lock now, so the check of the save count below and
  // the writes see the same file.
  if (!db_.exec("BEGIN IMMEDIATE")) return {false, "cannot save to \"" + path_ + "\": " + db_.error()};
  const auto ids = layerids_;
  const bool hadstation = hasstation_;
  auto storedstation = stored_->station;
  Result written = writechanges(sky, signals, station);
  if (written.ok && !db_.exec("COMMIT")) written = {false, "cannot save to \"" + path_ + "\": " + db_.error()};
  if (!written.ok) {
    // Nothing of this save stays: what is stored is still what stored_ says.
    // A failed rollback leaves the journal for SQLite to roll back at the next open.
    (void)db_.exec("ROLLBACK");
    layerids_ = ids;
    hasstation_ = hadstation;
    stored_->station = std::move(storedstation);
    return written;
  }
  hasschema_ = true;
  ++saves_;
  stored_->coverage = sky.coveragearray;
  stored_->snr = sky.SNRarray;
  stored_->satlist = sky.satlist;
  stored_->signals = signals;
  return {};
}

Result SurveyFile::writechanges(const SkyState &sky, const SignalSurvey &signals, const StationIntake *station) {
  if (const Result claimed = claimfile(); !claimed.ok) return claimed;
  if (!writescalars(sky, signals) || !writesatlist(sky) || !writeskyrows(sky) || !writelayers(signals) ||
      !writepositionbins(signals.position.bins) || !writeepoch(signals.epoch))
    return savefailed();
  // A survey of no station file leaves the file's tables as they were.
  if (station != nullptr && station->counts.headers > 0 && !writestationpart(*station)) return savefailed();
  return {};
}

// The station tables are made at the first save with station figures, in a
// new file as in one an earlier version made.
bool SurveyFile::writestationpart(const StationIntake &station) {
  if (!hasstation_) {
    if (!db_.exec(surveyformat::stationschemasql())) return false;
    hasstation_ = true;
    stored_->station.reset();
  }
  surveyformat::StationStored now = surveyformat::storedstation(station);
  if (!surveyformat::writestation(db_, now, stored_->station ? &*stored_->station : nullptr, rowswritten_))
    return false;
  stored_->station = std::move(now);
  return true;
}

Result SurveyFile::savefailed() const { return {false, "cannot save to \"" + path_ + "\": " + db_.error()}; }

// Makes the tables in a file new to the survey; refuses a file that another
// program made or saved to since it was opened.
Result SurveyFile::claimfile() {
  if (!hasschema_) {
    bool empty = false;
    if (const std::string problem = checkmarks(db_, path_, empty); !problem.empty() || !empty)
      return {false, "\"" + path_ + "\" was changed by another program since it was opened; not saved"};
    const std::string schema = surveyformat::schemasql() +
                               "PRAGMA application_id = " + std::to_string(surveyformat::kApplicationId) +
                               "; PRAGMA user_version = " + std::to_string(surveyformat::kFormatVersion) + ";";
    if (!db_.exec(schema)) return savefailed();
    sqlite::Statement first(db_,
                            "INSERT INTO survey VALUES (1, '', 0, '', 0, 0, 0, 0, x'', x'', 0, 0, 0, 0, 0, 0, "
                            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    if (!first.run()) return savefailed();
    return {};
  }
  // Two runs continuing one survey file would each write over the other's
  // survey: the second to save is refused.
  sqlite::Statement count(db_, "SELECT saves FROM survey");
  if (!count.step()) return savefailed();
  if (count.integer(0) != saves_)
    return {false, "\"" + path_ + "\" was saved by another program since it was opened; not saved"};
  return {};
}

bool SurveyFile::writescalars(const SkyState &sky, const SignalSurvey &signals) {
  sqlite::Statement scalars(
      db_,
      "UPDATE survey SET program = ?1, saves = ?2, saved_at = ?3, lowest_snr = ?4, highest_snr = ?5, "
      "max_coverage = ?6, sats_in_view = ?7, latitude_text = ?8, longitude_text = ?9, "
      "position_out_of_range = ?10, msg_sat_count_1 = ?11, msg_sat_count_2 = ?12, msg_sat_count_3 = ?13, "
      "gsv_sentences = ?14, epochs = ?15, lowest_elevation = ?16, lowest_tracked_elevation = ?17, "
      "clock_started = ?18, clock_dated = ?19, clock_first = ?20, clock_last = ?21, clock_current = ?22, "
      "clock_covered = ?23, clock_has_pending = ?24, clock_pending = ?25, fixes = ?26, moving_run = ?27, "
      "longest_moving_run = ?28, fastest = ?29, epoch_open = ?30, epoch_has_time = ?31, "
      "epoch_sentence_time = ?32 WHERE id = 1");
  const SurveyClock &clock = signals.clock;
  scalars.bind(1, std::string_view(ZENITRAX_VERSION)).bind(2, integer(saves_ + 1)).bind(3, std::string_view(utcnow()));
  scalars.bind(4, integer(sky.lowestSNR)).bind(5, integer(sky.highestSNR)).bind(6, integer(sky.maxcoverage));
  scalars.bind(7, integer(sky.satsinview)).bindblob(8, bytes(sky.latitudetext)).bindblob(9, bytes(sky.longitudetext));
  scalars.bind(10, integer(sky.positionoutofrange));
  for (int m = 1; m <= kGsvMessages; ++m) scalars.bind(10 + m, integer(sky.msgsatcount[static_cast<std::size_t>(m)]));
  scalars.bind(14, integer(signals.gsvsentences)).bind(15, integer(signals.epochs));
  scalars.bind(16, integer(signals.lowestelevation)).bind(17, integer(signals.lowesttrackedelevation));
  scalars.bind(18, integer(clock.started)).bind(19, integer(clock.dated)).bind(20, clock.first).bind(21, clock.last);
  scalars.bind(22, clock.current).bind(23, clock.covered).bind(24, integer(clock.haspending)).bind(25, clock.pending);
  scalars.bind(26, integer(signals.position.fixes)).bind(27, integer(signals.position.movingrun));
  scalars.bind(28, integer(signals.position.longestmovingrun)).bind(29, signals.position.fastest);
  scalars.bind(30, integer(signals.epoch.open)).bind(31, integer(signals.epoch.hastime));
  scalars.bind(32, signals.epoch.sentencetime);
  if (!scalars.run()) return false;
  ++rowswritten_;
  return true;
}

bool SurveyFile::writesatlist(const SkyState &sky) {
  sqlite::Statement entry(db_, "INSERT OR REPLACE INTO satlist VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (int e = 1; e <= kSatListEntries; ++e) {
    const SatEntry &sat = sky.sat(e);
    if (hasschema_ && surveyformat::sameentry(sat, stored_->satlist[static_cast<std::size_t>(e)])) continue;
    entry.bind(1, integer(e)).bind(2, integer(sat.prn)).bind(3, integer(sat.elevation)).bind(4, integer(sat.azimuth));
    if (!entry.bind(5, integer(sat.snr)).bind(6, integer(sat.positionknown)).run()) return false;
    ++rowswritten_;
  }
  return true;
}

bool SurveyFile::writeskyrows(const SkyState &sky) {
  sqlite::Statement skyrow(db_,
                           "INSERT INTO sky_rows VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (grid, elevation) DO UPDATE SET cells = excluded.cells");
  return putskyrows(skyrow, Grid::coverage, sky.coveragearray, stored_->coverage, rowswritten_) &&
         putskyrows(skyrow, Grid::snr, sky.SNRarray, stored_->snr, rowswritten_);
}

struct SurveyFile::LayerStatements {
  explicit LayerStatements(sqlite::Database &db)
      : newlayer(db,
                 "INSERT INTO layers (day, system, talker, signal, epochs, reports, tracked_reports, "
                 "cn0_total, satellite_count, satellites) VALUES (?1, ?2, ?3, ?4, 0, 0, 0, 0, 0, x'')"),
        totals(db,
               "UPDATE layers SET epochs = ?2, reports = ?3, tracked_reports = ?4, cn0_total = ?5, "
               "satellite_count = ?6, satellites = ?7 WHERE id = ?1"),
        layerrow(db,
                 "INSERT INTO layer_rows VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT (layer, grid, elevation) DO UPDATE SET cells = excluded.cells") {}
  sqlite::Statement newlayer;
  sqlite::Statement totals;
  sqlite::Statement layerrow;
};

// The layers: new ones get a row, changed totals are updated, and of the
// grids only the elevation rows with a changed cell are written.
bool SurveyFile::writelayers(const SignalSurvey &signals) {
  std::map<LayerSlot, const SignalLayer *> before;
  std::map<LayerSlot, std::uint64_t> beforeepochs;
  for (const auto &stored : surveyformat::slotlayers(stored_->signals)) {
    before[stored.slot] = stored.layer;
    beforeepochs[stored.slot] = stored.epochs;
  }
  LayerStatements statements(db_);
  for (const auto &[slot, layer, epochs] : surveyformat::slotlayers(signals)) {
    const bool inserted = !layerids_.contains(slot);
    if (inserted && !insertlayer(statements.newlayer, slot)) return false;
    const auto old = before.find(slot);
    // A layer new to the file is written whole, as against an empty one.
    const SignalLayer *was = old != before.end() && !inserted ? old->second : nullptr;
    const std::uint64_t wasepochs = was != nullptr ? beforeepochs.at(slot) : 0;
    if (!writelayer(statements, layerids_.at(slot), *layer, epochs, was, wasepochs)) return false;
    before.erase(slot);
  }
  return dropgonelayers(before);
}

bool SurveyFile::insertlayer(sqlite::Statement &newlayer, const LayerSlot &slot) {
  if (slot.isday) newlayer.bind(1, integer(slot.day));
  else newlayer.bindnull(1);
  newlayer.bind(2, integer(slot.key.system)).bind(3, std::string_view(talkertext(slot.key.talker)));
  if (!newlayer.bind(4, integer(slot.key.signal)).run()) return false;
  ++rowswritten_;
  layerids_.emplace(slot, db_.lastinsertid());
  return true;
}

// Writes a layer's totals when they changed and its grids' changed rows;
// was is what the file holds of it, null for a layer new to the file.
bool SurveyFile::writelayer(LayerStatements &statements, std::int64_t id, const SignalLayer &layer,
                            std::uint64_t epochs, const SignalLayer *was, std::uint64_t wasepochs) {
  if (was == nullptr || was->reports != layer.reports || was->trackedreports != layer.trackedreports ||
      was->cn0total != layer.cn0total || was->satellites != layer.satellites || wasepochs != epochs) {
    sqlite::Statement &totals = statements.totals;
    totals.bind(1, id).bind(2, integer(epochs)).bind(3, integer(layer.reports));
    totals.bind(4, integer(layer.trackedreports)).bind(5, integer(layer.cn0total));
    totals.bind(6, integer(satellitecount(layer.satellites))).bindblob(7, satellitebytes(layer.satellites));
    if (!totals.run()) return false;
    ++rowswritten_;
  }
  sqlite::Statement &row = statements.layerrow;
  return putlayerrows(row, id, Grid::inview, layer.inview, was != nullptr ? &was->inview : nullptr, rowswritten_) &&
         putlayerrows(row, id, Grid::tracked, layer.tracked, was != nullptr ? &was->tracked : nullptr, rowswritten_) &&
         putlayerrows(row, id, Grid::cn0sum, layer.cn0sum, was != nullptr ? &was->cn0sum : nullptr, rowswritten_);
}

// A layer the survey no longer has (only when a caller hands another survey).
bool SurveyFile::dropgonelayers(const std::map<LayerSlot, const SignalLayer *> &gone) {
  for (const auto &[slot, layer] : gone) {
    const auto id = layerids_.find(slot);
    if (id == layerids_.end()) continue;
    sqlite::Statement rows(db_, "DELETE FROM layer_rows WHERE layer = ?1");
    sqlite::Statement row(db_, "DELETE FROM layers WHERE id = ?1");
    if (!rows.bind(1, id->second).run() || !row.bind(1, id->second).run()) return false;
    layerids_.erase(id);
  }
  return true;
}

bool SurveyFile::writepositionbins(const std::vector<PositionBin> &bins) {
  const std::vector<PositionBin> &storedbins = stored_->signals.position.bins;
  sqlite::Statement bin(db_, "INSERT OR REPLACE INTO position_bins VALUES (?1, ?2, ?3, ?4)");
  for (std::size_t b = 0; b < bins.size(); ++b) {
    if (b < storedbins.size() && surveyformat::samebin(bins[b], storedbins[b])) continue;
    bin.bind(1, integer(b)).bind(2, bins[b].latitudesum).bind(3, bins[b].longitudesum);
    if (!bin.bind(4, integer(bins[b].fixes)).run()) return false;
    ++rowswritten_;
  }
  if (storedbins.size() > bins.size()) {
    sqlite::Statement drop(db_, "DELETE FROM position_bins WHERE bin >= ?1");
    if (!drop.bind(1, integer(bins.size())).run()) return false;
  }
  return true;
}

// The epoch under way is a few dozen rows: each of its tables is written
// whole when it changed.
bool SurveyFile::writeepoch(const EpochState &epoch) {
  const EpochState &stored = stored_->signals.epoch;
  const auto report = [](sqlite::Statement &add, std::size_t i, const EpochReport &r) {
    add.bind(1, integer(i)).bind(2, integer(r.system)).bind(3, std::string_view(talkertext(r.talker)));
    add.bind(4, integer(r.satellite)).bind(5, integer(r.elevation)).bind(6, integer(r.azimuth));
    add.bind(7, integer(r.cn0));
  };
  const auto cycle = [](sqlite::Statement &add, std::size_t i, const EpochCycle &c) {
    add.bind(1, integer(i)).bind(2, std::string_view(talkertext(c.talker))).bind(3, integer(c.signal));
    add.bind(4, integer(c.message));
  };
  return rewritetable(db_, "DELETE FROM epoch_reports", "INSERT INTO epoch_reports VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                      epoch.reports, stored.reports, surveyformat::samereport, report, rowswritten_) &&
         rewritetable(db_, "DELETE FROM epoch_cycles", "INSERT INTO epoch_cycles VALUES (?1, ?2, ?3, ?4)", epoch.cycles,
                      stored.cycles, surveyformat::samecycle, cycle, rowswritten_);
}

Result loadsurveyfile(const std::string &path, SkyState &sky, SignalSurvey &signals, StationIntake *station) {
  SurveyFile file;
  const Result opened = file.openforreading(path, sky, signals, station);
  if (!opened.ok) return opened;
  if (!file.existed()) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return systemfailure("cannot open", path, errno);
    return {false, "\"" + path + "\" holds no survey yet"};
  }
  return {};
}

} // namespace zenitrax
