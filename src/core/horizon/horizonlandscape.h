#pragma once
// The horizon as a polygonal landscape folder for Stellarium: landscape.ini
// and the horizon list it names.

#include <string>
#include <string_view>

#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonformats.h"

namespace zenitrax {

inline constexpr std::string_view kLandscapeListName = "horizon.txt";
inline constexpr std::string_view kLandscapeIniName = "landscape.ini";

// landscape.ini of a polygonal landscape naming kLandscapeListName; the
// [location] section only when the whole position is known.
std::string landscapeini(const HorizonSite &site);

// "#" comment lines, then "azimuth altitude" for 0..360, every altitude
// above 0 [deg].
std::string landscapelist(const SiteHorizon &horizon, std::string_view writer = "zenitrax-cli");

} // namespace zenitrax
