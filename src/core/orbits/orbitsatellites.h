#pragma once
// The satellites a navigation store holds an ephemeris of: those the orbits
// can say are in view whether or not a station observed them.

#include <vector>

#include "core/signals/systemtable.h"

namespace zenitrax {

struct Navigation;

struct OrbitSatellite {
  GnssSystem system = GnssSystem::gps;
  int number = 0; // as RINEX numbers it
  bool operator==(const OrbitSatellite &) const = default;
};

// In the systems table's order, then by number.
std::vector<OrbitSatellite> orbitsatellites(const Navigation &navigation);

} // namespace zenitrax
