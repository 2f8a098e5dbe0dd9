#pragma once
// Which cells of the sky a satellite system can ever reach from a site: a
// satellite on a circular orbit of inclination i stays between latitudes -i
// and +i, and over days the Earth turns every longitude under it, so every
// point of its orbit shell within those latitudes is visited some time.

#include <array>
#include <cstdint>
#include <vector>

#include "core/completeness/constellation.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// Whether the line of sight from a site at this latitude [deg] towards
// elevation e, azimuth a [deg] meets the system's orbit shell within its
// inclination.
bool reachable(double latitude, Constellation constellation, double elevation, double azimuth);

// One byte per cell, cell order of the sky grids: 1 where the cell's centre
// is reachable.
std::vector<std::uint8_t> reachablecells(double latitude, Constellation constellation);

// The same a row at a time, for those who weigh a row and move on: the
// site's and the shell's terms are worked out once, a row on each call.
class ReachableRows {
public:
  ReachableRows(double latitude, Constellation constellation);
  // Row `elevation` of reachablecells into cells (kAzimuthColumns bytes).
  void fill(int elevation, std::uint8_t *cells) const;

  // The site's and the shell's terms of the test.
  struct Terms {
    double px, pz;         // the site [km]
    double sinlat, coslat; // of the site
    double radius2;        // shell radius squared minus the Earth's [km^2]
    double radius;         // [km]
    double limit;          // sine of the inclination
  };

private:
  Terms terms_;
  std::array<double, kAzimuthColumns> cosines_; // of each azimuth
};

// The share of the sky's solid angle that one cell of elevation row e covers:
// cells near the zenith are small, cells at the horizon large. All cells
// together give 1.
double cellweight(int elevation);

} // namespace zenitrax
