#include "core/simulation/stationplan.h"

namespace zenitrax {
namespace {

// L2 P(Y) is tracked without knowing its code, noisier and weaker; the
// modern signals (L5, E5a, E5b, B3I) are sent stronger.
const std::array<StationPlan, 4> kPlans{{
    {GnssSystem::gps,
     {{'1', 'C', 1575.42e6, 0.0, 0.0, 1.0, 1.0},
      {'2', 'W', 1227.60e6, 0.0, -4.0, 1.3, 1.15},
      {'5', 'Q', 1176.45e6, 0.0, 3.0, 0.8, 0.7}}},
    {GnssSystem::glonass,
     {{'1', 'C', 1602.0e6, 0.5625e6, -1.0, 1.2, 1.0}, {'2', 'C', 1246.0e6, 0.4375e6, -3.0, 1.3, 1.1}}},
    {GnssSystem::galileo,
     {{'1', 'C', 1575.42e6, 0.0, 0.0, 1.0, 1.0},
      {'5', 'Q', 1176.45e6, 0.0, 3.0, 0.7, 0.7},
      {'7', 'Q', 1207.14e6, 0.0, 2.0, 0.75, 0.75}}},
    {GnssSystem::beidou,
     {{'2', 'I', 1561.098e6, 0.0, -1.0, 1.0, 1.0},
      {'7', 'I', 1207.14e6, 0.0, 0.0, 0.9, 0.9},
      {'6', 'I', 1268.52e6, 0.0, 2.0, 0.8, 0.8}}},
}};

} // namespace

const std::array<StationPlan, 4> &stationplans() { return kPlans; }

std::size_t stationplanindex(GnssSystem system) {
  for (std::size_t i = 0; i < kPlans.size(); ++i)
    if (kPlans[i].system == system) return i;
  return 0;
}

} // namespace zenitrax
