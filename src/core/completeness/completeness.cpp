#include "core/completeness/completeness.h"

#include <array>
#include <bit>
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
  // Eight at a time, then the rest: one loop test for eight additions.
  double total = sum;
  int left = times;
  for (; left >= 8; left -= 8) {
    total += weight;
    total += weight;
    total += weight;
    total += weight;
    total += weight;
    total += weight;
    total += weight;
    total += weight;
  }
  for (; left > 0; --left) total += weight;
  sum = total;
}

} // namespace

SurveyCompleteness weighcompleteness(double latitude, const ConstellationSet &used, const ObservedCells &observed) {
  // A row at a time, each system's reach and the cells observed made for the
  // row and weighed at once: no grid is kept. The rows as words of eight
  // cells, each row's sums added once per cell: the results are those of a
  // pass cell by cell, every sum taking its rows in the same order.
  struct System {
    Constellation constellation;
    ReachableRows reach;
    double reached = 0.0, seen = 0.0;
  };
  std::vector<System> systems;
  for (const Constellation constellation : kAllConstellations)
    if (contains(used, constellation)) systems.push_back({constellation, ReachableRows(latitude, constellation)});

  SurveyCompleteness result;
  double reached = 0.0, seen = 0.0;
  std::array<std::uint8_t, kAzimuthColumns> any, reachrow, seenrow;
  for (int e = 0; e < kElevationRows; ++e) {
    const double weight = cellweight(e);
    any.fill(0);
    for (System &system : systems) {
      system.reach.fill(e, reachrow.data());
      seenrow.fill(0);
      if (observed.bysystem) observed.bysystem(system.constellation, e, seenrow.data());
      int reachable = 0, seencells = 0;
      for (int w = 0; w < kWordsPerRow; ++w) {
        const std::uint64_t word = eightcells(reachrow.data() + 8 * w);
        const std::uint64_t anyword = eightcells(any.data() + 8 * w) | word;
        std::memcpy(any.data() + 8 * w, &anyword, sizeof anyword);
        reachable += ones(word);
        seencells += ones(word & eightcells(seenrow.data() + 8 * w));
      }
      addtimes(system.reached, weight, reachable);
      addtimes(system.seen, weight, seencells);
    }
    seenrow.fill(0);
    if (observed.byany) observed.byany(e, seenrow.data());
    int reachable = 0, seencells = 0;
    for (int w = 0; w < kWordsPerRow; ++w) {
      const std::uint64_t word = eightcells(any.data() + 8 * w);
      reachable += ones(word);
      seencells += ones(word & eightcells(seenrow.data() + 8 * w));
    }
    result.reachablecells += reachable;
    result.observedcells += seencells;
    addtimes(reached, weight, reachable);
    addtimes(seen, weight, seencells);
  }
  for (const System &system : systems)
    result.systems.push_back({system.constellation, system.reached > 0.0 ? system.seen / system.reached : 0.0});
  result.total = reached > 0.0 ? seen / reached : 0.0;
  return result;
}

SurveyCompleteness surveycompleteness(const SkyState &sky, double latitude, const ConstellationSet &systems) {
  ConstellationSet used = systems;
  const bool assumedgps = used == ConstellationSet{};
  if (assumedgps) insert(used, Constellation::gps);
  // The grids keep no systems: a cell is observed for each of them alike.
  ObservedCells observed;
  observed.bysystem = [&sky](Constellation, int e, std::uint8_t *row) { markreported(sky.coveragearray, e, row); };
  observed.byany = [&sky](int e, std::uint8_t *row) { markreported(sky.coveragearray, e, row); };
  SurveyCompleteness result = weighcompleteness(latitude, used, observed);
  result.assumedgps = assumedgps;
  return result;
}

} // namespace zenitrax
