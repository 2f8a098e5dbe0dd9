#pragma once
// How much of the sky that satellites can reach from the site the survey has
// seen: observed (at least one report) reachable cells, weighted by the solid
// angle they cover, over all reachable cells.

#include <array>
#include <cstdint>
#include <functional>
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

// Which cells count as observed (1; 0 for the others), per system and by
// any system, a row at a time: each marks the observed cells of elevation
// row e in `row` (kAzimuthColumns bytes, all 0 on entry), and leaves the row
// as it is where the survey saw nothing. The grids' completeness and the
// signal-aware one differ only here.
struct ObservedCells {
  std::function<void(Constellation, int e, std::uint8_t *row)> bysystem; // empty: none
  std::function<void(int e, std::uint8_t *row)> byany;                   // empty: none
};

// Sets to 1 the cells of row e that hold at least one report in `grid`; a
// row without any is passed over whole, as most rows of a sparse survey are.
template <typename Grid>
void markreported(const Grid &grid, int elevation, std::uint8_t *row) {
  if (rowiszero(grid, elevation)) return;
  const auto *cells = gridrow(grid, elevation);
  for (int a = 0; a < kAzimuthColumns; ++a)
    if (cells[a] >= 1) row[a] = 1;
}

// Weighs the observed cells against the sky that each system in used reaches
// from a site at this latitude [deg].
SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed);

// For a site at this latitude [deg] and the systems the survey's reports
// came from; with none named, GPS.
SurveyCompleteness surveycompleteness(const SkyState &sky, double latitude, const ConstellationSet &systems);

} // namespace zenitrax
