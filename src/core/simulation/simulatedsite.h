#pragma once
// The places the receiver simulator can stand: position, the obstructions
// around the antenna and the constellations its receiver reports. Known
// exactly, so estimates of a site's horizon can be scored against them.

#include <string>
#include <string_view>

namespace zenitrax {

enum class SimulatedSite {
  rooftop,  // 48.1 deg N: office block, tower, roof line, a row of trees; GPS and GLONASS
  harbour,  // 33.9 deg S: flats, a warehouse, a hill ridge, a park; GPS, GLONASS and Galileo
  garden,   // 50.9 deg N: a house, a shed, a neighbour's roof; fruit trees, an oak, a hedge
  clearing, // 47.3 deg N: a hill ridge and a cabin; a forest edge, a spruce, birches
};

// "rooftop", "harbour", "garden" or "clearing"; false for any other name.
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

// Whether the site's trees are modelled as foliage: lock lost often, C/N0 well
// down, the lower band less hurt than L1. The first two sites keep the plain
// weakening they were built with for the single-band receiver, so that its
// streams stay as they were; the dual-band receiver sees foliage everywhere.
bool hasfoliage(SimulatedSite site);

// The site's known horizon, one row per whole azimuth 0..359 (the value at
// that azimuth, where a reported azimuth rounds to): header
// "azimuth,hard,treetop", elevations [deg] with one decimal; treetop is empty
// where no tree stands above the hard horizon.
std::string sitetruthcsv(SimulatedSite site);

} // namespace zenitrax
