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
  using Slot = std::uint8_t;

public:
  LayerGrid() { slots_.fill(kNoRow); }
  // A copy holds just the rows made; an assignment keeps the room it has.
  LayerGrid(const LayerGrid &other) : slots_(other.slots_), rows_(other.rows_) {
    if (rows_ == 0) return;
    cells_ = std::make_unique_for_overwrite<T[]>(rows_ * std::size_t{kAzimuthColumns});
    capacity_ = rows_;
    std::memcpy(cells_.get(), other.cells_.get(), rows_ * sizeof(Row));
  }
  LayerGrid &operator=(const LayerGrid &other) {
    if (this == &other) return *this;
    if (capacity_ < other.rows_) {
      cells_ = std::make_unique_for_overwrite<T[]>(other.rows_ * std::size_t{kAzimuthColumns});
      capacity_ = other.rows_;
    }
    if (other.rows_ > 0) std::memcpy(cells_.get(), other.cells_.get(), other.rows_ * sizeof(Row));
    slots_ = other.slots_;
    rows_ = other.rows_;
    return *this;
  }
  LayerGrid(LayerGrid &&other) noexcept
      : slots_(other.slots_), rows_(std::exchange(other.rows_, 0)), capacity_(std::exchange(other.capacity_, 0)),
        cells_(std::move(other.cells_)) {
    other.slots_.fill(kNoRow);
  }
  LayerGrid &operator=(LayerGrid &&other) noexcept {
    if (this == &other) return *this;
    slots_ = other.slots_;
    rows_ = std::exchange(other.rows_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    cells_ = std::move(other.cells_);
    other.slots_.fill(kNoRow);
    return *this;
  }

  // A cell's value (cellindex order); zero in a row never written.
  T operator[](std::size_t cell) const {
    assert(cell < static_cast<std::size_t>(kCellCount));
    const Slot slot = slots_[cell / kAzimuthColumns];
    return slot == kNoRow ? T{} : cells_[static_cast<std::size_t>(slot) * kAzimuthColumns + cell % kAzimuthColumns];
  }

  // A cell to write; its row is made (all zeros) if it was never written.
  // Valid until the next row is made.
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
    return slot == kNoRow ? kZeroRow.data() : cells_.get() + static_cast<std::size_t>(slot) * kAzimuthColumns;
  }
  // The same to write, made if it was never written; valid until the next
  // row is made.
  T *writablerow(int elevation) {
    assert(elevation >= 0 && elevation < kElevationRows);
    Slot slot = slots_[static_cast<std::size_t>(elevation)];
    if (slot == kNoRow) [[unlikely]]
      slot = makerow(elevation);
    return cells_.get() + static_cast<std::size_t>(slot) * kAzimuthColumns;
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
  // Room for a few rows at first, then for a third of the grid, then for all
  // of it: a real survey fills most rows and moves its cells three times, a
  // short or partial one keeps to a few kilobytes a layer. Rows are zeroed
  // as they are made, so the pages of rows never made are never touched.
  static constexpr Slot kFirstRows = 8, kMoreRows = 32;

  [[gnu::noinline]] Slot makerow(int elevation) {
    if (rows_ == capacity_) grow();
    const Slot slot = rows_++;
    std::memset(cells_.get() + static_cast<std::size_t>(slot) * kAzimuthColumns, 0, sizeof(Row));
    slots_[static_cast<std::size_t>(elevation)] = slot;
    return slot;
  }

  void grow() {
    const auto room = static_cast<Slot>(capacity_ < kFirstRows  ? kFirstRows
                                        : capacity_ < kMoreRows ? kMoreRows
                                                                : kElevationRows);
    auto cells = std::make_unique_for_overwrite<T[]>(room * std::size_t{kAzimuthColumns});
    if (rows_ > 0) std::memcpy(cells.get(), cells_.get(), rows_ * sizeof(Row));
    cells_ = std::move(cells);
    capacity_ = room;
  }

  std::array<Slot, kElevationRows> slots_; // where each row lies in cells_, or kNoRow
  Slot rows_ = 0;                          // rows made, in cells_ in the order they were made
  Slot capacity_ = 0;                      // rows cells_ has room for
  std::unique_ptr<T[]> cells_;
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
