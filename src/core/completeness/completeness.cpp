#include "core/completeness/completeness.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/completeness/reachablesky.h"

namespace zenitrax {

namespace {

// Cells are bytes of 0 or 1, taken eight at a time: a row is 45 words.
constexpr int kWordsPerRow = kAzimuthColumns / 8;
static_assert(kAzimuthColumns % 8 == 0);

std::uint64_t eightcells(const std::uint8_t *cells) {
  std::uint64_t word = 0;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

// The cells of a word that are 1.
int ones(std::uint64_t word) { return std::popcount(word); }

// A sum takes the same weight once per cell, in cell order: each row adds it
// as many times as the row has cells, the same additions as cell by cell.
void addtimes(double &sum, double weight, int times) {
  for (int i = 0; i < times; ++i) sum += weight;
}

} // namespace

SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed) {
  // Rows as words of eight cells, each row's sums added once per cell: the
  // results are those of a pass cell by cell, at a fraction of the checked
  // reads in the checked builds.
  SurveyCompleteness result;
  std::vector<std::uint8_t> any(kCellCount, 0);
  for (const Constellation constellation : kAllConstellations) {
    if (!contains(used, constellation)) continue;
    const std::vector<std::uint8_t> reach = reachablecells(latitude, constellation);
    const std::vector<std::uint8_t> *seenby = observed.bysystem[static_cast<std::size_t>(constellation)];
    assert(reach.size() == any.size() && (seenby == nullptr || seenby->size() == any.size()));
    double reached = 0.0, seen = 0.0;
    for (int e = 0; e < kElevationRows; ++e) {
      const std::uint8_t *const reachrow = reach.data() + cellindex(e, 0);
      const std::uint8_t *const seenrow = seenby != nullptr ? seenby->data() + cellindex(e, 0) : nullptr;
      std::uint8_t *const anyrow = any.data() + cellindex(e, 0);
      int reachable = 0, seencells = 0;
      for (int w = 0; w < kWordsPerRow; ++w) {
        const std::uint64_t word = eightcells(reachrow + 8 * w);
        const std::uint64_t anyword = eightcells(anyrow + 8 * w) | word;
        std::memcpy(anyrow + 8 * w, &anyword, sizeof anyword);
        reachable += ones(word);
        if (seenrow != nullptr) seencells += ones(word & eightcells(seenrow + 8 * w));
      }
      const double weight = cellweight(e);
      addtimes(reached, weight, reachable);
      addtimes(seen, weight, seencells);
    }
    result.systems.push_back({constellation, reached > 0.0 ? seen / reached : 0.0});
  }
  assert(observed.byany == nullptr || observed.byany->size() == any.size());
  double reached = 0.0, seen = 0.0;
  for (int e = 0; e < kElevationRows; ++e) {
    const std::uint8_t *const anyrow = any.data() + cellindex(e, 0);
    const std::uint8_t *const seenrow = observed.byany != nullptr ? observed.byany->data() + cellindex(e, 0) : nullptr;
    int reachable = 0, seencells = 0;
    for (int w = 0; w < kWordsPerRow; ++w) {
      const std::uint64_t word = eightcells(anyrow + 8 * w);
      reachable += ones(word);
      if (seenrow != nullptr) seencells += ones(word & eightcells(seenrow + 8 * w));
    }
    const double weight = cellweight(e);
    result.reachablecells += reachable;
    result.observedcells += seencells;
    addtimes(reached, weight, reachable);
    addtimes(seen, weight, seencells);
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
  markreported(sky.coveragearray, covered);
  ObservedCells observed;
  observed.bysystem.fill(&covered);
  observed.byany = &covered;
  SurveyCompleteness result = weighcompleteness(latitude, used, observed);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
