/*
 * Operations on the survey model that clear its grids, validate user input and derive values from
 * counts.
 */
#include "core/sky/skystate.h"

#include <algorithm>

#include "core/sky/numbertext.h"

namespace zenitrax {

// satsinview may lie outside the table: 20 gives 15, -1 gives 0.
int SkyState::listedsatellites() const { return std::clamp(satsinview, 0, kSatListEntries); }

void resetlog(SkyState &sky) {
  sky.coveragearray.fill(0);
  sky.SNRarray.fill(0);
}

bool applylowestsnrentry(SkyState &sky, std::string_view text) {
  const auto value = texttoint(text);
  // Both ends are excluded, and a rejected text leaves the old bound in force.
  if (!value || *value <= 0 || *value >= 50) return false;
  sky.lowestSNR = *value;
  return true;
}

std::int32_t largestcoverage(const SkyState &sky) {
  // Rows without reports are passed over whole: they hold no count above 0.
  std::int32_t largest = 0;
  for (int e = 0; e < kElevationRows; ++e) {
    if (rowiszero(sky.coveragearray, e)) continue;
    const std::int32_t *const counts = gridrow(sky.coveragearray, e);
    for (int a = 0; a < kAzimuthColumns; ++a) largest = std::max(largest, counts[a]);
  }
  return largest;
}

} // namespace zenitrax
