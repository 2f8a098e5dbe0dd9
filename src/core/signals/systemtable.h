#pragma once
// The satellite systems, a row each: how they are named, which talkers and
// satellite numbers report them, their signals, their orbits, their marker.
// Every part that tells systems apart reads this table; a new system is an
// enumerator and a row here.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace zenitrax {

// The NMEA 4.10 system IDs; these numbers are what survey files store.
enum class GnssSystem : std::uint8_t {
  all = 0, // the combined layer: one report per satellite and epoch, whatever its system
  gps = 1,
  glonass = 2,
  galileo = 3,
  beidou = 4,
  qzss = 5,
  navic = 6,
  sbas = 7,   // satellite numbers 33-64 and 152-158 of the GPS and combined talkers
  other = 15, // a talker of no known system: the layer key keeps the talker
};

// The site view's marker of a system's satellites; plus for a talker of no
// known system.
enum class MarkerShape { circle, square, triangle, diamond, invertedtriangle, hexagon, cross, plus };

// The shell of a global system's medium-orbit satellites.
struct OrbitShell {
  double inclination; // [deg]
  double radius;      // [km] from the Earth's centre
};

// NMEA satellite numbers low..high as the combined talker numbers them (and
// the GPS talker too where gpstalker: it reported SBAS and QZSS before they
// had talkers of their own). The system's own number is the NMEA number
// minus offset.
struct NumberRange {
  int low = 0;
  int high = -1; // below low: no range
  int offset = 0;
  bool gpstalker = false;
};

// The signal IDs 0..15 of a set as bits (0: the signal was not named).
using SignalIds = std::uint16_t;
constexpr SignalIds signalids(std::initializer_list<int> ids) {
  SignalIds set = 0;
  for (const int id : ids) set = static_cast<SignalIds>(set | 1U << id);
  return set;
}
inline constexpr SignalIds kEverySignal = 0xFFFF;

struct SystemRow {
  GnssSystem system;
  std::string_view name;                   // as every output writes it: "GPS", "BeiDou"
  char letter;                             // of the system in RINEX observation files
  std::array<std::string_view, 2> talkers; // NMEA talkers that report this system alone; "" unused
  std::array<NumberRange, 2> ranges;       // in the shared NMEA numbering
  std::array<std::string_view, 16> bands;  // NMEA 4.11 signal ID 1..15 names; "" where none
  // The IDs in the upper L band (L1, E1, B1, G1 near 1.6 GHz), where foliage
  // weakens signals most; unspecified too, as one-band receivers track L1.
  SignalIds upperband;
  MarkerShape marker;
  std::optional<OrbitShell> orbit; // global systems only: the reachable sky is measured against it
};

// A row to a system, its band names on a line of their own.
// clang-format off
inline constexpr std::array kSystems{
    // system, name, letter, talkers, NMEA numbers {low, high, offset, GP too}
    //   band names by signal ID
    //   upper band, marker, orbit shell
    SystemRow{GnssSystem::gps, "GPS", 'G', {"GP"}, {{{1, 32, 0, true}}},
      {"", "L1 C/A", "L1 P(Y)", "L1 M", "L2 P(Y)", "L2C-M", "L2C-L", "L5-I", "L5-Q"},
      signalids({0, 1, 2, 3}), MarkerShape::circle, OrbitShell{55.0, 26560.0}},
    SystemRow{GnssSystem::glonass, "GLONASS", 'R', {"GL"}, {{{65, 96, 0, false}}},
      {"", "G1 C/A", "G1 P", "G2 C/A", "G2 P"},
      signalids({0, 1, 2}), MarkerShape::square, OrbitShell{64.8, 25510.0}},
    SystemRow{GnssSystem::galileo, "Galileo", 'E', {"GA"}, {{{301, 399, 300, false}}},
      {"", "E5a", "E5b", "E5 a+b", "E6-A", "E6-BC", "E1-A", "E1"},
      signalids({0, 6, 7}), MarkerShape::triangle, OrbitShell{56.0, 29600.0}},
    SystemRow{GnssSystem::beidou, "BeiDou", 'C', {"GB", "BD"}, {{{401, 499, 400, false}}},
      {"", "B1I", "B1Q", "B1C", "B1A", "B2a", "B2b", "B2a+b", "B3I", "B3Q", "B3A", "B2I", "B2Q"},
      signalids({0, 1, 2, 3, 4}), MarkerShape::diamond, OrbitShell{55.0, 27910.0}}, // the medium orbits
    SystemRow{GnssSystem::qzss, "QZSS", 'J', {"GQ", "QZ"}, {{{193, 202, 0, true}}},
      {"", "L1 C/A", "L1C (D)", "L1C (P)", "LIS", "L2C-M", "L2C-L", "L5-I", "L5-Q", "L6D", "L6E"},
      signalids({0, 1, 2, 3, 4}), MarkerShape::invertedtriangle, std::nullopt},
    SystemRow{GnssSystem::navic, "NavIC", 'I', {"GI"}, {},
      {"", "L5-SPS", "S-SPS", "L5-RS", "S-RS", "L1-SPS"},
      signalids({0, 5}), MarkerShape::hexagon, std::nullopt},
    SystemRow{GnssSystem::sbas, "SBAS", 'S', {}, {{{33, 64, 0, true}, {152, 158, 0, true}}},
      {},
      kEverySignal, MarkerShape::cross, std::nullopt},
};
// clang-format on

// The talker whose satellites are numbered by every system's ranges.
inline constexpr std::string_view kCombinedTalker = "GN";

// The row of a system; nothing for GnssSystem::all and GnssSystem::other.
constexpr const SystemRow *systemrow(GnssSystem system) {
  for (const SystemRow &row : kSystems)
    if (row.system == system) return &row;
  return nullptr;
}

} // namespace zenitrax
