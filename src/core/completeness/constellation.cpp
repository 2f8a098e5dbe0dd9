#include "core/completeness/constellation.h"

#include <cassert>

namespace zenitrax {

OrbitShell orbitshell(Constellation constellation) {
  const SystemRow *row = systemrow(constellation);
  assert(row != nullptr && row->orbit && "a constellation is a system with an orbit shell");
  return *row->orbit;
}

std::string_view constellationname(Constellation constellation) {
  const SystemRow *row = systemrow(constellation);
  assert(row != nullptr && "a constellation is a row of the systems table");
  return row->name;
}

} // namespace zenitrax
