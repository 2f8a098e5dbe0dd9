#pragma once
// The global satellite systems, whose medium orbits reach a sky that the
// completeness is measured against: the systems table's rows with an orbit
// shell, in its order.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

#include "core/signals/systemtable.h"

namespace zenitrax {

// A system with an orbit shell in the systems table.
using Constellation = GnssSystem;

inline constexpr int kConstellationCount = static_cast<int>(
    std::count_if(kSystems.begin(), kSystems.end(), [](const SystemRow &row) { return row.orbit.has_value(); }));
inline constexpr std::array<Constellation, kConstellationCount> kAllConstellations = [] {
  std::array<Constellation, kConstellationCount> all{};
  std::size_t next = 0;
  for (const SystemRow &row : kSystems)
    if (row.orbit) all[next++] = row.system;
  return all;
}();

// The position of a constellation in kAllConstellations.
constexpr std::size_t constellationindex(Constellation constellation) {
  std::size_t index = 0;
  while (index + 1 < kAllConstellations.size() && kAllConstellations[index] != constellation) ++index;
  assert(kAllConstellations[index] == constellation && "a constellation is a system with an orbit shell");
  return index;
}

OrbitShell orbitshell(Constellation constellation);
std::string_view constellationname(Constellation constellation); // "GPS", "GLONASS", ...

// Which systems a survey holds reports of.
using ConstellationSet = std::array<bool, kConstellationCount>;

constexpr bool contains(const ConstellationSet &set, Constellation constellation) {
  return set[constellationindex(constellation)];
}
constexpr void insert(ConstellationSet &set, Constellation constellation) {
  set[constellationindex(constellation)] = true;
}

} // namespace zenitrax
