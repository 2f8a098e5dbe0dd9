#include "core/orbits/navigation.h"

namespace zenitrax {

const SatelliteEphemerides *Navigation::find(GnssSystem system, int number) const {
  const auto index = static_cast<std::size_t>(system);
  if (index >= satellites.size() || number < 1 || number > kMaxOrbitNumber) return nullptr;
  return &satellites[index][static_cast<std::size_t>(number)];
}

SatelliteEphemerides *Navigation::find(GnssSystem system, int number) {
  const auto index = static_cast<std::size_t>(system);
  if (index >= satellites.size() || number < 1 || number > kMaxOrbitNumber) return nullptr;
  return &satellites[index][static_cast<std::size_t>(number)];
}

std::uint64_t Navigation::skippedcount(std::string_view kind) const {
  for (const Skipped &entry : skipped)
    if (entry.kind == kind) return entry.count;
  return 0;
}

std::uint64_t Navigation::skippedtotal() const {
  std::uint64_t total = 0;
  for (const Skipped &entry : skipped) total += entry.count;
  return total;
}

} // namespace zenitrax
