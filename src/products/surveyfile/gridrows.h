#pragma once
// One elevation row of a grid as the survey file stores it: 360 cells,
// azimuth 0 first, each a little-endian integer of the cell type's width.

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "core/sky/skystate.h"

namespace zenitrax::surveyformat {

template <typename T>
std::vector<std::uint8_t> encoderow(const SkyGrid<T> &grid, int elevation) {
  static_assert(std::is_integral_v<T>);
  std::vector<std::uint8_t> bytes(sizeof(T) * kAzimuthColumns);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    auto value = static_cast<std::make_unsigned_t<T>>(grid[static_cast<std::size_t>(cellindex(elevation, a))]);
    for (std::size_t k = 0; k < sizeof(T); ++k) {
      bytes[static_cast<std::size_t>(a) * sizeof(T) + k] = static_cast<std::uint8_t>(value & 0xFF);
      value = static_cast<decltype(value)>(value >> 4 >> 4); // two steps: no shift by the type's width
    }
  }
  return bytes;
}

// False (grid unchanged) when bytes is not a whole row of this type.
template <typename T>
bool decoderow(std::span<const std::uint8_t> bytes, SkyGrid<T> &grid, int elevation) {
  static_assert(std::is_integral_v<T>);
  if (bytes.size() != sizeof(T) * kAzimuthColumns) return false;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t k = sizeof(T); k-- > 0;)
      value = static_cast<decltype(value)>(value << 4 << 4 | bytes[static_cast<std::size_t>(a) * sizeof(T) + k]);
    grid[static_cast<std::size_t>(cellindex(elevation, a))] = static_cast<T>(value);
  }
  return true;
}

template <typename T>
bool rowsdiffer(const SkyGrid<T> &a, const SkyGrid<T> &b, int elevation) {
  const std::size_t first = static_cast<std::size_t>(cellindex(elevation, 0));
  return std::memcmp(a.data() + first, b.data() + first, sizeof(T) * kAzimuthColumns) != 0;
}

} // namespace zenitrax::surveyformat
