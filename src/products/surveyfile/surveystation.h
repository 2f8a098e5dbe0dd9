#pragma once
// The survey file's record of the station files read: the station's facts
// (header, position, counts) and the quality figures of each UTC day, as the
// figures of finished arcs. Internal to the survey file library.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/survey/stationintake.h"
#include "products/surveyfile/sqlitedb.h"

namespace zenitrax::surveyformat {

// What the file keeps of a StationIntake, to compare a save against. Of the
// header only the facts printed or reckoned with (marker, version,
// receiver, antenna, position, interval, how strengths are written).
struct StationStored {
  std::optional<StationHeader> header;
  std::optional<Ecef> station;
  StationCounts counts;
  double mask = 10.0; // [deg]
  std::vector<std::pair<std::int32_t, QualityFigures>> days;
};

StationStored storedstation(const StationIntake &intake);

// Whether the file has the station tables. False and db.error() when that
// cannot be asked.
bool hasstationtables(sqlite::Database &db, bool &has);

// Reads the station tables into station (as a new survey has it): header,
// position, counts, the mask and the days' figures. An empty message on
// success; otherwise what is wrong.
std::string readstation(sqlite::Database &db, StationIntake &station);

// Writes what differs from before: the facts when they changed, and each
// day whose figures changed, whole. With no before (the tables were just
// made, or not read at the open) every row is written anew. False: a failed
// write, told by db.error().
bool writestation(sqlite::Database &db, const StationStored &now, const StationStored *before, std::uint64_t &written);

} // namespace zenitrax::surveyformat
