#pragma once
// The horizon from per-cell votes: per azimuth, the one step between cells
// voting "below it" (blocked, or weakened) and cells voting "above it".

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core/horizon/horizonestimate.h"
#include "core/sky/rowstore.h"

namespace zenitrax {

// Per cell (cell order of the grids): the vote, 1 for "below the step", 0
// for "above it", between for a soft vote, negative for none; and the reports
// behind it (its weight; the reports a point rests on). A short or partial
// survey votes in a few rows only: a row is made on its first vote, so that
// the rows without any cost neither memory nor a pass over them.
class CellVotes {
public:
  // A cell's vote; -1 in a row without any.
  double vote(std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const Row *row = rows_.find(static_cast<int>(cell / kAzimuthColumns));
    return row == nullptr ? -1.0 : row->vote[cell % kAzimuthColumns];
  }
  // The reports behind a cell's vote; 0 in a row without any.
  std::int64_t reports(std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const Row *row = rows_.find(static_cast<int>(cell / kAzimuthColumns));
    return row == nullptr ? 0 : row->reports[cell % kAzimuthColumns];
  }
  // Gives a cell its vote and the reports behind it; its row is made (no
  // votes, no reports) if it held none yet.
  void set(std::size_t cell, double vote, std::int64_t reports) {
    assert(cell < static_cast<std::size_t>(kCellCount));
    Row &row = writablerow(static_cast<int>(cell / kAzimuthColumns));
    row.vote[cell % kAzimuthColumns] = vote;
    row.reports[cell % kAzimuthColumns] = reports;
  }

  // The votes and reports of an elevation, azimuth 0 first; nullptr for a
  // row that was never given a vote (no cell of it votes).
  const double *voterow(int elevation) const {
    const Row *row = rows_.find(elevation);
    return row == nullptr ? nullptr : row->vote.data();
  }
  const std::int64_t *reportsrow(int elevation) const {
    const Row *row = rows_.find(elevation);
    return row == nullptr ? nullptr : row->reports.data();
  }

private:
  struct Row {
    std::array<double, kAzimuthColumns> vote;
    std::array<std::int64_t, kAzimuthColumns> reports;
  };

  Row &writablerow(int elevation) {
    Row *row = rows_.find(elevation);
    if (row == nullptr) {
      row = rows_.add(elevation);
      row->vote.fill(-1.0);
      row->reports.fill(0);
    }
    return *row;
  }

  RowStore<Row> rows_;
};

// For each azimuth, the step in rows floor[a]..90 (votes below the floor are
// not counted): estimated where the two sides meet closely, an upper bound
// where only the side above is clear, unknown without any "above" cell. With
// a receiver mask [deg] > 0 (see receivermask), a column open down to it is
// belowmask, not a horizon at the mask. Every estimate gets its confidence.
std::array<HorizonPoint, kAzimuthColumns> fitsteps(const CellVotes &votes,
                                                   const std::array<int, kAzimuthColumns> &floor, int mask = 0);

} // namespace zenitrax
