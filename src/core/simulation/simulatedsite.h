#pragma once
// The places the receiver simulator can stand: position, the obstructions
// around the antenna and the constellations its receiver reports. Known
// exactly, so estimates of a site's horizon can be scored against them.

#include <string_view>

namespace zenitrax {

enum class SimulatedSite {
  rooftop, // 48.1 deg N: office block, tower, roof line, a row of trees; GPS and GLONASS
  harbour, // 33.9 deg S: flats, a warehouse, a hill ridge, a park; GPS, GLONASS and Galileo
};

// "rooftop" or "harbour"; false for any other name.
bool simulatedsitenamed(std::string_view name, SimulatedSite &site);

struct SiteGeometry {
  double latitude;  // [deg], north positive
  double longitude; // [deg], east positive
};
SiteGeometry sitegeometry(SimulatedSite site);

// Elevation [deg] below which buildings or terrain hide the sky at this
// azimuth [deg]; signals within 2 degrees below it are only weakened.
double blockedbelowat(SimulatedSite site, double azimuth);
// Elevation [deg] below which trees weaken signals (0 where there are none).
double treetopat(SimulatedSite site, double azimuth);
// The site's true horizon: the higher of the two.
double truehorizonat(SimulatedSite site, double azimuth);

} // namespace zenitrax
