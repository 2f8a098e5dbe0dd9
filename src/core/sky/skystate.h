#pragma once
// The whole model of a survey: sky grids, SNR bounds, the satellite table of
// the current GSV cycle and the last position. One instance, owned by the
// front end and passed by reference to every operation.

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/sky/grid.h"

namespace zenitrax {

inline constexpr int kSatListEntries = 15; // satlist entries 1..15
inline constexpr int kGsvMessages = 3;     // msgsatcount covers messages 1..3

template <typename T>
using SkyGrid = std::array<T, kCellCount>;

// Whether a row of a grid holds only zeros: what a sparse survey's products
// skip, in one comparison of its bytes.
template <typename T>
bool rowiszero(const SkyGrid<T> &grid, int elevation) {
  static constexpr std::array<T, kAzimuthColumns> kZeros{};
  return std::memcmp(grid.data() + cellindex(elevation, 0), kZeros.data(), sizeof kZeros) == 0;
}

// The 360 cells of an elevation, azimuth 0 first.
template <typename T>
const T *gridrow(const SkyGrid<T> &grid, int elevation) {
  return grid.data() + cellindex(elevation, 0);
}

struct SatEntry {
  std::int32_t prn = 0;
  std::int32_t elevation = 0; // [deg]
  std::int32_t azimuth = 0;   // [deg]
  std::int32_t snr = 0;       // [dB-Hz] as received, before any shift
  // False when the receiver sent an empty elevation or azimuth field: the
  // satellite is listed but has no place in the grids or images.
  bool positionknown = true;
};

struct SkyState {
  SkyGrid<std::int32_t> coveragearray{}; // reports per cell
  SkyGrid<std::int32_t> SNRarray{};      // sum of shifted SNR per cell
  SkyGrid<double> skylinevalues{};       // average shifted SNR, set by the redraw

  std::int32_t maxcoverage = 0;
  std::int32_t lowestSNR = 15;  // [dB-Hz]; the entry field shows 35 but that is not applied
  std::int32_t highestSNR = 50; // [dB-Hz]

  std::int32_t satsinview = 0;
  // Index 0 is unused so that entries keep the 1-based numbers of the GSV cycle.
  std::array<SatEntry, kSatListEntries + 1> satlist{};
  std::array<std::int32_t, kGsvMessages + 1> msgsatcount{0, 4, 4, 4};

  std::string latitudetext; // 8-bit text, degree sign is byte 0xB0
  std::string longitudetext;
  bool positionoutofrange = false; // Label7 shows "Position out of range!" once set

  SatEntry &sat(int entry) {
    assert(entry >= 1 && entry <= kSatListEntries);
    return satlist[static_cast<std::size_t>(entry)];
  }
  const SatEntry &sat(int entry) const {
    assert(entry >= 1 && entry <= kSatListEntries);
    return satlist[static_cast<std::size_t>(entry)];
  }
  // Entries that readers of the satellite table may use: 1..this.
  int listedsatellites() const;
};

inline constexpr std::string_view kPositionOutOfRange = "Position out of range!";

// "reset log": empties both integer grids; everything else keeps its value.
void resetlog(SkyState &sky);

// The lowest-SNR entry: text that converts to 1..49 becomes lowestSNR.
// Returns whether the value was taken.
bool applylowestsnrentry(SkyState &sky, std::string_view text);

// Largest cell of coveragearray, or 0 when none is positive.
std::int32_t largestcoverage(const SkyState &sky);

} // namespace zenitrax
