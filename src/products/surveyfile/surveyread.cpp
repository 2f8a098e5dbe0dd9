/*
 * Reads the tables of an open survey database back into a SkyState and a SignalSurvey, checking
 * ranges, sizes and order on the way. readsurvey runs one reader per table in a fixed order; a
 * reader returns an empty string when it succeeds and a problem text when it fails, and the first
 * problem stops the rest. readlayers must come before readlayerrows, because it builds the map
 * from row ID to layer through which the grid rows find their target. The comparison functions and
 * slotlayers work on surveys in memory instead: they lay out the layers by slot and tell whether
 * two stored items differ.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/signals/signalreading.h"
#include "products/surveyfile/gridrows.h"
#include "products/surveyfile/surveyschema.h"
#include "products/surveyfile/surveystored.h"

namespace zenitrax::surveyformat {
namespace {

// The range is tested on the 64-bit value before the cast, so that a large number can't be
// narrowed into a valid system. GnssSystem::all and GnssSystem::other are let through by name; any
// other number needs a row in the systems table.
bool knownsystem(std::int64_t value) {
  if (value < 0 || value > 15) return false;
  const auto system = static_cast<GnssSystem>(value);
  return system == GnssSystem::all || system == GnssSystem::other || systemrow(system) != nullptr;
}

// A talker as stored: empty, or two characters for GnssSystem::other.
bool readtalker(const std::string &text, std::array<char, 2> &talker) {
  // Cleared first, so that empty text leaves the two zero characters that readlayers compares with
  // to tell that there is no talker. Whether a talker fits its system is not checked here.
  talker = {};
  if (text.empty()) return true;
  if (text.size() != 2) return false;
  talker = {text[0], text[1]};
  return true;
}

// The set is stored as 64-bit words, least significant byte first, whatever the byte order of the
// machine. A blob of any other length is refused before a word of the set is written.
bool readsatellites(std::span<const std::uint8_t> bytes, SatelliteSet &set) {
  if (bytes.size() != sizeof(std::uint64_t) * set.size()) return false;
  for (std::size_t word = 0; word < set.size(); ++word) {
    std::uint64_t value = 0;
    // Goes from the word's last byte down to its first, so that the first ends up lowest: bytes 05
    // 01 and six zeros give 0x0105, that is 261. The test k-- > 0 ends the loop without the
    // unsigned k being used below 0.
    for (std::size_t k = 8; k-- > 0;) value = value << 8 | bytes[word * 8 + k];
    set[word] = value;
  }
  return true;
}

// Fills the single-row state: SNR range, clock, fixes and the open epoch's flags. Columns are
// taken by position with the running index c, so the SELECT list and the reads below must stay in
// the same order; a column added to one must be added at the same place in the other.
std::string readscalars(sqlite::Database &db, SkyState &sky, SignalSurvey &signals, std::int64_t &saves) {
  sqlite::Statement row(db,
                        "SELECT saves, lowest_snr, highest_snr, max_coverage, sats_in_view, latitude_text, "
                        "longitude_text, position_out_of_range, msg_sat_count_1, msg_sat_count_2, "
                        "msg_sat_count_3, gsv_sentences, epochs, lowest_elevation, lowest_tracked_elevation, "
                        "clock_started, clock_dated, clock_first, clock_last, clock_current, clock_covered, "
                        "clock_has_pending, clock_pending, fixes, moving_run, longest_moving_run, fastest, "
                        "epoch_open, epoch_has_time, epoch_sentence_time FROM survey");
  // step() gives false both at the end of the rows and on an error, so failed() decides whether
  // the database's message or the plain one is returned.
  if (!row.step()) return row.failed() ? db.error() : "no survey row";
  int c = 0;
  saves = row.integer(c++);
  // Narrows and compares back: 4294967297 would become 1, which differs from the value read, so
  // the result is false. The target is written even then; the caller has to heed the result.
  const auto int32 = [&row](int column, std::int32_t &target) {
    const std::int64_t value = row.integer(column);
    target = static_cast<std::int32_t>(value);
    return value == target;
  };
  // A failure here skips the remaining calls and their c++, so the later columns are read out of
  // step. That changes nothing in the outcome: ok stays false and the row is refused below.
  bool ok = int32(c++, sky.lowestSNR) && int32(c++, sky.highestSNR) && int32(c++, sky.maxcoverage) &&
            int32(c++, sky.satsinview);
  // Copied as bytes with their length, since the two columns are declared BLOB: a zero byte inside
  // the text does not cut it short.
  const auto text = [&row](int column) {
    const auto bytes = row.blob(column);
    return std::string(bytes.begin(), bytes.end());
  };
  sky.latitudetext = text(c++);
  sky.longitudetext = text(c++);
  sky.positionoutofrange = row.integer(c++) != 0;
  // The call stands before && ok so that it runs, and c advances, even after an earlier failure.
  // Messages count from 1, so element 0 of msgsatcount is not set from the file.
  for (int m = 1; m <= kGsvMessages; ++m) ok = int32(c++, sky.msgsatcount[static_cast<std::size_t>(m)]) && ok;
  signals.gsvsentences = static_cast<std::uint64_t>(row.integer(c++));
  signals.epochs = static_cast<std::uint64_t>(row.integer(c++));
  ok = int32(c++, signals.lowestelevation) && int32(c++, signals.lowesttrackedelevation) && ok;
  SurveyClock &clock = signals.clock;
  clock.started = row.integer(c++) != 0;
  clock.dated = row.integer(c++) != 0;
  clock.first = row.real(c++);
  clock.last = row.real(c++);
  clock.current = row.real(c++);
  clock.covered = row.real(c++);
  clock.haspending = row.integer(c++) != 0;
  clock.pending = row.real(c++);
  PositionFixes &position = signals.position;
  position.fixes = static_cast<std::uint64_t>(row.integer(c++));
  position.movingrun = static_cast<std::uint32_t>(row.integer(c++));
  position.longestmovingrun = static_cast<std::uint32_t>(row.integer(c++));
  position.fastest = row.real(c++);
  signals.epoch.open = row.integer(c++) != 0;
  signals.epoch.hastime = row.integer(c++) != 0;
  signals.epoch.sentencetime = row.real(c++);
  // The site products reckon with these: an infinity would reach their words.
  for (const double value : {clock.first, clock.last, clock.current, clock.covered, clock.pending, position.fastest,
                             signals.epoch.sentencetime})
    ok = ok && std::isfinite(value);
  // The checks above only gather into ok, so one message serves every narrowed or non-finite
  // number of the row.
  if (!ok) return "a number of the survey row is out of range";
  // The second step must find nothing: the survey is one row, and with two there would be no
  // telling which one holds.
  if (row.step() || row.failed()) return row.failed() ? db.error() : "more than one survey row";
  return {};
}

// Entries count from 1, and the entry number is checked before it is used as an index. An entry
// without a row keeps what sky held before, which is why sky must come in as a new survey has it.
std::string readsatlist(sqlite::Database &db, SkyState &sky) {
  sqlite::Statement rows(db, "SELECT entry, prn, elevation, azimuth, snr, position_known FROM satlist");
  while (rows.step()) {
    const std::int64_t entry = rows.integer(0);
    if (entry < 1 || entry > kSatListEntries) return "a satellite table entry out of range";
    SatEntry &sat = sky.sat(static_cast<int>(entry));
    sat.prn = static_cast<std::int32_t>(rows.integer(1));
    sat.elevation = static_cast<std::int32_t>(rows.integer(2));
    sat.azimuth = static_cast<std::int32_t>(rows.integer(3));
    sat.snr = static_cast<std::int32_t>(rows.integer(4));
    sat.positionknown = rows.integer(5) != 0;
  }
  return rows.failed() ? db.error() : std::string();
}

std::string readskyrows(sqlite::Database &db, SkyState &sky) {
  sqlite::Statement rows(db, "SELECT grid, elevation, cells FROM sky_rows");
  while (rows.step()) {
    const std::string grid = rows.text(0);
    const std::int64_t elevation = rows.integer(1);
    if (elevation < 0 || elevation >= kElevationRows) return "a grid row out of the grid";
    // The grid's name picks the target, and an unknown name leaves it null, which the next test
    // refuses before decoderow would write through it.
    SkyGrid<std::int32_t> *target = grid == gridname(Grid::coverage) ? &sky.coveragearray
                                    : grid == gridname(Grid::snr)    ? &sky.SNRarray
                                                                     : nullptr;
    if (target == nullptr || !decoderow(rows.blob(2), *target, static_cast<int>(elevation)))
      return "a grid row of the wrong kind or size";
  }
  return rows.failed() ? db.error() : std::string();
}

// The layers, placed by slot; byid maps each row ID to its layer.
std::string readlayers(sqlite::Database &db, SignalSurvey &signals, std::map<LayerSlot, std::int64_t> &layerids,
                       std::map<std::int64_t, SignalLayer *> &byid) {
  // Works in two passes: the rows are first checked and collected, then sorted and placed. The
  // database returns them in no promised order, and the vectors can be sized only when all are
  // known.
  sqlite::Statement rows(db,
                         "SELECT id, day, system, talker, signal, epochs, reports, tracked_reports, cn0_total, "
                         "satellites FROM layers");
  // What a row says of its layer; its grids are filled from the layer rows
  // later.
  struct Loaded {
    std::int64_t id;
    LayerSlot slot;
    std::uint64_t epochs, reports, tracked, cn0;
    SatelliteSet satellites{};
  };
  std::vector<Loaded> loaded;
  while (rows.step()) {
    Loaded l{};
    l.id = rows.integer(0);
    // A null day marks a layer of the whole survey. It gets kUndatedDay as its day, the same value
    // slotlayers gives it, so that the slots of both compare equal; an undated day slice has that
    // day too and differs only by isday.
    l.slot.isday = !rows.isnull(1);
    const std::int64_t day = l.slot.isday ? rows.integer(1) : kUndatedDay;
    l.slot.day = static_cast<std::int32_t>(day);
    const std::int64_t system = rows.integer(2);
    const std::int64_t signal = rows.integer(4);
    // The day is compared with its narrowed copy, so one that does not fit 32 bits is refused
    // instead of becoming another day.
    if (day != l.slot.day || !knownsystem(system) || signal < 0 || signal > 15) return "a layer of no known kind";
    l.slot.key.system = static_cast<GnssSystem>(system);
    l.slot.key.signal = static_cast<std::uint8_t>(signal);
    // The second test holds when exactly one side is true: GnssSystem::other without a talker, or
    // a known system with one. Both are refused, since a talker belongs to GnssSystem::other
    // alone.
    if (!readtalker(rows.text(3), l.slot.key.talker) ||
        (l.slot.key.system == GnssSystem::other) != (l.slot.key.talker != std::array<char, 2>{}))
      return "a layer with a wrong talker";
    if (l.slot.isday && !(l.slot.key == LayerKey{})) return "a day slice that is not a combined layer";
    l.epochs = static_cast<std::uint64_t>(rows.integer(5));
    l.reports = static_cast<std::uint64_t>(rows.integer(6));
    l.tracked = static_cast<std::uint64_t>(rows.integer(7));
    l.cn0 = static_cast<std::uint64_t>(rows.integer(8));
    if (!readsatellites(rows.blob(9), l.satellites)) return "a layer's satellite set of the wrong size";
    // A slot stands for one row ID. A second row for the same slot would replace the first's ID in
    // layerids and leave two layers with the same key.
    if (layerids.contains(l.slot)) return "two layers of one kind";
    layerids[l.slot] = l.id;
    loaded.push_back(l);
  }
  if (rows.failed()) return db.error();
  // Into the survey in key and day order, as it keeps them.
  std::sort(loaded.begin(), loaded.end(), [](const Loaded &a, const Loaded &b) { return a.slot < b.slot; });
  signals.layers.clear();
  signals.days.clear();
  std::size_t layers = 0, days = 0;
  // The whole survey's combined layer adds 0, as it has its own member and no place in a vector.
  // With that layer, two keyed layers and three days, layers becomes 2 and days 3.
  for (const Loaded &l : loaded) (l.slot.isday ? days : layers) += l.slot.isday || !(l.slot.key == LayerKey{}) ? 1 : 0;
  // Both vectors get their final size before addresses are taken, since byid keeps pointers into
  // them; growing either one later would leave those pointers dangling.
  signals.layers.resize(layers);
  signals.days.resize(days);
  // The two counts start again as the next free index in each vector.
  layers = days = 0;
  for (const Loaded &l : loaded) {
    SignalLayer *layer = nullptr;
    if (l.slot.isday) {
      DaySlice &slice = signals.days[days++];
      slice.day = l.slot.day;
      // Only day slices take the epoch count from their layer row; the whole survey's count was
      // read by readscalars.
      slice.epochs = l.epochs;
      layer = &slice.combined;
    } else if (l.slot.key == LayerKey{}) {
      layer = &signals.combined;
    } else {
      layer = &signals.layers[layers++];
    }
    layer->key = l.slot.key;
    layer->reports = l.reports;
    layer->trackedreports = l.tracked;
    layer->cn0total = l.cn0;
    layer->satellites = l.satellites;
    byid[l.id] = layer;
  }
  return {};
}

// Fills the grids of the layers readlayers has placed, one elevation row at a time. A row whose
// layer ID is not in byid is refused. A layer with no grid rows is no error and keeps the cells it
// has.
std::string readlayerrows(sqlite::Database &db, const std::map<std::int64_t, SignalLayer *> &byid) {
  sqlite::Statement rows(db, "SELECT layer, grid, elevation, cells FROM layer_rows");
  while (rows.step()) {
    const auto layer = byid.find(rows.integer(0));
    const std::string grid = rows.text(1);
    const std::int64_t elevation = rows.integer(2);
    if (layer == byid.end() || layer->second == nullptr) return "a grid row of no layer";
    if (elevation < 0 || elevation >= kElevationRows) return "a grid row out of the grid";
    const int e = static_cast<int>(elevation);
    SignalLayer &l = *layer->second;
    // Stays false for an unknown grid name as well as for a blob decoderow refuses, so one test
    // covers both.
    bool read = false;
    if (grid == gridname(Grid::inview)) read = decoderow(rows.blob(3), l.inview, e);
    else if (grid == gridname(Grid::tracked)) read = decoderow(rows.blob(3), l.tracked, e);
    else if (grid == gridname(Grid::cn0sum)) read = decoderow(rows.blob(3), l.cn0sum, e);
    if (!read) return "a grid row of the wrong kind or size";
  }
  return rows.failed() ? db.error() : std::string();
}

// The bin number is not kept: it is the index in the vector. Read in order, the bins must
// therefore run 0, 1, 2 without a gap; after 0 and 1, a bin 3 meets a size of 2 and is refused.
std::string readposition(sqlite::Database &db, PositionFixes &position) {
  sqlite::Statement rows(db, "SELECT bin, latitude_sum, longitude_sum, fixes FROM position_bins ORDER BY bin");
  position.bins.clear();
  while (rows.step()) {
    if (rows.integer(0) != static_cast<std::int64_t>(position.bins.size())) return "position bins out of order";
    position.bins.push_back({rows.real(1), rows.real(2), static_cast<std::uint32_t>(rows.integer(3))});
    if (!std::isfinite(position.bins.back().latitudesum) || !std::isfinite(position.bins.back().longitudesum))
      return "a position bin out of range";
  }
  return rows.failed() ? db.error() : std::string();
}

// Restores the reports and cycles of the epoch in progress in their stored order, by position. The
// epoch's flags and time come from readscalars, not from here.
std::string readepoch(sqlite::Database &db, EpochState &epoch) {
  sqlite::Statement reports(
      db, "SELECT system, talker, satellite, elevation, azimuth, cn0 FROM epoch_reports ORDER BY position");
  epoch.reports.clear();
  while (reports.step()) {
    EpochReport r;
    if (!knownsystem(reports.integer(0)) || !readtalker(reports.text(1), r.talker))
      return "an epoch report of no known kind";
    // Ranged before they are narrowed, so that no number comes back as another.
    const std::int64_t satellite = reports.integer(2), elevation = reports.integer(3), azimuth = reports.integer(4),
                       cn0 = reports.integer(5);
    if (satellite < 0 || satellite > 0xFFFF || elevation < -1 || elevation > 90 || azimuth < -1 || azimuth > 359 ||
        cn0 < 0 || cn0 > 99)
      return "an epoch report out of range";
    r.system = static_cast<GnssSystem>(reports.integer(0));
    r.satellite = static_cast<std::uint16_t>(satellite);
    r.elevation = static_cast<std::int16_t>(elevation);
    r.azimuth = static_cast<std::int16_t>(azimuth);
    r.cn0 = static_cast<std::uint8_t>(cn0);
    epoch.reports.push_back(r);
  }
  if (reports.failed()) return db.error();
  // Checks the list as a whole, including its order, which the tests on single rows can't see. It
  // comes after failed(), so that a list cut short by a database error is reported as that error.
  if (!heldreportsvalid(epoch.reports)) return "epoch reports out of range or order";
  sqlite::Statement cycles(db, "SELECT talker, signal, message FROM epoch_cycles ORDER BY position");
  epoch.cycles.clear();
  while (cycles.step()) {
    EpochCycle c;
    if (!readtalker(cycles.text(0), c.talker)) return "an epoch cycle of no known kind";
    // A signal ID is one hexadecimal digit, a message number one decimal digit.
    const std::int64_t signal = cycles.integer(1), message = cycles.integer(2);
    if (signal < 0 || signal > 15 || message < 0 || message > 9) return "an epoch cycle out of range";
    c.signal = static_cast<std::uint8_t>(signal);
    c.message = static_cast<std::uint8_t>(message);
    epoch.cycles.push_back(c);
  }
  return cycles.failed() ? db.error() : std::string();
}

} // namespace

// Lists the layers under the slots readlayers gives them, so a layer in memory can be matched with
// its row. The pointers lead into signals and hold only while its layers and days are not resized.
// The epoch count is 0 except for day slices.
std::vector<SlotLayer> slotlayers(const SignalSurvey &signals) {
  std::vector<SlotLayer> all;
  all.reserve(1 + signals.layers.size() + signals.days.size());
  all.push_back({LayerSlot{}, &signals.combined, 0});
  for (const SignalLayer &layer : signals.layers) all.push_back({LayerSlot{false, kUndatedDay, layer.key}, &layer, 0});
  for (const DaySlice &day : signals.days)
    all.push_back({LayerSlot{true, day.day, LayerKey{}}, &day.combined, day.epochs});
  return all;
}

// layerids must come in empty, since readlayers takes a slot already in it for a duplicate. When a
// problem is returned, sky, signals and layerids may be partly filled and are not to be used.
std::string readsurvey(sqlite::Database &db, SkyState &sky, SignalSurvey &signals, std::int64_t &saves,
                       std::map<LayerSlot, std::int64_t> &layerids) {
  std::map<std::int64_t, SignalLayer *> byid;
  std::string problem = readscalars(db, sky, signals, saves);
  if (problem.empty()) problem = readsatlist(db, sky);
  if (problem.empty()) problem = readskyrows(db, sky);
  if (problem.empty()) problem = readlayers(db, signals, layerids, byid);
  if (problem.empty()) problem = readlayerrows(db, byid);
  if (problem.empty()) problem = readposition(db, signals.position);
  if (problem.empty()) problem = readepoch(db, signals.epoch);
  return problem;
}

// These comparisons name their fields one by one: a field added to the type but not here could
// change without being noticed as a difference.
bool sameentry(const SatEntry &a, const SatEntry &b) {
  return a.prn == b.prn && a.elevation == b.elevation && a.azimuth == b.azimuth && a.snr == b.snr &&
         a.positionknown == b.positionknown;
}

bool samereport(const EpochReport &a, const EpochReport &b) {
  return a.system == b.system && a.talker == b.talker && a.satellite == b.satellite && a.elevation == b.elevation &&
         a.azimuth == b.azimuth && a.cn0 == b.cn0;
}

bool samecycle(const EpochCycle &a, const EpochCycle &b) {
  return a.talker == b.talker && a.signal == b.signal && a.message == b.message;
}

// By bits, 0.0 and -0.0 count as different, and a NaN equals one with the same bits. The sums are
// compared one at a time, not the struct as a whole, so padding bytes have no say.
bool samebin(const PositionBin &a, const PositionBin &b) {
  // Bit for bit: a sum that changed by less than a rounding step still changed.
  // NOLINTBEGIN(bugprone-suspicious-memory-comparison): the bits are what is compared, on purpose
  return std::memcmp(&a.latitudesum, &b.latitudesum, sizeof(double)) == 0 &&
         std::memcmp(&a.longitudesum, &b.longitudesum, sizeof(double)) == 0 && a.fixes == b.fixes;
  // NOLINTEND(bugprone-suspicious-memory-comparison)
}

} // namespace zenitrax::surveyformat
