/*
 * Builds the SQL text that creates the survey file's tables and views, and gives the names under
 * which grids are stored; nothing is run here. schemasql joins the fixed table text with generated
 * parts, and stationschemasql does the same for the station tables. The generated parts are the
 * system names, taken from kSystems so that the views follow that table, and the expressions that
 * unpack grid cells from blobs in plain SQL. Column names, grid names and cell layout are shared
 * with the code that reads the rows, so a change here has to be matched there.
 */
#include "products/surveyfile/surveyschema.h"

#include "core/signals/systemtable.h"

namespace zenitrax::surveyformat {
namespace {

// The SQL value of the little-endian integer whose bytes the text column h
// holds as hexadecimal (from hex()): the sqlite3 shell has no function that
// reads integers out of a blob. Digits past h's end read as 0, so one
// expression serves 4- and 8-byte cells.
std::string decodesql() {
  // Sums eight bytes, each made of two hex digits and weighted by its place. A 4-byte cell
  // 2C010000 gives (2 * 16 + 12) + (0 * 16 + 1) * 256 = 300. The sum is unsigned; a caller with
  // signed cells has to correct it.
  std::string sql;
  // Yields a digit's value as its place in the digit string less 1, so 'A', found at 11, gives 10.
  // Past the end substr gives an empty string, which instr finds at 1, and so the digit counts as
  // 0.
  const auto digit = [&sql](int at) {
    sql += "(instr('0123456789ABCDEF', substr(h, ";
    sql += std::to_string(at);
    sql += ", 1)) - 1)";
  };
  for (int k = 0; k < 8; ++k) {
    if (k > 0) sql += " + ";
    sql += '(';
    // SQL counts characters from 1, so byte k has its digits at 2k + 1 and 2k + 2: byte 0 at 1 and
    // 2, byte 3 at 7 and 8.
    digit(2 * k + 1);
    sql += " * 16 + ";
    digit(2 * k + 2);
    sql += ')';
    // Byte 0 has weight 1 and needs no factor. The others get 256 to the power k, up to 2^56 for
    // byte 7, which still fits SQLite's 64-bit integer.
    if (k > 0) {
      sql += " * ";
      sql += std::to_string(1ULL << (8 * k));
    }
  }
  return sql;
}

// The tables and the views up to layer_summary's system column.
constexpr std::string_view kTables = R"SQL(
CREATE TABLE survey (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  program TEXT NOT NULL,
  saves INTEGER NOT NULL,
  saved_at TEXT NOT NULL,
  lowest_snr INTEGER NOT NULL,
  highest_snr INTEGER NOT NULL,
  max_coverage INTEGER NOT NULL,
  sats_in_view INTEGER NOT NULL,
  latitude_text BLOB NOT NULL,
  longitude_text BLOB NOT NULL,
  position_out_of_range INTEGER NOT NULL,
  msg_sat_count_1 INTEGER NOT NULL,
  msg_sat_count_2 INTEGER NOT NULL,
  msg_sat_count_3 INTEGER NOT NULL,
  gsv_sentences INTEGER NOT NULL,
  epochs INTEGER NOT NULL,
  lowest_elevation INTEGER NOT NULL,
  lowest_tracked_elevation INTEGER NOT NULL,
  clock_started INTEGER NOT NULL,
  clock_dated INTEGER NOT NULL,
  clock_first REAL NOT NULL,
  clock_last REAL NOT NULL,
  clock_current REAL NOT NULL,
  clock_covered REAL NOT NULL,
  clock_has_pending INTEGER NOT NULL,
  clock_pending REAL NOT NULL,
  fixes INTEGER NOT NULL,
  moving_run INTEGER NOT NULL,
  longest_moving_run INTEGER NOT NULL,
  fastest REAL NOT NULL,
  epoch_open INTEGER NOT NULL,
  epoch_has_time INTEGER NOT NULL,
  epoch_sentence_time REAL NOT NULL
);
CREATE TABLE satlist (
  entry INTEGER PRIMARY KEY CHECK (entry BETWEEN 1 AND 15),
  prn INTEGER NOT NULL,
  elevation INTEGER NOT NULL,
  azimuth INTEGER NOT NULL,
  snr INTEGER NOT NULL,
  position_known INTEGER NOT NULL
);
CREATE TABLE sky_rows (
  grid TEXT NOT NULL CHECK (grid IN ('coverage', 'snr')),
  elevation INTEGER NOT NULL CHECK (elevation BETWEEN 0 AND 90),
  cells BLOB NOT NULL,
  PRIMARY KEY (grid, elevation)
);
CREATE TABLE layers (
  id INTEGER PRIMARY KEY,
  day INTEGER,
  system INTEGER NOT NULL,
  talker TEXT NOT NULL,
  signal INTEGER NOT NULL,
  epochs INTEGER NOT NULL,
  reports INTEGER NOT NULL,
  tracked_reports INTEGER NOT NULL,
  cn0_total INTEGER NOT NULL,
  satellite_count INTEGER NOT NULL,
  satellites BLOB NOT NULL
);
CREATE UNIQUE INDEX layers_key ON layers (ifnull(day, 'survey'), system, talker, signal);
CREATE TABLE layer_rows (
  layer INTEGER NOT NULL REFERENCES layers (id),
  grid TEXT NOT NULL CHECK (grid IN ('inview', 'tracked', 'cn0sum')),
  elevation INTEGER NOT NULL CHECK (elevation BETWEEN 0 AND 90),
  cells BLOB NOT NULL,
  PRIMARY KEY (layer, grid, elevation)
);
CREATE TABLE position_bins (
  bin INTEGER PRIMARY KEY,
  latitude_sum REAL NOT NULL,
  longitude_sum REAL NOT NULL,
  fixes INTEGER NOT NULL
);
CREATE TABLE epoch_reports (
  position INTEGER PRIMARY KEY,
  system INTEGER NOT NULL,
  talker TEXT NOT NULL,
  satellite INTEGER NOT NULL,
  elevation INTEGER NOT NULL,
  azimuth INTEGER NOT NULL,
  cn0 INTEGER NOT NULL
);
CREATE TABLE epoch_cycles (
  position INTEGER PRIMARY KEY,
  talker TEXT NOT NULL,
  signal INTEGER NOT NULL,
  message INTEGER NOT NULL
);
CREATE VIEW layer_summary AS
SELECT id,
       CASE WHEN day IS NULL THEN 'survey'
            WHEN day = -2147483648 THEN 'undated'
            ELSE date(day * 86400, 'unixepoch') END AS scope,
)SQL";

// The rest of layer_summary, after its system column.
constexpr std::string_view kViews = R"SQL(       signal, epochs, reports, tracked_reports,
       round(100.0 * tracked_reports / nullif(reports, 0), 1) AS tracked_percent,
       round(1.0 * cn0_total / nullif(tracked_reports, 0), 1) AS mean_cn0,
       satellite_count
FROM layers;
CREATE VIEW survey_times AS
SELECT CASE WHEN clock_dated THEN datetime(clock_first, 'unixepoch') END AS first_utc,
       CASE WHEN clock_dated THEN datetime(clock_last, 'unixepoch') END AS last_utc,
       clock_last - clock_first AS span_seconds,
       clock_covered AS covered_seconds
FROM survey WHERE clock_started;
CREATE VIEW position AS
SELECT sum(latitude_sum) / sum(fixes) AS mean_latitude, sum(longitude_sum) / sum(fixes) AS mean_longitude,
       sum(fixes) AS fixes
FROM position_bins WHERE fixes > 0;
)SQL";

// layer_summary's system column: the names of the systems table, four to a
// line, by the number a layer stores.
std::string systemcasesql() {
  // The text continues the SELECT list that kTables leaves open and ends in a comma for kViews to
  // go on from. System 0 is written by hand, as the combined layer.
  std::string sql = "       CASE system WHEN 0 THEN 'combined'";
  int whens = 1;
  for (const SystemRow &row : kSystems) {
    // whens starts at 1 for the WHEN already written, so the line breaks come before the fifth,
    // the ninth and so on. This shapes only the stored text of the view.
    sql += whens++ % 4 == 0 ? "\n                   WHEN " : " WHEN ";
    sql += std::to_string(static_cast<int>(row.system));
    sql += " THEN '";
    // Names go between quotes as they are, so a name in kSystems must not hold an apostrophe.
    sql += row.name;
    sql += '\'';
  }
  // A number without a name falls to ELSE and is shown by its talker: a stored talker of GX would
  // read 'talker GX'.
  sql += "\n                   ELSE 'talker ' || talker END AS system,\n";
  return sql;
}

// The station files' tables. Counts are whole numbers, sums of squares
// [m^2] stored as read, so the figures print the same after a load.
constexpr std::string_view kStationTables = R"SQL(
CREATE TABLE station (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  marker TEXT NOT NULL,
  rinex_version REAL NOT NULL,
  compact INTEGER NOT NULL,
  receiver_type TEXT NOT NULL,
  receiver_number TEXT NOT NULL,
  receiver_version TEXT NOT NULL,
  antenna_type TEXT NOT NULL,
  antenna_number TEXT NOT NULL,
  header_x REAL, header_y REAL, header_z REAL,
  station_x REAL, station_y REAL, station_z REAL,
  interval REAL NOT NULL,
  strength_unit TEXT NOT NULL,
  strength_flags INTEGER NOT NULL,
  strength_note INTEGER NOT NULL,
  time_system TEXT NOT NULL,
  mask REAL NOT NULL,
  headers INTEGER NOT NULL,
  epochs INTEGER NOT NULL,
  power_failures INTEGER NOT NULL,
  event_records INTEGER NOT NULL,
  slip_records INTEGER NOT NULL,
  unplaced_epochs INTEGER NOT NULL,
  without_signal INTEGER NOT NULL
);
CREATE TABLE station_systems (
  system INTEGER PRIMARY KEY,
  observed INTEGER NOT NULL,
  without_orbit INTEGER NOT NULL,
  unhealthy INTEGER NOT NULL
);
CREATE TABLE quality_days (
  day INTEGER PRIMARY KEY,
  mask REAL NOT NULL,
  epochs INTEGER NOT NULL,
  unplaced INTEGER NOT NULL,
  unknown_channel INTEGER NOT NULL,
  lowest_elevation REAL,
  receiver_type TEXT NOT NULL,
  receiver_number TEXT NOT NULL,
  receiver_version TEXT NOT NULL,
  antenna_type TEXT NOT NULL,
  antenna_number TEXT NOT NULL
);
CREATE TABLE quality_systems (
  day INTEGER NOT NULL REFERENCES quality_days (day),
  system INTEGER NOT NULL,
  expected INTEGER NOT NULL,
  observed INTEGER NOT NULL,
  expected_above_mask INTEGER NOT NULL,
  observed_above_mask INTEGER NOT NULL,
  satellite_epochs INTEGER NOT NULL,
  phase_observations INTEGER NOT NULL,
  slips INTEGER NOT NULL,
  loss_of_lock_slips INTEGER NOT NULL,
  geometry_free_slips INTEGER NOT NULL,
  wide_lane_slips INTEGER NOT NULL,
  recorded_slips INTEGER NOT NULL,
  PRIMARY KEY (day, system)
);
CREATE TABLE quality_bands (
  day INTEGER NOT NULL REFERENCES quality_days (day),
  position INTEGER NOT NULL,
  system INTEGER NOT NULL,
  band TEXT NOT NULL,
  arcs INTEGER NOT NULL,
  short_arc_points INTEGER NOT NULL,
  sum_squares REAL NOT NULL,
  points INTEGER NOT NULL,
  has_sky INTEGER NOT NULL,
  PRIMARY KEY (day, position)
);
CREATE TABLE quality_cells (
  day INTEGER NOT NULL,
  position INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('elevation', 'sky')),
  cell INTEGER NOT NULL,
  sum_squares REAL NOT NULL,
  points INTEGER NOT NULL,
  PRIMARY KEY (day, position, kind, cell),
  FOREIGN KEY (day, position) REFERENCES quality_bands (day, position)
);
)SQL";

} // namespace

// A system's name by the number a row stores.
std::string systemnamesql(std::string_view column) {
  // The column is pasted in as SQL, so it may carry a table alias such as s.system. There is no
  // ELSE: a number that kSystems lacks gives NULL, unlike in layer_summary, because the station
  // tables have no talker to show.
  std::string sql = "CASE " + std::string(column);
  for (const SystemRow &row : kSystems)
    sql += " WHEN " + std::to_string(static_cast<int>(row.system)) + " THEN '" + std::string(row.name) + "'";
  return sql + " END";
}

// The text holds several statements, the tables first and then the two views over them. It is kept
// apart from schemasql, so a survey can do without the station tables.
std::string stationschemasql() {
  std::string sql(kStationTables);
  sql += "CREATE VIEW quality_summary AS\nSELECT date(d.day * 86400, 'unixepoch') AS day, ";
  sql += systemnamesql("s.system");
  // The factor 100.0 makes the division real: 950 observed of 1000 expected gives 95.0, where
  // whole numbers would give 0. With nothing expected, nullif turns the divisor into NULL and the
  // percentage is NULL, not 0. The join brings in the day's mask, which is stored once per day.
  sql +=
      " AS system,\n"
      "       round(100.0 * s.observed / nullif(s.expected, 0), 1) AS observed_percent,\n"
      "       round(100.0 * s.observed_above_mask / nullif(s.expected_above_mask, 0), 1) AS above_mask_percent,\n"
      "       d.mask, s.slips, s.phase_observations\n"
      "FROM quality_systems s JOIN quality_days d ON d.day = s.day;\n"
      "CREATE VIEW multipath_summary AS\nSELECT date(day * 86400, 'unixepoch') AS day, ";
  sql += systemnamesql("system");
  // The root mean square is worked out from the stored sum and count: 4.0 m^2 over 100 points
  // gives sqrt(0.04) = 0.2 m. A band without points gives NULL.
  sql +=
      " AS system, 'MP' || band AS band,\n"
      "       round(sqrt(sum_squares / nullif(points, 0)), 2) AS rms_m, points, arcs\n"
      "FROM quality_bands;\n";
  return sql;
}

// These names are what the grid columns hold, so each must also stand in the CHECK list of its
// table. Renaming one would make rows already stored under the old name unreadable.
std::string_view gridname(Grid grid) {
  switch (grid) {
  case Grid::coverage: return "coverage";
  case Grid::snr: return "snr";
  case Grid::inview: return "inview";
  case Grid::tracked: return "tracked";
  case Grid::cn0sum: return "cn0sum";
  }
  // Reached only by a value outside the enumerators. The empty name passes neither CHECK list, so
  // a row under it could not be inserted.
  return "";
}

// The order of the parts matters: kTables stops in the middle of layer_summary, so systemcasesql
// and then kViews have to follow it directly to complete the statement. The two cell views come
// last, as they read tables made before them.
std::string schemasql() {
  // A row's blob holds its cells side by side, without a column for the azimuth. The views join
  // each row with the numbers 0 to 359 to get one result row per cell. A WITH clause belongs to
  // its own statement, so the text is put into both views.
  constexpr std::string_view azimuths =
      "WITH RECURSIVE azimuths(azimuth) AS (SELECT 0 UNION ALL SELECT azimuth + 1 FROM azimuths WHERE azimuth < 359)\n";
  const std::string decode = decodesql();
  std::string sql(kTables);
  sql += systemcasesql();
  sql += kViews;
  // The coverage and SNR grids hold signed 32-bit integers.
  sql += "CREATE VIEW sky_cells AS\n";
  sql += azimuths;
  // The comparison yields 1 or 0, so 2^32 is taken off only when the top bit is set: FFFFFFFF
  // decodes to 4294967295 and becomes -1, while 300 stays 300. The expression appears twice
  // because the decoded value has no name to refer to at this level.
  sql += "SELECT grid, elevation, azimuth, (";
  sql += decode;
  sql += ") - ((";
  sql += decode;
  // substr counts bytes from 1: azimuth 0 takes bytes 1 to 4 and azimuth 359 bytes 1437 to 1440.
  sql +=
      ") >= 2147483648) * 4294967296 AS value\n"
      "FROM (SELECT r.grid, r.elevation, a.azimuth, hex(substr(r.cells, a.azimuth * 4 + 1, 4)) AS h\n"
      "      FROM sky_rows r CROSS JOIN azimuths a);\n";
  sql += "CREATE VIEW layer_cells AS\n";
  sql += azimuths;
  // No sign step here: the cells of a layer's grids are taken as unsigned.
  sql += "SELECT layer, grid, elevation, azimuth, ";
  sql += decode;
  // The cell's width depends on the grid and must be the same in the offset and the length:
  // azimuth 10 starts at byte 81 in cn0sum, with 8-byte cells, and at byte 41 in the other two.
  // The shorter cells give only eight digits, and decodesql counts the rest as 0.
  sql +=
      " AS value\n"
      "FROM (SELECT r.layer, r.grid, r.elevation, a.azimuth,\n"
      "             hex(substr(r.cells, a.azimuth * (CASE r.grid WHEN 'cn0sum' THEN 8 ELSE 4 END) + 1,\n"
      "                        CASE r.grid WHEN 'cn0sum' THEN 8 ELSE 4 END)) AS h\n"
      "      FROM layer_rows r CROSS JOIN azimuths a);\n";
  return sql;
}

} // namespace zenitrax::surveyformat
