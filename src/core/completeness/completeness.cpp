#include "core/completeness/completeness.h"

#include <cassert>
#include <cstdint>

#include "core/completeness/reachablesky.h"

namespace zenitrax {

SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed) {
  // Row by row through the cells' memory: an index checked per cell would
  // cost more than the cell's own work in the checked builds. Each sum takes
  // its weights in cell order, as the bytes of the results depend on it.
  SurveyCompleteness result;
  std::vector<std::uint8_t> any(kCellCount, 0);
  for (const Constellation constellation : kAllConstellations) {
    if (!contains(used, constellation)) continue;
    const std::vector<std::uint8_t> reach = reachablecells(latitude, constellation);
    const std::vector<std::uint8_t> *seenby = observed.bysystem[static_cast<std::size_t>(constellation)];
    assert(reach.size() == any.size() && (seenby == nullptr || seenby->size() == any.size()));
    double reached = 0.0, seen = 0.0;
    for (int e = 0; e < kElevationRows; ++e) {
      const double weight = cellweight(e);
      const std::uint8_t *const reachrow = reach.data() + cellindex(e, 0);
      const std::uint8_t *const seenrow = seenby != nullptr ? seenby->data() + cellindex(e, 0) : nullptr;
      std::uint8_t *const anyrow = any.data() + cellindex(e, 0);
      for (int a = 0; a < kAzimuthColumns; ++a) {
        if (reachrow[a] == 0) continue;
        anyrow[a] = 1;
        reached += weight;
        if (seenrow != nullptr && seenrow[a] != 0) seen += weight;
      }
    }
    result.systems.push_back({constellation, reached > 0.0 ? seen / reached : 0.0});
  }
  assert(observed.byany == nullptr || observed.byany->size() == any.size());
  double reached = 0.0, seen = 0.0;
  for (int e = 0; e < kElevationRows; ++e) {
    const double weight = cellweight(e);
    const std::uint8_t *const anyrow = any.data() + cellindex(e, 0);
    const std::uint8_t *const seenrow = observed.byany != nullptr ? observed.byany->data() + cellindex(e, 0) : nullptr;
    for (int a = 0; a < kAzimuthColumns; ++a) {
      if (anyrow[a] == 0) continue;
      ++result.reachablecells;
      reached += weight;
      if (seenrow != nullptr && seenrow[a] != 0) {
        ++result.observedcells;
        seen += weight;
      }
    }
  }
  result.total = reached > 0.0 ? seen / reached : 0.0;
  return result;
}

SurveyCompleteness surveycompleteness(const SkyState &sky, double latitude, const ConstellationSet &systems) {
  ConstellationSet used = systems;
  const bool assumedgps = used == ConstellationSet{};
  if (assumedgps) insert(used, Constellation::gps);
  // The grids keep no systems: a cell is observed for each of them alike.
  std::vector<std::uint8_t> covered(kCellCount, 0);
  for (int e = 0; e < kElevationRows; ++e) {
    if (rowiszero(sky.coveragearray, e)) continue;
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (const int cell = cellindex(e, a); sky.coveragearray[cell] >= 1) covered[static_cast<std::size_t>(cell)] = 1;
  }
  ObservedCells observed;
  observed.bysystem.fill(&covered);
  observed.byany = &covered;
  SurveyCompleteness result = weighcompleteness(latitude, used, observed);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
