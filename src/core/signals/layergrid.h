#pragma once
// The grid of one signal layer, in the cell order of the sky grids. A survey
// holds a layer per system and band and one per UTC day; a day of a real
// receiver fills most rows of most of them, but a short, partial or damaged
// stream reaches a few elevation rows. Rows are therefore made on their first
// write: a row never written costs nothing to copy, compare or store, and
// reads as zeros. Two grids are equal when their values are, whatever order
// their rows were made in.

#include <algorithm>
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
  using Slot = std::uint8_t;

public:
  LayerGrid() { slots_.fill(kNoRow); }
  // A copy holds just the rows made; an assignment keeps the blocks it has.
  LayerGrid(const LayerGrid &other) : LayerGrid() { *this = other; }
  LayerGrid &operator=(const LayerGrid &other) {
    if (this == &other) return *this;
    for (Slot slot = 0; slot < other.rows_; slot += kBlockRows) {
      std::unique_ptr<T[]> &block = blocks_[slot / kBlockRows];
      if (!block) block = std::make_unique_for_overwrite<T[]>(kBlockCells);
      const std::size_t rows = std::min<std::size_t>(kBlockRows, other.rows_ - slot);
      std::memcpy(block.get(), other.blocks_[slot / kBlockRows].get(), rows * sizeof(Row));
    }
    slots_ = other.slots_;
    rows_ = other.rows_;
    return *this;
  }
  LayerGrid(LayerGrid &&other) noexcept
      : slots_(other.slots_), rows_(std::exchange(other.rows_, 0)), blocks_(std::move(other.blocks_)) {
    other.slots_.fill(kNoRow);
  }
  LayerGrid &operator=(LayerGrid &&other) noexcept {
    if (this == &other) return *this;
    slots_ = other.slots_;
    rows_ = std::exchange(other.rows_, 0);
    blocks_ = std::move(other.blocks_);
    other.slots_.fill(kNoRow);
    return *this;
  }

  // A cell's value (cellindex order); zero in a row never written.
  T operator[](std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const Slot slot = slots_[cell / kAzimuthColumns];
    return slot == kNoRow ? T{} : rowat(slot)[cell % kAzimuthColumns];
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
    const Slot slot = slots_[static_cast<std::size_t>(elevation)];
    return slot == kNoRow ? kZeroRow.data() : rowat(slot);
  }
  // The same to write, made if it was never written. A row stays where it
  // was made for as long as the grid holds it.
  T *writablerow(int elevation) {
    assert(elevation >= 0 && elevation < kElevationRows);
    Slot slot = slots_[static_cast<std::size_t>(elevation)];
    if (slot == kNoRow) [[unlikely]]
      slot = makerow(elevation);
    return rowat(slot);
  }

  // Whether a row holds only zeros: what the products skip.
  bool rowiszero(int elevation) const {
    return !hasrow(elevation) || std::memcmp(row(elevation), kZeroRow.data(), sizeof(Row)) == 0;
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
  using Row = std::array<T, kAzimuthColumns>;
  static constexpr Slot kNoRow = 0xFF;
  static_assert(kElevationRows < kNoRow);
  static constexpr Row kZeroRow{};
  // Rows are kept in blocks of eight, in the order they were made: a real
  // survey fills most rows and a short or partial one a few, and neither
  // ever moves a cell. A block is a few ten kilobytes, so that a day's grids
  // are no large allocations of their own, and its rows are zeroed as they
  // are made, so that the pages of rows never made are never touched.
  static constexpr Slot kBlockRows = 8;
  static constexpr std::size_t kBlockCells = std::size_t{kBlockRows} * kAzimuthColumns;
  static constexpr std::size_t kBlocks = (kElevationRows + kBlockRows - 1) / kBlockRows;

  const T *rowat(Slot slot) const {
    return blocks_[slot / kBlockRows].get() + static_cast<std::size_t>(slot % kBlockRows) * kAzimuthColumns;
  }
  T *rowat(Slot slot) {
    return blocks_[slot / kBlockRows].get() + static_cast<std::size_t>(slot % kBlockRows) * kAzimuthColumns;
  }

  [[gnu::noinline]] Slot makerow(int elevation) {
    const Slot slot = rows_++;
    std::unique_ptr<T[]> &block = blocks_[slot / kBlockRows];
    if (!block) block = std::make_unique_for_overwrite<T[]>(kBlockCells);
    std::memset(rowat(slot), 0, sizeof(Row));
    slots_[static_cast<std::size_t>(elevation)] = slot;
    return slot;
  }

  std::array<Slot, kElevationRows> slots_; // where each row lies in the blocks, or kNoRow
  Slot rows_ = 0;                          // rows made, in the blocks in the order they were made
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
