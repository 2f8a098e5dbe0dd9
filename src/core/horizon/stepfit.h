#pragma once
// The horizon from per-cell votes: per azimuth, the one step between cells
// voting "below it" (blocked, or weakened) and cells voting "above it".

#include <array>
#include <cstdint>
#include <vector>

#include "core/horizon/horizonestimate.h"

namespace zenitrax {

struct CellVotes {
  // Per cell (cell order of the grids): 1 for "below the step", 0 for
  // "above it", between for a soft vote; negative: no vote.
  std::vector<double> vote = std::vector<double>(kCellCount, -1.0);
  // Per cell: the reports behind the vote (its weight; the reports a point rests on).
  std::vector<std::int64_t> reports = std::vector<std::int64_t>(kCellCount, 0);
};

// For each azimuth, the step in rows floor[a]..90 (votes below the floor are
// not counted): estimated where the two sides meet closely, an upper bound
// where only the side above is clear, unknown without any "above" cell. With
// a receiver mask [deg] > 0 (see receivermask), a column open down to it is
// belowmask, not a horizon at the mask. Every estimate gets its confidence.
std::array<HorizonPoint, kAzimuthColumns> fitsteps(const CellVotes &votes,
                                                   const std::array<int, kAzimuthColumns> &floor, int mask = 0);

} // namespace zenitrax
