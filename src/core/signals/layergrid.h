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
#include <type_traits>

#include "core/sky/grid.h"
#include "core/sky/rowstore.h"

namespace zenitrax {

template <typename T>
class LayerGrid {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  // A cell's value (cellindex order); zero in a row never written.
  T operator[](std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const Row *const row = rows_.find(static_cast<int>(cell / kAzimuthColumns));
    return row == nullptr ? T{} : (*row)[cell % kAzimuthColumns];
  }

  // A cell to write; its row is made (all zeros) if it was never written.
  T &cell(std::size_t cell) {
    assert(cell < static_cast<std::size_t>(kCellCount));
    return writablerow(static_cast<int>(cell / kAzimuthColumns))[cell % kAzimuthColumns];
  }
  T &cell(int elevation, int azimuth) {
    assert(insidegrid(elevation, azimuth));
    return writablerow(elevation)[azimuth];
  }

  // The 360 cells of an elevation, azimuth 0 first: zeros for a row never
  // written.
  const T *row(int elevation) const {
    const Row *const row = rows_.find(elevation);
    return row == nullptr ? kZeroRow.data() : row->data();
  }
  // The same to write, made if it was never written. A row stays where it
  // was made for as long as the grid holds it.
  T *writablerow(int elevation) {
    Row *const row = rows_.find(elevation);
    if (row == nullptr) [[unlikely]]
      return makerow(elevation);
    return row->data();
  }

  // Whether a row holds only zeros: what the products skip.
  bool rowiszero(int elevation) const {
    const Row *const row = rows_.find(elevation);
    return row == nullptr || std::memcmp(row->data(), kZeroRow.data(), sizeof(Row)) == 0;
  }

  // Whether a row was ever written (it may still hold only zeros).
  bool hasrow(int elevation) const { return rows_.find(elevation) != nullptr; }

  friend bool operator==(const LayerGrid &a, const LayerGrid &b) {
    for (int e = 0; e < kElevationRows; ++e)
      if ((a.hasrow(e) || b.hasrow(e)) && std::memcmp(a.row(e), b.row(e), sizeof(Row)) != 0) return false;
    return true;
  }

private:
  using Row = std::array<T, kAzimuthColumns>;
  static constexpr Row kZeroRow{};

  // Zeroed as it is made, so that the pages of rows never made are never
  // touched.
  [[gnu::noinline]] T *makerow(int elevation) {
    Row *const row = rows_.add(elevation);
    std::memset(row->data(), 0, sizeof(Row));
    return row->data();
  }

  RowStore<Row> rows_;
};

template <typename T>
const T *gridrow(const LayerGrid<T> &grid, int elevation) {
  return grid.row(elevation);
}

template <typename T>
bool rowiszero(const LayerGrid<T> &grid, int elevation) {
  return grid.rowiszero(elevation);
}

} // namespace zenitrax
