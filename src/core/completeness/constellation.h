#pragma once
// The satellite systems whose reports can reach the sky grids, their orbits,
// and how the talker identifier of a GSV sentence names them.

#include <array>
#include <optional>
#include <string_view>

namespace zenitrax {

enum class Constellation { gps, glonass, galileo, beidou };
inline constexpr int kConstellationCount = 4;
inline constexpr std::array<Constellation, kConstellationCount> kAllConstellations{
    Constellation::gps, Constellation::glonass, Constellation::galileo, Constellation::beidou};

struct OrbitShell {
  double inclination; // [deg]
  double radius;      // [km] from the Earth's centre
};

OrbitShell orbitshell(Constellation constellation);
std::string_view constellationname(Constellation constellation); // "GPS", "GLONASS", ...

// The system behind satellite numbers 1 to 32 under this talker ("GP", "GL",
// "GA", "GB", "BD"; a combined "GN" numbers GPS there). Others: nothing.
std::optional<Constellation> constellationoftalker(std::string_view talker);

// Which systems a survey holds reports of.
using ConstellationSet = std::array<bool, kConstellationCount>;

constexpr bool contains(const ConstellationSet &set, Constellation constellation) {
  return set[static_cast<std::size_t>(constellation)];
}
constexpr void insert(ConstellationSet &set, Constellation constellation) {
  set[static_cast<std::size_t>(constellation)] = true;
}

} // namespace zenitrax
