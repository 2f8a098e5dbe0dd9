#pragma once
// How much of the sky that satellites can reach from the site the survey has
// seen: observed (at least one report) reachable cells, weighted by the solid
// angle they cover, over all reachable cells.

#include <array>
#include <cstdint>
#include <vector>

#include "core/completeness/constellation.h"
#include "core/sky/skystate.h"

namespace zenitrax {

struct SystemCompleteness {
  Constellation constellation;
  double share = 0.0; // [0, 1] of the sky this system reaches
};

struct SurveyCompleteness {
  std::vector<SystemCompleteness> systems; // in the order of kAllConstellations
  double total = 0.0;                      // [0, 1] of the sky any of them reaches
  int reachablecells = 0;                  // reached by any of them
  int observedcells = 0;                   // of those, with a report
  bool assumedgps = false;                 // no system was named, GPS was taken
};

// Which cells count as observed (1; 0 for the others), per system and by any
// system; the grids' completeness and the signal-aware one differ only here.
struct ObservedCells {
  std::array<const std::vector<std::uint8_t> *, kConstellationCount> bysystem{}; // nullptr: none
  const std::vector<std::uint8_t> *byany = nullptr;
};

// Sets to 1 the cells of `cells` (kCellCount of them) that hold at least one
// report in `grid`; rows without any are passed over whole, as most rows of
// a sparse survey are.
template <typename Grid>
void markreported(const Grid &grid, std::vector<std::uint8_t> &cells) {
  for (int e = 0; e < kElevationRows; ++e) {
    if (rowiszero(grid, e)) continue;
    const auto *row = gridrow(grid, e);
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (row[a] >= 1) cells[static_cast<std::size_t>(cellindex(e, a))] = 1;
  }
}

// Weighs the observed cells against the sky that each system in used reaches
// from a site at this latitude [deg].
SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed);

// For a site at this latitude [deg] and the systems the survey's reports
// came from; with none named, GPS.
SurveyCompleteness surveycompleteness(const SkyState &sky, double latitude, const ConstellationSet &systems);

} // namespace zenitrax
