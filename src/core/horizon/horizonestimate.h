#pragma once
// The site's horizon from the two sky grids alone: for each whole azimuth,
// the elevation below which the sky is blocked, or why it cannot be told yet.

#include <array>
#include <cstdint>
#include <vector>

#include "core/sky/skystate.h"

namespace zenitrax {

enum class HorizonStatus {
  estimated,  // blocked cells seen just below an open one
  upperbound, // open from `elevation` up, nothing seen lower
  unknown,    // no open cell with enough reports in this direction
};

struct HorizonPoint {
  HorizonStatus status = HorizonStatus::unknown;
  double elevation = 0.0;   // [deg]; meaningless when unknown
  std::int64_t reports = 0; // reports in the cells the answer rests on
};

struct SiteHorizon {
  std::array<HorizonPoint, kAzimuthColumns> points; // azimuth 0..359
  // What open sky gives at each elevation 0..90 in this survey [shifted SNR];
  // 0 where the survey cannot tell.
  std::array<double, kElevationRows> opensky{};
};

// A cell needs this many reports before its signal is trusted.
inline constexpr std::int32_t kTrustedReports = 5;

SiteHorizon estimatehorizon(const SkyState &sky);

// Each cell's vote, cell order of the grids: 1 blocked, 0 open, between in
// the band where the survey cannot tell; negative where the cell has too few
// reports to vote.
std::vector<double> blockedvotes(const SkyState &sky);
std::vector<double> blockedvotes(const SkyState &sky, const std::array<double, kElevationRows> &opensky);

} // namespace zenitrax
