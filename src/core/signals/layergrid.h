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
#include <memory>
#include <type_traits>
#include <utility>

#include "core/sky/grid.h"

namespace zenitrax {

template <typename T>
class LayerGrid {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  LayerGrid() = default;
  // A copy holds just the rows made; an assignment keeps the blocks it has.
  LayerGrid(const LayerGrid &other) { *this = other; }
  LayerGrid &operator=(const LayerGrid &other) {
    if (this == &other) return *this;
    rows_.fill(nullptr);
    made_ = 0;
    for (int e = 0; e < kElevationRows; ++e)
      if (const T *const row = other.rows_[static_cast<std::size_t>(e)]) std::memcpy(newrow(e), row, sizeof(Row));
    return *this;
  }
  LayerGrid(LayerGrid &&other) noexcept
      : rows_(std::exchange(other.rows_, {})), made_(std::exchange(other.made_, 0)), blocks_(std::move(other.blocks_)) {
  }
  LayerGrid &operator=(LayerGrid &&other) noexcept {
    if (this == &other) return *this;
    rows_ = std::exchange(other.rows_, {});
    made_ = std::exchange(other.made_, 0);
    blocks_ = std::move(other.blocks_);
    return *this;
  }

  // A cell's value (cellindex order); zero in a row never written.
  T operator[](std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const T *const row = rows_[cell / kAzimuthColumns];
    return row == nullptr ? T{} : row[cell % kAzimuthColumns];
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
    assert(elevation >= 0 && elevation < kElevationRows);
    const T *const row = rows_[static_cast<std::size_t>(elevation)];
    return row == nullptr ? kZeroRow.data() : row;
  }
  // The same to write, made if it was never written. A row stays where it
  // was made for as long as the grid holds it.
  T *writablerow(int elevation) {
    assert(elevation >= 0 && elevation < kElevationRows);
    T *const row = rows_[static_cast<std::size_t>(elevation)];
    if (row == nullptr) [[unlikely]]
      return makerow(elevation);
    return row;
  }

  // Whether a row holds only zeros: what the products skip.
  bool rowiszero(int elevation) const {
    return !hasrow(elevation) || std::memcmp(row(elevation), kZeroRow.data(), sizeof(Row)) == 0;
  }

  // Whether a row was ever written (it may still hold only zeros).
  bool hasrow(int elevation) const {
    assert(elevation >= 0 && elevation < kElevationRows);
    return rows_[static_cast<std::size_t>(elevation)] != nullptr;
  }

  friend bool operator==(const LayerGrid &a, const LayerGrid &b) {
    for (int e = 0; e < kElevationRows; ++e)
      if ((a.hasrow(e) || b.hasrow(e)) && std::memcmp(a.row(e), b.row(e), sizeof(T) * kAzimuthColumns) != 0)
        return false;
    return true;
  }

private:
  using Row = std::array<T, kAzimuthColumns>;
  static constexpr Row kZeroRow{};
  // Rows are kept in blocks of eight, in the order they were made: a real
  // survey fills most rows and a short or partial one a few, and neither
  // ever moves a cell. A block is a few ten kilobytes, so that a day's grids
  // are no large allocations of their own, and its rows are zeroed as they
  // are made, so that the pages of rows never made are never touched.
  static constexpr int kBlockRows = 8;
  static constexpr std::size_t kBlockCells = std::size_t{kBlockRows} * kAzimuthColumns;
  static constexpr std::size_t kBlocks = (kElevationRows + kBlockRows - 1) / kBlockRows;

  // The next row of the blocks, for this elevation; its cells are not set.
  T *newrow(int elevation) {
    const int made = made_++;
    std::unique_ptr<T[]> &block = blocks_[static_cast<std::size_t>(made / kBlockRows)];
    if (!block) block = std::make_unique_for_overwrite<T[]>(kBlockCells);
    T *const row = block.get() + static_cast<std::size_t>(made % kBlockRows) * kAzimuthColumns;
    rows_[static_cast<std::size_t>(elevation)] = row;
    return row;
  }

  [[gnu::noinline]] T *makerow(int elevation) {
    T *const row = newrow(elevation);
    std::memset(row, 0, sizeof(Row));
    return row;
  }

  std::array<T *, kElevationRows> rows_{}; // each elevation's row in the blocks, or nullptr
  int made_ = 0;                           // rows made, in the blocks in the order they were made
  std::array<std::unique_ptr<T[]>, kBlocks> blocks_;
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
