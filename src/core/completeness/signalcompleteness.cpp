#include "core/completeness/signalcompleteness.h"

#include <array>
#include <cstdint>
#include <vector>

#include "core/completeness/reachablesky.h"

namespace zenitrax {

std::optional<Constellation> globalconstellation(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  if (row == nullptr || !row->orbit) return std::nullopt;
  return system;
}

SurveyCompleteness signalcompleteness(const SignalSurvey &settled, double latitude) {
  // Each global system's layers with reports: a cell is observed by the
  // system where any of them reported it.
  std::array<std::vector<const SignalLayer *>, kConstellationCount> layers;
  ConstellationSet used{};
  for (const SignalLayer &layer : settled.layers) {
    const auto constellation = globalconstellation(layer.key.system);
    if (!constellation || layer.reports == 0) continue;
    insert(used, *constellation);
    layers[constellationindex(*constellation)].push_back(&layer);
  }
  const bool assumedgps = used == ConstellationSet{};
  if (assumedgps) insert(used, Constellation::gps);
  ObservedCells cells;
  cells.bysystem = [&layers](Constellation constellation, int e, std::uint8_t *row) {
    for (const SignalLayer *layer : layers[constellationindex(constellation)]) markreported(layer->inview, e, row);
  };
  cells.byany = [&settled](int e, std::uint8_t *row) { markreported(settled.combined.inview, e, row); };
  SurveyCompleteness result = weighcompleteness(latitude, used, cells);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
