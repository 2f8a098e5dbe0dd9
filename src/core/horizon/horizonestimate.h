#pragma once
// The site's horizon from the two sky grids alone: for each whole azimuth,
// the elevation below which the sky is blocked, or why it cannot be told yet.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/sky/skystate.h"

namespace zenitrax {

enum class HorizonStatus {
  estimated,  // blocked cells seen just below an open one
  upperbound, // open from `elevation` up, nothing seen lower
  unknown,    // no open cell with enough reports in this direction
  // Open down to the receiver's own elevation mask (`elevation`): the
  // receiver reports nothing lower, so the horizon lies somewhere below it.
  belowmask,
};

// How sure an estimate is, from the evidence behind it (see fitsteps).
enum class HorizonConfidence { low, medium, high };

struct HorizonPoint {
  // More members may follow with defaults: the constructor keeps the short
  // {status, elevation, reports} form working.
  HorizonPoint() = default;
  HorizonPoint(HorizonStatus status_, double elevation_, std::int64_t reports_,
               std::optional<double> partialto_ = std::nullopt)
      : status(status_), elevation(elevation_), reports(reports_), partialto(partialto_) {}

  HorizonStatus status = HorizonStatus::unknown;
  double elevation = 0.0;   // [deg]; meaningless when unknown
  std::int64_t reports = 0; // reports in the cells the answer rests on
  // [deg] above `elevation` the sky is only partly open (foliage: signals
  // weakened or often lost) up to here; nothing where none was found.
  std::optional<double> partialto;
  // Nothing where the direction is unknown (below the receiver's mask too).
  std::optional<HorizonConfidence> confidence;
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

// The receiver's own elevation mask [deg]: the lowest elevation at which the
// survey ever saw a satellite reported, when that is high enough to matter
// (a receiver that reports down to the ground has none: 0).
int receivermask(int lowestreported);
// The same from the coverage grid alone.
int receivermask(const SkyState &sky);

// Each cell's vote, cell order of the grids: 1 blocked, 0 open, between in
// the band where the survey cannot tell; negative where the cell has too few
// reports to vote.
std::vector<double> blockedvotes(const SkyState &sky);
std::vector<double> blockedvotes(const SkyState &sky, const std::array<double, kElevationRows> &opensky);

} // namespace zenitrax
