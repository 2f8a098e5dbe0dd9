#pragma once
// The horizon in a few numbers and words: how much of the sky is open, which
// sectors rise above the general level, and a verdict for an installer.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/horizon/horizonestimate.h"

namespace zenitrax {

// Azimuths from..to [deg], inclusive, clockwise; from > to wraps past north.
struct AzimuthRange {
  int from = 0;
  int to = 0;
  int width() const { return (to - from + kAzimuthColumns) % kAzimuthColumns + 1; }
};

struct Obstruction {
  AzimuthRange range;
  double highest = 0.0; // [deg] the highest horizon within it
};

struct CompassSector {
  std::string_view name; // "N", "NE", ...
  AzimuthRange range;
  int estimated = 0;   // azimuths with an estimate
  double lowest = 0.0; // [deg] over those azimuths; meaningless when none
  double median = 0.0;
  double highest = 0.0;
};

struct HorizonSummary {
  int estimated = 0; // azimuths by status
  int upperbound = 0;
  int unknown = 0;
  int belowmask = 0; // open down to the receiver's own mask
  int mask = 0;      // [deg] that mask, where belowmask > 0
  // [0, 1] of the hemisphere above the horizon, unknown azimuths
  // interpolated as in the horizon list files; nothing while no azimuth is
  // estimated.
  std::optional<double> openskyshare;
  // [deg] multiple of 5: the sky is open above it apart from the obstructions.
  int generallevel = 0;
  std::vector<Obstruction> obstructions; // in azimuth order
  // Runs of azimuths partly obstructed above their horizon (foliage), with
  // the highest elevation the partial obstruction reaches; in azimuth order.
  std::vector<Obstruction> partial;
  std::optional<Obstruction> worst; // the one hiding the most sky
  std::vector<AzimuthRange> unseen; // runs of azimuths without an estimate
  std::array<CompassSector, 8> compass;
};

HorizonSummary summarisehorizon(const SiteHorizon &horizon);

// "35-94", "350-10" or "95" [deg].
std::string rangetext(const AzimuthRange &range);

// Plain words for an installer, for example "Open sky above 5 degrees except
// 40-94 degrees (blocked up to 28 degrees) and 190-231 degrees (blocked up to
// 38 degrees)."
std::string verdicttext(const HorizonSummary &summary);

} // namespace zenitrax
