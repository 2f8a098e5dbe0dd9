#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "core/signals/layergrid.h"

namespace zenitrax {
namespace {

std::size_t at(int elevation, int azimuth) { return static_cast<std::size_t>(cellindex(elevation, azimuth)); }

TEST(LayerGrid, ReadsZerosUntilARowIsWrittenAndKeepsEveryRowItMade) {
  LayerGrid<std::uint64_t> grid;
  for (int e = 0; e < kElevationRows; ++e) EXPECT_TRUE(rowiszero(grid, e));
  EXPECT_EQ(grid[at(90, 359)], 0U);

  // Rows made out of order, enough of them to fill every block: every value
  // stays where it was written.
  for (int e = kElevationRows - 1; e >= 0; e -= 3) grid.cell(at(e, e * 3 % 360)) = 1000U + static_cast<unsigned>(e);
  grid.cell(at(0, 0)) += 5;
  for (int e = kElevationRows - 1; e >= 0; e -= 3) {
    EXPECT_EQ(grid[at(e, e * 3 % 360)], 1000U + static_cast<unsigned>(e) + (e == 0 ? 5U : 0U)) << e;
    EXPECT_EQ(grid.row(e)[e * 3 % 360], grid[at(e, e * 3 % 360)]);
    EXPECT_FALSE(rowiszero(grid, e));
  }
  EXPECT_FALSE(grid.hasrow(1));
  EXPECT_EQ(grid[at(1, 3)], 0U);
  EXPECT_EQ(grid.row(1)[3], 0U);
}

TEST(LayerGrid, ARowStaysWhereItWasMadeWhileMoreRowsAreMade) {
  LayerGrid<std::uint32_t> grid;
  std::uint32_t *first = grid.writablerow(45);
  for (int e = 0; e < kElevationRows; ++e) grid.cell(at(e, 1)) = static_cast<std::uint32_t>(e);
  first[0] = 99; // written through the pointer taken before the other rows were made
  EXPECT_EQ(grid.writablerow(45), first);
  EXPECT_EQ(grid[at(45, 0)], 99U);
  EXPECT_EQ(grid[at(45, 1)], 45U);
  EXPECT_EQ(grid[at(90, 1)], 90U);
}

TEST(LayerGrid, EqualWhenTheValuesAreWhateverRowsWereMade) {
  LayerGrid<std::uint32_t> a, b;
  a.cell(at(10, 5)) = 7;
  a.cell(at(80, 300)) = 9;
  b.cell(at(80, 300)) = 9; // the same values, rows made the other way round
  b.cell(at(10, 5)) = 7;
  EXPECT_EQ(a, b);

  b.writablerow(45); // a row made but left at zero reads as none
  EXPECT_TRUE(rowiszero(b, 45));
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, a);

  b.cell(at(45, 359)) = 1;
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);

  LayerGrid<std::uint32_t> copy = b;
  EXPECT_EQ(copy, b);
  copy.cell(at(10, 5)) += 1;
  EXPECT_NE(copy, b);
  EXPECT_EQ(b[at(10, 5)], 7U); // a copy has rows of its own
}

TEST(LayerGrid, CopiesAndMovesCarryTheValuesAndLeaveTheSourceSound) {
  LayerGrid<std::uint64_t> full, small;
  for (int e = 0; e < kElevationRows; ++e) full.cell(at(e, 359 - e)) = static_cast<std::uint64_t>(e) << 40 | 1U;
  small.cell(at(3, 3)) = 3;

  // Into a grid with room for every row, and back into a small one.
  LayerGrid<std::uint64_t> target = full;
  target = small;
  EXPECT_EQ(target, small);
  EXPECT_EQ(target[at(90, 269)], 0U);
  target = full;
  EXPECT_EQ(target, full);
  target = LayerGrid<std::uint64_t>();
  EXPECT_EQ(target, LayerGrid<std::uint64_t>());

  LayerGrid<std::uint64_t> moved = std::move(full);
  EXPECT_EQ(moved[at(90, 269)], std::uint64_t{90} << 40 | 1U);
  // What is left behind is an empty grid that takes writes again.
  EXPECT_EQ(full, LayerGrid<std::uint64_t>()); // NOLINT(bugprone-use-after-move)
  full.cell(at(7, 7)) = 7;                     // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(full[at(7, 7)], 7U);
  small = std::move(moved);
  EXPECT_EQ(small[at(0, 359)], 1U);
  EXPECT_EQ(moved, LayerGrid<std::uint64_t>()); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace zenitrax
