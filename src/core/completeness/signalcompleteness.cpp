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
    markreported(layer.inview, cells);
  }
  const bool assumedgps = used == ConstellationSet{};
  if (assumedgps) insert(used, Constellation::gps);
  std::vector<std::uint8_t> combined(kCellCount, 0);
  markreported(settled.combined.inview, combined);
  ObservedCells cells;
  for (std::size_t system = 0; system < observed.size(); ++system)
    if (!observed[system].empty()) cells.bysystem[system] = &observed[system];
  cells.byany = &combined;
  SurveyCompleteness result = weighcompleteness(latitude, used, cells);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
