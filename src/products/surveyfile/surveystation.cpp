/*
 * Saves a survey's station facts and daily quality figures in SQLite tables and reads them back.
 * Writing goes from a live intake to the snapshot storedstation takes, and writestation compares
 * that with the snapshot of the previous save to touch just the facts or days that differ. Reading
 * rebuilds the intake from the parent rows down, days before their systems and bands, bands before
 * their cells, and refuses values out of range. Rows of nothing but zeros are mostly left out and
 * read back as defaults. Readers return a problem text, empty on success; writers return false on
 * failure and add the rows they inserted to a running count.
 */
#include "products/surveyfile/surveystation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "products/surveyfile/surveyschema.h"

namespace zenitrax::surveyformat {
namespace {

// Brings counts, flags and enum values to the one signed type stored in integer columns. True
// becomes 1. A count of 2^63 or more would turn negative here, and count() would refuse it when
// the file is read.
template <typename T>
std::int64_t integer(T value) {
  return static_cast<std::int64_t>(value);
}

// The header as the file keeps it: the rest (observation types, GLONASS
// channels) belongs to reading a file, and the next file brings its own.
StationHeader keptheader(const StationHeader &header) {
  // Starts from a default header, so what is not copied compares and stores as a default. A field
  // added here also needs its place in sameheader, rewritefacts and readfacts, or its changes are
  // not noticed or not stored.
  StationHeader kept;
  kept.version = header.version;
  kept.compact = header.compact;
  kept.marker = header.marker;
  kept.receivernumber = header.receivernumber;
  kept.receivertype = header.receivertype;
  kept.receiverversion = header.receiverversion;
  kept.antennanumber = header.antennanumber;
  kept.antennatype = header.antennatype;
  kept.position = header.position;
  kept.interval = header.interval;
  kept.strengthunit = header.strengthunit;
  kept.strengthflags = header.strengthflags;
  kept.strengthnote = header.strengthnote;
  kept.timesystem = header.timesystem;
  return kept;
}

// Compares the same fields that keptheader copies. A kept field left out here would stay stale in
// the file when it alone changed.
bool sameheader(const StationHeader &a, const StationHeader &b) {
  return a.version == b.version && a.compact == b.compact && a.marker == b.marker &&
         a.receivernumber == b.receivernumber && a.receivertype == b.receivertype &&
         a.receiverversion == b.receiverversion && a.antennanumber == b.antennanumber &&
         a.antennatype == b.antennatype && a.position == b.position && a.interval == b.interval &&
         a.strengthunit == b.strengthunit && a.strengthflags == b.strengthflags && a.strengthnote == b.strengthnote &&
         a.timesystem == b.timesystem;
}

// Days are left out on purpose: writestation compares them one by one, so a new day alone does not
// rewrite the station row.
bool samefacts(const StationStored &a, const StationStored &b) {
  // Once both are known to have a header or both to have none, testing a.header is enough to
  // dereference both.
  if (a.header.has_value() != b.header.has_value()) return false;
  if (a.header && !sameheader(*a.header, *b.header)) return false;
  return a.station == b.station && a.counts == b.counts && a.mask == b.mask;
}

// The index of a system in QualityFigures::systems; -1 for none of them.
int qualityindex(std::int64_t value) {
  // Files hold the enum's value, not the position in kSystems, so the position has to be searched
  // for.
  for (std::size_t s = 0; s < kSystems.size(); ++s)
    if (static_cast<std::int64_t>(kSystems[s].system) == value) return static_cast<int>(s);
  return -1;
}

// Tested in 64 bits before the caller narrows: 2147483648 is refused here, where a cast to 32 bits
// would change it into another day.
bool validday(std::int64_t day) {
  return day >= std::numeric_limits<std::int32_t>::min() && day <= std::numeric_limits<std::int32_t>::max();
}

// Both ends are allowed: 0 and 90 pass, 90.5 and NaN do not.
bool validmask(double mask) { return std::isfinite(mask) && mask >= 0.0 && mask <= 90.0; }

// A count as stored: SQLite integers are signed.
bool count(const sqlite::Statement &row, int column, std::uint64_t &target) {
  // The target is set even when the value is refused: a stored -1 leaves 2^64-1 in it. Callers
  // must therefore drop the result on false.
  const std::int64_t value = row.integer(column);
  target = static_cast<std::uint64_t>(value);
  return value >= 0;
}

// Takes two neighbouring columns, the sum at the given one and its count right after it, so a
// SELECT must keep them in that order.
bool sums(const sqlite::Statement &row, int column, SquareSums &target) {
  target.sumsquares = row.real(column);
  return std::isfinite(target.sumsquares) && target.sumsquares >= 0.0 && count(row, column + 1, target.count);
}

// Three REAL columns from first, all NULL (none) or all finite.
bool readpoint(const sqlite::Statement &row, int first, std::optional<std::array<double, 3>> &point) {
  // Emptied first, so that a refused point leaves none behind rather than an earlier value.
  point.reset();
  // Each NULL adds 1: 3 means no point, 0 a whole one, and 1 or 2 a partial one, which is refused.
  const int nulls = row.isnull(first) + row.isnull(first + 1) + row.isnull(first + 2);
  if (nulls == 3) return true;
  if (nulls != 0) return false;
  std::array<double, 3> value{row.real(first), row.real(first + 1), row.real(first + 2)};
  if (!std::all_of(value.begin(), value.end(), [](double v) { return std::isfinite(v); })) return false;
  point = value;
  return true;
}

// An empty result with present false means that the table has no row, which is no error by itself;
// readstation decides whether that fits the days. On a problem the station may be partly filled
// and is of no use.
std::string readfacts(sqlite::Database &db, StationIntake &station, bool &present) {
  sqlite::Statement row(db,
                        "SELECT marker, rinex_version, compact, receiver_type, receiver_number, receiver_version, "
                        "antenna_type, antenna_number, header_x, header_y, header_z, station_x, station_y, "
                        "station_z, interval, strength_unit, strength_flags, strength_note, time_system, mask, "
                        "headers, epochs, power_failures, event_records, slip_records, unplaced_epochs, "
                        "without_signal FROM station");
  present = row.step();
  // step() is false both at the end of the rows and on an error; failed() tells the two apart,
  // here and after each loop below.
  if (!present) return row.failed() ? db.error() : std::string();
  StationHeader header;
  header.marker = row.text(0);
  header.version = row.real(1);
  header.compact = row.integer(2) != 0;
  header.receivertype = row.text(3);
  header.receivernumber = row.text(4);
  header.receiverversion = row.text(5);
  header.antennatype = row.text(6);
  header.antennanumber = row.text(7);
  bool ok = readpoint(row, 8, header.position);
  // The call stands before "&& ok" so that the second point is read even when the first was
  // refused.
  ok = readpoint(row, 11, station.station) && ok;
  header.interval = row.real(14);
  header.strengthunit = row.text(15);
  header.strengthflags = row.integer(16) != 0;
  header.strengthnote = row.integer(17) != 0;
  const std::string timesystem = row.text(18);
  ok = ok && timesystem.size() == 1 && std::isfinite(header.version) && std::isfinite(header.interval);
  // The fallback merely avoids indexing an empty string: ok is already false then, and the
  // function returns below.
  header.timesystem = timesystem.empty() ? 'G' : timesystem[0];
  station.settings.mask = row.real(19);
  StationCounts &counts = station.counts;
  ok = ok && validmask(station.settings.mask) && count(row, 20, counts.headers) && count(row, 21, counts.epochs) &&
       count(row, 22, counts.powerfailures) && count(row, 23, counts.eventrecords) &&
       count(row, 24, counts.sliprecords) && count(row, 25, counts.unplacedepochs) &&
       count(row, 26, counts.withoutsignal);
  if (!ok) return "the station row out of range";
  // The values are taken from the row before this step moves past it. A second row is refused,
  // since nothing would tell which of the two holds.
  if (row.step() || row.failed()) return row.failed() ? db.error() : "more than one station row";
  station.header = std::move(header);

  sqlite::Statement systems(db, "SELECT system, observed, without_orbit, unhealthy FROM station_systems");
  while (systems.step()) {
    const std::int64_t system = systems.integer(0);
    // Here the stored number is itself the index into the count arrays, unlike the quality tables,
    // whose numbers go through qualityindex. It is tested while still signed, so a negative one
    // cannot become a huge index.
    if (system < 0 || system >= static_cast<std::int64_t>(counts.observed.size()))
      return "a station system out of range";
    const auto s = static_cast<std::size_t>(system);
    if (!count(systems, 1, counts.observed[s]) || !count(systems, 2, counts.withoutorbit[s]) ||
        !count(systems, 3, counts.unhealthy[s]))
      return "a station system's count out of range";
  }
  return systems.failed() ? db.error() : std::string();
}

// A binary search, so the days must be in ascending order. With days 10 and 12 held, a search for
// 11 lands on 12, whose day differs, and gives null. The pointer holds only until the list of days
// grows.
StationIntake::DayQuality *findday(StationIntake &station, std::int64_t day) {
  const auto found =
      std::lower_bound(station.days.begin(), station.days.end(), day,
                       [](const StationIntake::DayQuality &held, std::int64_t wanted) { return held.day < wanted; });
  return found != station.days.end() && found->day == day ? &*found : nullptr;
}

// Appends to station.days, which must be empty on entry for the order findday relies on. The four
// queries must run in this order, because each later row is attached to a day or band that has
// already been read.
std::string readdays(sqlite::Database &db, StationIntake &station) {
  sqlite::Statement days(db,
                         "SELECT day, mask, epochs, unplaced, unknown_channel, lowest_elevation, receiver_type, "
                         "receiver_number, receiver_version, antenna_type, antenna_number FROM quality_days "
                         "ORDER BY day");
  while (days.step()) {
    const std::int64_t day = days.integer(0);
    if (!validday(day)) return "a quality day out of range";
    StationIntake::DayQuality &held = station.days.emplace_back();
    held.day = static_cast<std::int32_t>(day);
    QualityFigures &figures = held.quality.figures;
    figures.mask = days.real(1);
    bool ok = validmask(figures.mask) && count(days, 2, figures.epochs) && count(days, 3, figures.unplaced) &&
              count(days, 4, figures.unknownchannel);
    // NULL stands for a day with no observed elevation. The flag carries that, and lowestelevation
    // keeps its default.
    figures.observedelevation = !days.isnull(5);
    if (figures.observedelevation) {
      figures.lowestelevation = days.real(5);
      ok = ok && std::isfinite(figures.lowestelevation) && std::fabs(figures.lowestelevation) <= 90.0;
    }
    if (!ok) return "a quality day out of range";
    figures.receivertype = days.text(6);
    figures.receivernumber = days.text(7);
    figures.receiverversion = days.text(8);
    figures.antennatype = days.text(9);
    figures.antennanumber = days.text(10);
  }
  if (days.failed()) return db.error();

  sqlite::Statement systems(db,
                            "SELECT day, system, expected, observed, expected_above_mask, observed_above_mask, "
                            "satellite_epochs, phase_observations, slips, loss_of_lock_slips, geometry_free_slips, "
                            "wide_lane_slips, recorded_slips FROM quality_systems");
  while (systems.step()) {
    // The day is looked up in 64 bits, so one outside the 32-bit range matches no day and is
    // refused without a check of its own.
    StationIntake::DayQuality *held = findday(station, systems.integer(0));
    const int s = qualityindex(systems.integer(1));
    if (held == nullptr || s < 0) return "a quality system of no day or system";
    SystemQuality &system = held->quality.figures.systems[static_cast<std::size_t>(s)];
    if (!count(systems, 2, system.expected) || !count(systems, 3, system.observed) ||
        !count(systems, 4, system.expectedabovemask) || !count(systems, 5, system.observedabovemask) ||
        !count(systems, 6, system.satelliteepochs) || !count(systems, 7, system.phaseobservations) ||
        !count(systems, 8, system.slips) || !count(systems, 9, system.losslockslips) ||
        !count(systems, 10, system.geometryfreeslips) || !count(systems, 11, system.widelaneslips) ||
        !count(systems, 12, system.recordedslips))
      return "a quality system's count out of range";
  }
  if (systems.failed()) return db.error();

  // In the order they were first met, which the per-day sums keep.
  sqlite::Statement bands(db,
                          "SELECT day, position, system, band, arcs, short_arc_points, sum_squares, points, has_sky "
                          "FROM quality_bands ORDER BY day, position");
  while (bands.step()) {
    StationIntake::DayQuality *held = findday(station, bands.integer(0));
    const int s = qualityindex(bands.integer(2));
    const std::string band = bands.text(3);
    // A band is one character from '1' to '9'. The length is tested first, so band[0] is not read
    // from an empty text.
    if (held == nullptr || s < 0 || band.size() != 1 || band[0] < '1' || band[0] > '9')
      return "a multipath band of no day, system or band";
    std::vector<BandMultipath> &multipath = held->quality.figures.multipath;
    const auto system = kSystems[static_cast<std::size_t>(s)].system;
    const bool repeated = std::any_of(multipath.begin(), multipath.end(),
                                      [&](const BandMultipath &b) { return b.system == system && b.band == band[0]; });
    // Positions must run 0, 1, 2 without gaps, because the cells below use them as indexes into
    // this list. Of positions 0 and 2, the second is refused: the list holds one band by then, so
    // 1 is expected.
    if (bands.integer(1) != static_cast<std::int64_t>(multipath.size()) || repeated)
      return "multipath bands out of order or repeated";
    BandMultipath &added = multipath.emplace_back();
    added.system = system;
    added.band = band[0];
    if (!count(bands, 4, added.arcs) || !count(bands, 5, added.shortarcpoints) || !sums(bands, 6, added.abovemask))
      return "a multipath band's sums out of range";
    // Sizes the sky to zeroed cells, so that those without a row read as zeros. Without the flag
    // it stays empty, and a sky cell for this band is refused below by the size test.
    if (bands.integer(8) != 0) added.sky.resize(kQualitySkyCells);
  }
  if (bands.failed()) return db.error();

  // No ORDER BY is needed: each row names its own day, band, kind and cell.
  sqlite::Statement cells(db, "SELECT day, position, kind, cell, sum_squares, points FROM quality_cells");
  while (cells.step()) {
    StationIntake::DayQuality *held = findday(station, cells.integer(0));
    const std::int64_t position = cells.integer(1);
    std::vector<BandMultipath> *multipath = held != nullptr ? &held->quality.figures.multipath : nullptr;
    if (multipath == nullptr || position < 0 || position >= static_cast<std::int64_t>(multipath->size()))
      return "a multipath cell of no band";
    BandMultipath &band = (*multipath)[static_cast<std::size_t>(position)];
    const std::string kind = cells.text(2);
    const std::int64_t cell = cells.integer(3);
    // Stays null for an unknown kind or a cell outside its range, so one test below refuses both.
    SquareSums *target = nullptr;
    if (kind == "elevation" && cell >= 0 && cell < kQualityElevationBins)
      target = &band.elevationbins[static_cast<std::size_t>(cell)];
    else if (kind == "sky" && cell >= 0 && cell < static_cast<std::int64_t>(band.sky.size()))
      target = &band.sky[static_cast<std::size_t>(cell)];
    if (target == nullptr || !sums(cells, 4, *target)) return "a multipath cell out of range";
  }
  return cells.failed() ? db.error() : std::string();
}

// The INSERT names no columns, so its values follow the column order of the table, and a change of
// that order must be made here too. The leading 1 gives the row the same first value at each save,
// by which OR REPLACE can replace the old row if that column is unique.
bool rewritefacts(sqlite::Database &db, const StationStored &now, std::uint64_t &written) {
  sqlite::Statement row(db,
                        "INSERT OR REPLACE INTO station VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                        "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)");
  // With no header the columns get a default header's values, so the text and number bindings
  // below need no NULL case.
  const StationHeader header = now.header.value_or(StationHeader{});
  row.bind(1, std::string_view(header.marker)).bind(2, header.version).bind(3, integer(header.compact));
  row.bind(4, std::string_view(header.receivertype)).bind(5, std::string_view(header.receivernumber));
  row.bind(6, std::string_view(header.receiverversion)).bind(7, std::string_view(header.antennatype));
  row.bind(8, std::string_view(header.antennanumber));
  // The counterpart of readpoint: binds three parameters from first, all values or all NULL, so a
  // partial point is never stored.
  const auto point = [&row](int first, const std::optional<std::array<double, 3>> &value) {
    for (int k = 0; k < 3; ++k) {
      if (value) row.bind(first + k, (*value)[static_cast<std::size_t>(k)]);
      else row.bindnull(first + k);
    }
  };
  point(9, header.position);
  point(12, now.station);
  row.bind(15, header.interval).bind(16, std::string_view(header.strengthunit));
  row.bind(17, integer(header.strengthflags)).bind(18, integer(header.strengthnote));
  row.bind(19, std::string_view(&header.timesystem, 1)).bind(20, now.mask);
  const StationCounts &counts = now.counts;
  row.bind(21, integer(counts.headers)).bind(22, integer(counts.epochs)).bind(23, integer(counts.powerfailures));
  row.bind(24, integer(counts.eventrecords)).bind(25, integer(counts.sliprecords));
  row.bind(26, integer(counts.unplacedepochs)).bind(27, integer(counts.withoutsignal));
  if (!row.run()) return false;
  ++written;
  // Emptied before refilling, because systems with nothing but zeros are skipped below. Otherwise
  // a system whose counts fell to zero would keep its old row.
  sqlite::Statement empty(db, "DELETE FROM station_systems");
  if (!empty.run()) return false;
  sqlite::Statement system(db, "INSERT INTO station_systems VALUES (?1, ?2, ?3, ?4)");
  for (std::size_t s = 0; s < counts.observed.size(); ++s) {
    if (counts.observed[s] == 0 && counts.withoutorbit[s] == 0 && counts.unhealthy[s] == 0) continue;
    system.bind(1, integer(s)).bind(2, integer(counts.observed[s])).bind(3, integer(counts.withoutorbit[s]));
    if (!system.bind(4, integer(counts.unhealthy[s])).run()) return false;
    ++written;
  }
  return true;
}

// Goes from the cells up to the day itself, the reverse of the reading order. The table names come
// from this fixed list because an SQL parameter can stand for a value but not for a table.
bool dropday(sqlite::Database &db, std::int32_t day) {
  for (const char *table : {"quality_cells", "quality_bands", "quality_systems", "quality_days"}) {
    sqlite::Statement drop(db, std::string("DELETE FROM ") + table + " WHERE day = ?1");
    if (!drop.bind(1, integer(day)).run()) return false;
  }
  return true;
}

// Inserts without replacing, so the day must have no rows yet; writestation calls dropday first
// for a day already stored.
bool writeday(sqlite::Database &db, std::int32_t day, const QualityFigures &figures, std::uint64_t &written) {
  sqlite::Statement row(db, "INSERT INTO quality_days VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  row.bind(1, integer(day)).bind(2, figures.mask).bind(3, integer(figures.epochs)).bind(4, integer(figures.unplaced));
  row.bind(5, integer(figures.unknownchannel));
  if (figures.observedelevation) row.bind(6, figures.lowestelevation);
  else row.bindnull(6);
  row.bind(7, std::string_view(figures.receivertype)).bind(8, std::string_view(figures.receivernumber));
  row.bind(9, std::string_view(figures.receiverversion)).bind(10, std::string_view(figures.antennatype));
  if (!row.bind(11, std::string_view(figures.antennanumber)).run()) return false;
  ++written;

  sqlite::Statement system(
      db, "INSERT INTO quality_systems VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  for (const SystemQuality &q : figures.systems) {
    // The default is given the same system, so that only the figures decide whether the row is
    // skipped.
    if (q == SystemQuality{q.system}) continue; // nothing of it: absent reads as zeros
    system.bind(1, integer(day)).bind(2, integer(q.system)).bind(3, integer(q.expected)).bind(4, integer(q.observed));
    system.bind(5, integer(q.expectedabovemask)).bind(6, integer(q.observedabovemask));
    system.bind(7, integer(q.satelliteepochs)).bind(8, integer(q.phaseobservations)).bind(9, integer(q.slips));
    system.bind(10, integer(q.losslockslips)).bind(11, integer(q.geometryfreeslips));
    if (!system.bind(12, integer(q.widelaneslips)).bind(13, integer(q.recordedslips)).run()) return false;
    ++written;
  }

  sqlite::Statement band(db, "INSERT INTO quality_bands VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  sqlite::Statement cell(db, "INSERT INTO quality_cells VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // Returns true for a skipped cell as well, since the loops below take false as a failed write.
  const auto putcell = [&](std::size_t position, std::string_view kind, std::size_t at, const SquareSums &sums) {
    if (sums.count == 0 && sums.sumsquares == 0.0) return true; // absent reads as zeros
    cell.bind(1, integer(day)).bind(2, integer(position)).bind(3, kind).bind(4, integer(at));
    if (!cell.bind(5, sums.sumsquares).bind(6, integer(sums.count)).run()) return false;
    ++written;
    return true;
  };
  // The index in the list becomes the stored position. Bands are written even when all their sums
  // are zero, because a skipped one would leave a gap that readdays refuses.
  for (std::size_t m = 0; m < figures.multipath.size(); ++m) {
    const BandMultipath &b = figures.multipath[m];
    band.bind(1, integer(day)).bind(2, integer(m)).bind(3, integer(b.system)).bind(4, std::string_view(&b.band, 1));
    band.bind(5, integer(b.arcs)).bind(6, integer(b.shortarcpoints)).bind(7, b.abovemask.sumsquares);
    // Whether there is a sky is stored apart from its cells: one with only zeros writes no cell
    // rows and would otherwise read back as none.
    if (!band.bind(8, integer(b.abovemask.count)).bind(9, integer(!b.sky.empty())).run()) return false;
    ++written;
    for (std::size_t bin = 0; bin < b.elevationbins.size(); ++bin)
      if (!putcell(m, "elevation", bin, b.elevationbins[bin])) return false;
    for (std::size_t at = 0; at < b.sky.size(); ++at)
      if (!putcell(m, "sky", at, b.sky[at])) return false;
  }
  return true;
}

} // namespace

// Makes a copy that stays as it is while the intake goes on changing, so it can serve as "before"
// at the next save. The header passes through keptheader, so a change in a part that is not stored
// causes no write.
StationStored storedstation(const StationIntake &intake) {
  StationStored stored;
  if (intake.header) stored.header = keptheader(*intake.header);
  stored.station = intake.station;
  stored.counts = intake.counts;
  stored.mask = intake.settings.mask;
  stored.days.reserve(intake.days.size());
  for (const StationIntake::DayQuality &held : intake.days) stored.days.emplace_back(held.day, held.quality.figures);
  return stored;
}

bool hasstationtables(sqlite::Database &db, bool &has) {
  sqlite::Statement count(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  // count(*) gives one row even when nothing matches, so no row here means that the query failed,
  // not that the table is absent. In that case has is left untouched.
  if (!count.bind(1, kStationTable).step()) return false;
  has = count.integer(0) > 0;
  return true;
}

// Needs the station tables to exist, which hasstationtables tells, and an intake that holds no
// days yet. If a problem is returned, the intake may hold part of the data.
std::string readstation(sqlite::Database &db, StationIntake &station) {
  bool present = false;
  if (std::string problem = readfacts(db, station, present); !problem.empty()) return problem;
  if (std::string problem = readdays(db, station); !problem.empty()) return problem;
  // A full write stores the station row before the days, so days without that row do not come from
  // a completed save.
  if (!present && !station.days.empty()) return "quality days without a station row";
  return {};
}

// A null before means that the stored state is not known and everything is written anew. Otherwise
// it must match what the file holds, as nothing here checks that. A false result can leave some of
// the changes made, and no transaction is opened or rolled back here.
bool writestation(sqlite::Database &db, const StationStored &now, const StationStored *before, std::uint64_t &written) {
  // Clears the days of the whole file, so that the plain INSERTs of writeday meet no old rows. The
  // station's own tables are not listed because rewritefacts replaces their contents.
  if (before == nullptr && !db.exec("DELETE FROM quality_cells; DELETE FROM quality_bands; "
                                    "DELETE FROM quality_systems; DELETE FROM quality_days"))
    return false;
  if ((before == nullptr || !samefacts(now, *before)) && !rewritefacts(db, now, written)) return false;
  for (const auto &[day, figures] : now.days) {
    const QualityFigures *was = nullptr;
    if (before != nullptr)
      for (const auto &[storedday, storedfigures] : before->days)
        if (storedday == day) was = &storedfigures;
    // With days 10 and 11 stored, and now 10 unchanged, 11 changed and 12 new, day 10 is skipped,
    // 11 is dropped and written again, and 12 is just written.
    if (was != nullptr && *was == figures) continue;
    if (was != nullptr && !dropday(db, day)) return false;
    if (!writeday(db, day, figures, written)) return false;
  }
  // Days that the survey no longer has are removed last. Deletions do not add to written, so it
  // can stay unchanged although the file was altered.
  if (before != nullptr)
    for (const auto &[storedday, storedfigures] : before->days) {
      // The day is copied into the lambda under a name of its own, because a structured binding
      // cannot be captured directly before C++20.
      const bool kept = std::any_of(now.days.begin(), now.days.end(),
                                    [day = storedday](const auto &held) { return held.first == day; });
      if (!kept && !dropday(db, storedday)) return false;
    }
  return true;
}

} // namespace zenitrax::surveyformat
