/*
 * Walks the systems table and, within each system, the numbers 1 to kMaxOrbitNumber, keeping a
 * satellite when either of its ephemeris lists has an entry, healthy or not.
 */
#include "core/orbits/orbitsatellites.h"

#include "core/orbits/navigation.h"

namespace zenitrax {

std::vector<OrbitSatellite> orbitsatellites(const Navigation &navigation) {
  std::vector<OrbitSatellite> held;
  for (const SystemRow &row : kSystems)
    for (int number = 1; number <= kMaxOrbitNumber; ++number)
      if (const SatelliteEphemerides *ephemerides = navigation.find(row.system, number);
          ephemerides != nullptr && (!ephemerides->kepler.empty() || !ephemerides->glonass.empty()))
        held.push_back({row.system, number});
  return held;
}

} // namespace zenitrax
