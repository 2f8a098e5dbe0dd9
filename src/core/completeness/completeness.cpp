#include "core/completeness/completeness.h"

#include <cstdint>

#include "core/completeness/reachablesky.h"

namespace zenitrax {

SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed) {
  SurveyCompleteness result;
  std::vector<std::uint8_t> any(kCellCount, 0);
  for (const Constellation constellation : kAllConstellations) {
    if (!contains(used, constellation)) continue;
    const std::vector<std::uint8_t> reach = reachablecells(latitude, constellation);
    const std::vector<std::uint8_t> *seenby = observed.bysystem[static_cast<std::size_t>(constellation)];
    double reached = 0.0, seen = 0.0;
    for (int e = 0; e < kElevationRows; ++e) {
      const double weight = cellweight(e);
      for (int a = 0; a < kAzimuthColumns; ++a) {
        const auto cell = static_cast<std::size_t>(cellindex(e, a));
        if (reach[cell] == 0) continue;
        any[cell] = 1;
        reached += weight;
        if (seenby != nullptr && (*seenby)[cell] != 0) seen += weight;
      }
    }
    result.systems.push_back({constellation, reached > 0.0 ? seen / reached : 0.0});
  }
  double reached = 0.0, seen = 0.0;
  for (int e = 0; e < kElevationRows; ++e) {
    const double weight = cellweight(e);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      if (any[cell] == 0) continue;
      ++result.reachablecells;
      reached += weight;
      if (observed.byany != nullptr && (*observed.byany)[cell] != 0) {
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
  for (std::size_t cell = 0; cell < covered.size(); ++cell) covered[cell] = sky.coveragearray[cell] >= 1 ? 1 : 0;
  ObservedCells observed;
  observed.bysystem.fill(&covered);
  observed.byany = &covered;
  SurveyCompleteness result = weighcompleteness(latitude, used, observed);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
