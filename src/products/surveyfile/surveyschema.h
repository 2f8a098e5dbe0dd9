#pragma once
// The survey file's format: an SQLite database marked by its application ID
// and versioned by its user_version. README.md ("The survey file") documents
// the tables and views for people who query it with the sqlite3 shell.

#include <cstdint>
#include <string>
#include <string_view>

namespace zenitrax::surveyformat {

// "ZNTX" in the database header's application ID field.
inline constexpr std::int64_t kApplicationId = 0x5A4E5458;
// The format this program writes and the newest it reads.
inline constexpr std::int64_t kFormatVersion = 1;

// The grids are stored one elevation row (360 cells, azimuth 0 first) to a
// row of a table, as little-endian integers of the grid's width: the unit an
// autosave rewrites when any of its cells changed. Absent rows are zeros.
inline constexpr int kRowCells = 360;

// Cells of 4 bytes (coverage, snr: signed; inview, tracked: unsigned) or 8 (cn0sum).
enum class Grid { coverage, snr, inview, tracked, cn0sum };
std::string_view gridname(Grid grid);

// Creates the tables and views of an empty database and marks it.
std::string schemasql();

// The tables of what station files gave: the station's facts and the quality
// figures of each UTC day. Made at the first save that has any, in a new
// file or one an earlier version made: a survey of NMEA alone has none, so
// its file is what it was, and a file without them reads as a survey of no
// station file.
std::string stationschemasql();
// One of them, by which a file is known to have them.
inline constexpr std::string_view kStationTable = "station";

} // namespace zenitrax::surveyformat
