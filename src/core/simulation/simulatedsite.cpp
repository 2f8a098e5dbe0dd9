/*
 * Describes four fixed sites: a position for each, and a skyline given as elevation by azimuth,
 * with hard obstructions and treetops kept apart. Nothing here holds state, so a site and azimuth
 * give the same answer on every call, and the truth table samples the same two functions that the
 * station simulator asks for each satellite. Sectors include their first azimuth and exclude their
 * last. In each switch the rooftop breaks out to the code below it, which therefore also serves a
 * value outside the enumeration.
 */
#include "core/simulation/simulatedsite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

// A bump from `low` at both ends of [from, to) to `low + rise` in its middle.
double arch(double azimuth, double from, double to, double low, double rise) {
  // Half a sine wave across the sector: the harbour ridge, 235 to 300 with low 6 and rise 12,
  // peaks at azimuth 267.5 with 18 degrees.
  return low + rise * std::sin((azimuth - from) / (to - from) * kPi);
}

} // namespace

// The match is exact, case included. On false, site keeps whatever the caller had in it.
bool simulatedsitenamed(std::string_view name, SimulatedSite &site) {
  if (name == "rooftop") site = SimulatedSite::rooftop;
  else if (name == "harbour") site = SimulatedSite::harbour;
  else if (name == "garden") site = SimulatedSite::garden;
  else if (name == "clearing") site = SimulatedSite::clearing;
  else return false;
  return true;
}

SiteGeometry sitegeometry(SimulatedSite site) {
  switch (site) {
  case SimulatedSite::harbour: return {-33.8688, 151.2093};
  case SimulatedSite::garden: return {50.9406, 6.9581};
  case SimulatedSite::clearing: return {47.3125, 8.0466};
  case SimulatedSite::rooftop: break;
  }
  return {48.1173, 11.5167};
}

// Azimuth is not wrapped, so callers pass 0 to below 360: at the harbour 20 gives 42 degrees, but
// 380 would fall through to 3.
double blockedbelowat(SimulatedSite site, double azimuth) {
  switch (site) {
  case SimulatedSite::harbour:
    if (azimuth >= 20.0 && azimuth < 65.0) return 42.0;                                     // block of flats
    if (azimuth >= 150.0 && azimuth < 176.0) return 20.0;                                   // warehouse
    if (azimuth >= 235.0 && azimuth < 300.0) return arch(azimuth, 235.0, 300.0, 6.0, 12.0); // ridge of a hill
    return 3.0;                                                                             // sea wall and water
  case SimulatedSite::garden:
    if (azimuth >= 70.0 && azimuth < 125.0) return 34.0;  // the house
    if (azimuth >= 160.0 && azimuth < 185.0) return 14.0; // garden shed
    if (azimuth >= 295.0 && azimuth < 325.0) return 18.0; // neighbour's roof
    return 3.0;                                           // fences and terrain
  case SimulatedSite::clearing:
    if (azimuth >= 100.0 && azimuth < 170.0) return arch(azimuth, 100.0, 170.0, 5.0, 9.0); // hill ridge
    if (azimuth >= 240.0 && azimuth < 262.0) return 24.0;                                  // cabin
    return 2.0;                                                                            // terrain
  case SimulatedSite::rooftop: break;
  }
  if (azimuth >= 40.0 && azimuth < 95.0) return 28.0;   // office block
  if (azimuth >= 190.0 && azimuth < 232.0) return 38.0; // tower
  if (azimuth >= 130.0 && azimuth < 160.0) return 12.0; // roof line
  return 4.0;                                           // terrain
}

// Zero stands for no trees, as no satellite above the horizon is lower than that.
double treetopat(SimulatedSite site, double azimuth) {
  switch (site) {
  case SimulatedSite::harbour: return azimuth >= 95.0 && azimuth < 140.0 ? 26.0 : 0.0; // park
  case SimulatedSite::garden:
    if (azimuth >= 190.0 && azimuth < 265.0) return arch(azimuth, 190.0, 265.0, 22.0, 10.0); // fruit trees
    if (azimuth >= 130.0 && azimuth < 150.0) return 42.0;                                    // an oak
    // The hedge spans north, so its two halves are joined with "or"; 350 and 10 both give 12.
    if (azimuth >= 335.0 || azimuth < 25.0) return 12.0;                                     // hedge
    return 0.0;
  case SimulatedSite::clearing:
    if (azimuth >= 175.0 && azimuth < 240.0) return arch(azimuth, 175.0, 240.0, 28.0, 8.0); // forest edge
    if (azimuth >= 262.0 && azimuth < 320.0) return arch(azimuth, 262.0, 320.0, 26.0, 6.0); // forest edge
    if (azimuth >= 20.0 && azimuth < 34.0) return 40.0;                                     // a spruce
    if (azimuth >= 60.0 && azimuth < 88.0) return 18.0;                                     // birches
    return 0.0;
  case SimulatedSite::rooftop: break;
  }
  return azimuth >= 255.0 && azimuth < 330.0 ? 22.0 : 0.0;
}

bool hasfoliage(SimulatedSite site) { return site == SimulatedSite::garden || site == SimulatedSite::clearing; }

std::string sitetruthcsv(SimulatedSite site) {
  std::string csv = "azimuth,hard,treetop\n";
  for (int a = 0; a < 360; ++a) {
    const double hard = blockedbelowat(site, a);
    const double tree = treetopat(site, a);
    char row[64];
    // At the garden, azimuth 200 gives "200,3.0,26.1"; without a higher treetop the row keeps its
    // last comma, so every row has three columns.
    if (tree > hard) std::snprintf(row, sizeof row, "%d,%.1f,%.1f\n", a, hard, tree);
    else std::snprintf(row, sizeof row, "%d,%.1f,\n", a, hard);
    csv += row;
  }
  return csv;
}

} // namespace zenitrax
