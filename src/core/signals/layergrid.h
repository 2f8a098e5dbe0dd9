#pragma once
// The grid of one signal layer, in the cell order of the sky grids. A survey
// holds a layer per system and band and one per UTC day; a day of a real
// receiver fills most rows of most of them, but a short, partial or damaged
// stream reaches a few elevation rows. Rows are therefore made on their first
// write: a row never written costs nothing to copy, compare or store, and
// reads as zeros. Two grids are equal when their values are, whatever order
// their rows were made in.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/sky/grid.h"

namespace zenitrax {

template <typename T>
class LayerGrid {
public:
  LayerGrid() { slots_.fill(kNoRow); }

  // A cell's value (cellindex order); zero in a row never written.
  T operator[](std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const std::uint8_t slot = slots_[cell / kAzimuthColumns];
    return slot == kNoRow ? T{} : cells_[slot * std::size_t{kAzimuthColumns} + cell % kAzimuthColumns];
  }

  // A cell to write; its row is made (all zeros) if it was never written.
  // Valid until the next row is made.
  T &cell(std::size_t cell) {
    assert(cell < static_cast<std::size_t>(kCellCount));
    return writablerow(static_cast<int>(cell / kAzimuthColumns))[cell % kAzimuthColumns];
  }

  // The 360 cells of an elevation, azimuth 0 first: zeros for a row never
  // written.
  const T *row(int elevation) const {
    assert(elevation >= 0 && elevation < kElevationRows);
    const std::uint8_t slot = slots_[static_cast<std::size_t>(elevation)];
    return slot == kNoRow ? kZeroRow.data() : cells_.data() + slot * std::size_t{kAzimuthColumns};
  }
  // The same to write, made if it was never written; valid until the next
  // row is made.
  T *writablerow(int elevation) {
    assert(elevation >= 0 && elevation < kElevationRows);
    std::uint8_t &slot = slots_[static_cast<std::size_t>(elevation)];
    if (slot == kNoRow) {
      slot = static_cast<std::uint8_t>(cells_.size() / kAzimuthColumns);
      cells_.resize(cells_.size() + kAzimuthColumns);
    }
    return cells_.data() + slot * std::size_t{kAzimuthColumns};
  }

  // Whether a row was ever written (it may still hold only zeros).
  bool hasrow(int elevation) const {
    assert(elevation >= 0 && elevation < kElevationRows);
    return slots_[static_cast<std::size_t>(elevation)] != kNoRow;
  }

  friend bool operator==(const LayerGrid &a, const LayerGrid &b) {
    for (int e = 0; e < kElevationRows; ++e)
      if ((a.hasrow(e) || b.hasrow(e)) && std::memcmp(a.row(e), b.row(e), sizeof(T) * kAzimuthColumns) != 0)
        return false;
    return true;
  }

private:
  static constexpr std::uint8_t kNoRow = 0xFF;
  static_assert(kElevationRows < kNoRow);
  static constexpr std::array<T, kAzimuthColumns> kZeroRow{};

  std::array<std::uint8_t, kElevationRows> slots_; // where each row lies in cells_, or kNoRow
  std::vector<T> cells_;                           // the rows made, in the order they were made
};

template <typename T>
const T *gridrow(const LayerGrid<T> &grid, int elevation) {
  return grid.row(elevation);
}

// Whether a row holds only zeros: what the products skip.
template <typename T>
bool rowiszero(const LayerGrid<T> &grid, int elevation) {
  static constexpr std::array<T, kAzimuthColumns> kZeros{};
  return !grid.hasrow(elevation) || std::memcmp(grid.row(elevation), kZeros.data(), sizeof kZeros) == 0;
}

} // namespace zenitrax
