#pragma once
// The horizon as the point lists of mount control, positioning and imaging
// programs: each takes every whole azimuth with its altitude, in its own
// dialect.

#include <string>
#include <string_view>

#include "core/horizon/horizonestimate.h"

namespace zenitrax {

// The strict mount-control dialect: exactly three header lines, then exactly
// 360 lines "azimuth altitude" of whole degrees 0..359 and nothing else. The
// altitudes are rounded up, so that the mount's limit never lies below the
// horizon.
std::string apcchorizon(const SiteHorizon &horizon);

// An elevation mask for RTKLIB's tools: "%" comment lines, then "azimuth
// elevation" with one space for every azimuth 0..360 (360 closes the circle
// with the value at 0).
std::string rtklibmask(const SiteHorizon &horizon, std::string_view writer = "zenitrax-cli");

// The JSON list [[altitude, azimuth], ...] for every azimuth 0..359.
std::string hptshorizon(const SiteHorizon &horizon);

} // namespace zenitrax
