#pragma once
// The rows of a 91-row grid, made on first use: a short, partial or damaged
// survey reaches a few elevation rows, a real day most of them. Rows are
// kept in blocks of eight, in the order they were made, so that none ever
// moves while the store holds it, and a block is a few ten kilobytes: a
// whole day's rows are no large allocations of their own, which an
// allocator would map and unmap afresh each time.

#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/sky/grid.h"

namespace zenitrax {

template <typename Row>
class RowStore {
  static_assert(std::is_trivially_copyable_v<Row>);

public:
  RowStore() = default;
  // A copy holds just the rows made; an assignment keeps the blocks it has.
  RowStore(const RowStore &other) { *this = other; }
  RowStore &operator=(const RowStore &other) {
    if (this == &other) return *this;
    rows_.fill(nullptr);
    made_ = 0;
    for (int e = 0; e < kElevationRows; ++e)
      if (const Row *const row = other.find(e)) *add(e) = *row;
    return *this;
  }
  RowStore(RowStore &&other) noexcept
      : rows_(std::exchange(other.rows_, {})), made_(std::exchange(other.made_, 0)), blocks_(std::move(other.blocks_)) {
  }
  RowStore &operator=(RowStore &&other) noexcept {
    if (this == &other) return *this;
    rows_ = std::exchange(other.rows_, {});
    made_ = std::exchange(other.made_, 0);
    blocks_ = std::move(other.blocks_);
    return *this;
  }

  // An elevation's row, or nullptr if it was never made.
  const Row *find(int elevation) const {
    assert(elevation >= 0 && elevation < kElevationRows);
    return rows_[static_cast<std::size_t>(elevation)];
  }
  Row *find(int elevation) {
    assert(elevation >= 0 && elevation < kElevationRows);
    return rows_[static_cast<std::size_t>(elevation)];
  }

  // Makes the row of an elevation that has none; its contents are left for
  // the caller to set.
  Row *add(int elevation) {
    assert(find(elevation) == nullptr);
    const int made = made_++;
    std::unique_ptr<Row[]> &block = blocks_[static_cast<std::size_t>(made / kBlockRows)];
    if (!block) block = std::make_unique_for_overwrite<Row[]>(kBlockRows);
    Row *const row = &block[static_cast<std::size_t>(made % kBlockRows)];
    rows_[static_cast<std::size_t>(elevation)] = row;
    return row;
  }

private:
  static constexpr int kBlockRows = 8;
  static constexpr std::size_t kBlocks = (kElevationRows + kBlockRows - 1) / kBlockRows;

  std::array<Row *, kElevationRows> rows_{}; // each elevation's row in the blocks, or nullptr
  int made_ = 0;                             // rows made, in the blocks in the order they were made
  std::array<std::unique_ptr<Row[]>, kBlocks> blocks_;
};

} // namespace zenitrax
