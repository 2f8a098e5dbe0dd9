#include "core/completeness/signalcompleteness.h"

#include <cstdint>
#include <vector>

#include "core/completeness/reachablesky.h"

namespace zenitrax {

std::optional<Constellation> globalconstellation(GnssSystem system) {
  switch (system) {
  case GnssSystem::gps: return Constellation::gps;
  case GnssSystem::glonass: return Constellation::glonass;
  case GnssSystem::galileo: return Constellation::galileo;
  case GnssSystem::beidou: return Constellation::beidou;
  case GnssSystem::all:
  case GnssSystem::qzss:
  case GnssSystem::navic:
  case GnssSystem::sbas:
  case GnssSystem::other: break;
  }
  return std::nullopt;
}

SurveyCompleteness signalcompleteness(const SignalSurvey &settled, double latitude) {
  std::array<std::vector<std::uint8_t>, kConstellationCount> observed;
  ConstellationSet used{};
  for (const SignalLayer &layer : settled.layers) {
    const auto constellation = globalconstellation(layer.key.system);
    if (!constellation || layer.reports == 0) continue;
    insert(used, *constellation);
    std::vector<std::uint8_t> &cells = observed[static_cast<std::size_t>(*constellation)];
    if (cells.empty()) cells.assign(kCellCount, 0);
    for (std::size_t cell = 0; cell < cells.size(); ++cell)
      if (layer.inview[cell] > 0) cells[cell] = 1;
  }
  SurveyCompleteness result;
  if (used == ConstellationSet{}) {
    insert(used, Constellation::gps);
    observed[0].assign(kCellCount, 0);
    result.assumedgps = true;
  }
  std::vector<std::uint8_t> any(kCellCount, 0);
  for (const Constellation constellation : kAllConstellations) {
    if (!contains(used, constellation)) continue;
    const std::vector<std::uint8_t> reach = reachablecells(latitude, constellation);
    const std::vector<std::uint8_t> &seenby = observed[static_cast<std::size_t>(constellation)];
    double reached = 0.0, seen = 0.0;
    for (int e = 0; e < kElevationRows; ++e) {
      const double weight = cellweight(e);
      for (int a = 0; a < kAzimuthColumns; ++a) {
        const auto cell = static_cast<std::size_t>(cellindex(e, a));
        if (reach[cell] == 0) continue;
        any[cell] = 1;
        reached += weight;
        if (seenby[cell] != 0) seen += weight;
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
      if (settled.combined.inview[cell] > 0) {
        ++result.observedcells;
        seen += weight;
      }
    }
  }
  result.total = reached > 0.0 ? seen / reached : 0.0;
  return result;
}

} // namespace zenitrax
