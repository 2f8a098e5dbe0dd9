#pragma once
// Where the antenna stood, from the position fixes of the survey, and
// whether it stood still.

#include <optional>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

// More spread than this [m] (most fixes within it of the median), or a
// speed over ground of at least kMovingSpeed [m/s] for kMovingFixes RMC
// fixes in a row: the antenna moved, and the survey is no site survey.
inline constexpr double kMovedSpread = 50.0;
inline constexpr double kMovingSpeed = 1.0;
inline constexpr std::uint32_t kMovingFixes = 60;

void takefix(PositionFixes &fixes, double latitude, double longitude);
// An RMC fix's speed over ground [m/s].
void takespeed(PositionFixes &fixes, double speed);

struct SitePosition {
  double latitude = 0.0;  // [deg] median of the fixes, north positive
  double longitude = 0.0; // [deg] east positive
  double spread = 0.0;    // [m] 95 % of the fixes (as bin means) lie this close to the median
  double farthest = 0.0;  // [m] the farthest bin mean from the median
  std::uint64_t fixes = 0;
  bool moved = false;
};

// Nothing without a fix.
std::optional<SitePosition> siteposition(const PositionFixes &fixes);

} // namespace zenitrax
