#pragma once
// One elevation row of a grid as the survey file stores it: 360 cells,
// azimuth 0 first, each a little-endian integer of the cell type's width.
// The same for the sky grids and for the layers' grids, whose rows are made
// on first write.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "core/signals/layergrid.h"
#include "core/sky/skystate.h"

namespace zenitrax::surveyformat {

template <typename T>
void setrow(SkyGrid<T> &grid, int elevation, const std::array<T, kAzimuthColumns> &cells) {
  std::copy(cells.begin(), cells.end(), grid.data() + cellindex(elevation, 0));
}
// A row of zeros is not made: it reads the same.
template <typename T>
void setrow(LayerGrid<T> &grid, int elevation, const std::array<T, kAzimuthColumns> &cells) {
  if (grid.hasrow(elevation) || std::any_of(cells.begin(), cells.end(), [](T value) { return value != T{}; }))
    std::copy(cells.begin(), cells.end(), grid.writablerow(elevation));
}

template <typename Grid>
std::vector<std::uint8_t> encoderow(const Grid &grid, int elevation) {
  const auto *cells = gridrow(grid, elevation);
  using T = std::remove_cvref_t<decltype(*cells)>;
  static_assert(std::is_integral_v<T>);
  std::vector<std::uint8_t> bytes(sizeof(T) * kAzimuthColumns);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    auto value = static_cast<std::make_unsigned_t<T>>(cells[a]);
    for (std::size_t k = 0; k < sizeof(T); ++k) {
      bytes[static_cast<std::size_t>(a) * sizeof(T) + k] = static_cast<std::uint8_t>(value & 0xFF);
      value = static_cast<decltype(value)>(value >> 4 >> 4); // two steps: no shift by the type's width
    }
  }
  return bytes;
}

// False (grid unchanged) when bytes is not a whole row of this type.
template <typename Grid>
bool decoderow(std::span<const std::uint8_t> bytes, Grid &grid, int elevation) {
  using T = std::remove_cvref_t<decltype(*gridrow(grid, elevation))>;
  static_assert(std::is_integral_v<T>);
  if (bytes.size() != sizeof(T) * kAzimuthColumns) return false;
  std::array<T, kAzimuthColumns> cells{};
  for (int a = 0; a < kAzimuthColumns; ++a) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t k = sizeof(T); k-- > 0;)
      value = static_cast<decltype(value)>(value << 4 << 4 | bytes[static_cast<std::size_t>(a) * sizeof(T) + k]);
    cells[static_cast<std::size_t>(a)] = static_cast<T>(value);
  }
  setrow(grid, elevation, cells);
  return true;
}

template <typename Grid>
bool rowsdiffer(const Grid &a, const Grid &b, int elevation) {
  const auto *first = gridrow(a, elevation);
  return std::memcmp(first, gridrow(b, elevation), sizeof(*first) * kAzimuthColumns) != 0;
}

} // namespace zenitrax::surveyformat
