#include "core/survey/stationnotes.h"

#include "core/quality/qualitytext.h"

namespace zenitrax {

std::string orbitsline(const StationIntake &intake) {
  std::string line;
  for (const SystemRow &row : kSystems) {
    const std::size_t index = static_cast<std::size_t>(row.system);
    const std::uint64_t without = intake.counts.withoutorbit[index];
    if (without == 0) continue;
    const std::uint64_t unhealthy = intake.counts.unhealthy[index];
    line += line.empty() ? " " : ", ";
    line += std::string(row.name) + " " + std::to_string(without) + " satellite epochs without an orbit";
    line += unhealthy == without ? " (only unhealthy ephemerides)"
            : unhealthy > 0      ? " (" + std::to_string(unhealthy) + " of them only unhealthy)"
                                 : " (none in the navigation given)";
  }
  if (line.empty()) return "orbits: every observation placed\n";
  return "orbits:" + line + "; left out, not taken as lost\n";
}

std::string strengthsline(const StationIntake &intake) {
  if (!intake.header || !intake.header->strengthflags) return {};
  return "strengths: written as the 1-9 flag, not in dB-Hz; the middle of each flag's range is taken\n";
}

std::string stationstatstext(const StationIntake *intake) {
  if (intake == nullptr) return noqualitytext();
  return qualitytext(stationfigures(*intake)) + orbitsline(*intake) + strengthsline(*intake);
}

} // namespace zenitrax
