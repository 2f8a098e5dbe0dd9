/*
 * Looks carriers up in one compile-time table that holds each system's bands, their frequencies
 * and their order of preference. bandfrequency scans a system's row for the digit, except for
 * GLONASS bands 1 and 2, which it computes from the channel. bandorder returns a view of kOrders,
 * a digits-only copy of the same rows, so an edit to a row changes both answers.
 */
#include "core/quality/bandfrequency.h"

#include <array>

namespace zenitrax {
namespace {

constexpr double kMHz = 1.0e6;

struct BandCarrier {
  char band;
  double frequency; // [Hz]; 0 for the GLONASS FDMA bands, worked out per channel
};

struct SystemCarriers {
  GnssSystem system;
  std::array<BandCarrier, 6> bands; // in the order of preference; band 0 ends the list
  // Must equal the number of bands written in the row: the loops stop at count and do not look for
  // the zero band.
  int count;
};

// clang-format off
constexpr std::array kCarriers{
    SystemCarriers{GnssSystem::gps, {{{'1', 1575.42 * kMHz}, {'2', 1227.60 * kMHz}, {'5', 1176.45 * kMHz}}}, 3},
    SystemCarriers{GnssSystem::glonass, {{{'1', 0.0}, {'2', 0.0}, {'3', 1202.025 * kMHz}, {'4', 1600.995 * kMHz},
                                          {'6', 1248.06 * kMHz}}}, 5},
    SystemCarriers{GnssSystem::galileo, {{{'1', 1575.42 * kMHz}, {'5', 1176.45 * kMHz}, {'7', 1207.14 * kMHz},
                                          {'8', 1191.795 * kMHz}, {'6', 1278.75 * kMHz}}}, 5},
    SystemCarriers{GnssSystem::beidou, {{{'2', 1561.098 * kMHz}, {'1', 1575.42 * kMHz}, {'7', 1207.14 * kMHz},
                                         {'5', 1176.45 * kMHz}, {'8', 1191.795 * kMHz}, {'6', 1268.52 * kMHz}}}, 6},
    SystemCarriers{GnssSystem::qzss, {{{'1', 1575.42 * kMHz}, {'2', 1227.60 * kMHz}, {'5', 1176.45 * kMHz},
                                       {'6', 1278.75 * kMHz}}}, 4},
    SystemCarriers{GnssSystem::navic, {{{'5', 1176.45 * kMHz}, {'9', 2492.028 * kMHz}, {'1', 1575.42 * kMHz}}}, 3},
    SystemCarriers{GnssSystem::sbas, {{{'1', 1575.42 * kMHz}, {'5', 1176.45 * kMHz}}}, 2},
};
// clang-format on

// The GLONASS FDMA carriers: a base and a step per frequency channel.
constexpr double kG1Base = 1602.0 * kMHz, kG1Step = 0.5625 * kMHz;
constexpr double kG2Base = 1246.0 * kMHz, kG2Step = 0.4375 * kMHz;

const SystemCarriers *carriers(GnssSystem system) {
  for (const SystemCarriers &row : kCarriers)
    if (row.system == system) return &row;
  return nullptr;
}

// The band digits of each row, in its order, for bandorder's spans.
constexpr auto kOrders = [] {
  // The digits sit apart inside BandCarrier, so a span of char needs this contiguous copy.
  std::array<std::array<char, 6>, kCarriers.size()> orders{};
  for (std::size_t s = 0; s < kCarriers.size(); ++s)
    for (int b = 0; b < kCarriers[s].count; ++b)
      orders[s][static_cast<std::size_t>(b)] = kCarriers[s].bands[static_cast<std::size_t>(b)].band;
  return orders;
}();

} // namespace

double bandfrequency(GnssSystem system, char band, int glonasschannel) {
  const SystemCarriers *const row = carriers(system);
  if (row == nullptr) return 0.0;
  // Handled before the scan, which would find the table's 0.0 for these two bands.
  if (system == GnssSystem::glonass && (band == '1' || band == '2')) {
    // Also turns away kUnknownGlonassChannel (99).
    if (glonasschannel < -7 || glonasschannel > 6) return 0.0;
    // Channel -7 on band 1 gives 1602 - 7 * 0.5625 = 1598.0625 MHz; channel 1 on band 2 gives
    // 1246.4375 MHz.
    return band == '1' ? kG1Base + glonasschannel * kG1Step : kG2Base + glonasschannel * kG2Step;
  }
  for (int b = 0; b < row->count; ++b)
    if (row->bands[static_cast<std::size_t>(b)].band == band) return row->bands[static_cast<std::size_t>(b)].frequency;
  return 0.0;
}

// The span points into static storage, so it stays valid for the whole run.
std::span<const char> bandorder(GnssSystem system) {
  for (std::size_t s = 0; s < kCarriers.size(); ++s)
    if (kCarriers[s].system == system) return {kOrders[s].data(), static_cast<std::size_t>(kCarriers[s].count)};
  return {};
}

} // namespace zenitrax
