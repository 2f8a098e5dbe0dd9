#include "core/horizon/horizonfiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace zenitrax {
namespace {

const char *statusname(HorizonStatus status) {
  switch (status) {
  case HorizonStatus::estimated: return "estimated";
  case HorizonStatus::upperbound: return "upper-bound";
  case HorizonStatus::unknown: return "unknown";
  case HorizonStatus::belowmask: return "unknown (receiver mask)";
  }
  return "unknown";
}

const char *confidencename(const std::optional<HorizonConfidence> &confidence) {
  if (!confidence) return "";
  switch (*confidence) {
  case HorizonConfidence::high: return "high";
  case HorizonConfidence::medium: return "medium";
  case HorizonConfidence::low: return "low";
  }
  return "";
}

} // namespace

std::string horizoncsv(const SiteHorizon &horizon) {
  std::string out = "azimuth,horizon,status,reports,partial_to,confidence\n";
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    // Below the receiver's mask the horizon is unknown: no value, whatever bound the fill uses.
    const bool known = point.status == HorizonStatus::estimated || point.status == HorizonStatus::upperbound;
    out += std::to_string(a);
    out += ',';
    if (known) out += decimaltext(point.elevation, 1);
    out += ',';
    out += statusname(point.status);
    out += ',';
    out += std::to_string(point.reports);
    out += ',';
    if (point.status != HorizonStatus::unknown && point.partialto) out += decimaltext(*point.partialto, 1);
    out += ',';
    if (known) out += confidencename(point.confidence);
    out += '\n';
  }
  return out;
}

FilledHorizon fillhorizon(const SiteHorizon &horizon) {
  FilledHorizon filled;
  std::vector<int> estimated;
  for (int a = 0; a < kAzimuthColumns; ++a)
    if (horizon.points[static_cast<std::size_t>(a)].status == HorizonStatus::estimated) estimated.push_back(a);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    double &altitude = filled.altitude[static_cast<std::size_t>(a)];
    if (point.status == HorizonStatus::estimated) {
      altitude = point.elevation;
      continue;
    }
    ++filled.interpolated;
    if (!estimated.empty()) {
      // The nearest estimates before and after a, around the circle.
      const auto after = std::upper_bound(estimated.begin(), estimated.end(), a);
      const int next = after == estimated.end() ? estimated.front() + kAzimuthColumns : *after;
      const int previous = after == estimated.begin() ? estimated.back() - kAzimuthColumns : *(after - 1);
      const double low =
          horizon.points[static_cast<std::size_t>((previous + kAzimuthColumns) % kAzimuthColumns)].elevation;
      const double high = horizon.points[static_cast<std::size_t>(next % kAzimuthColumns)].elevation;
      const double share = next == previous ? 0.0 : static_cast<double>(a - previous) / (next - previous);
      altitude = low + (high - low) * share;
    }
    // Below the mask the sky may be open to the ground: the mask is a bound.
    if (point.status == HorizonStatus::upperbound || point.status == HorizonStatus::belowmask)
      altitude = estimated.empty() ? point.elevation : std::min(altitude, point.elevation);
  }
  // Whatever an estimate said, a horizon lies between the ground and the zenith.
  for (double &altitude : filled.altitude) altitude = std::isfinite(altitude) ? std::clamp(altitude, 0.0, 90.0) : 0.0;
  return filled;
}

std::array<double, kAzimuthColumns> horizonaltitudes(const SiteHorizon &horizon) {
  std::array<double, kAzimuthColumns> altitudes = fillhorizon(horizon).altitude;
  for (double &altitude : altitudes) altitude = std::clamp(altitude, 0.0, 90.0);
  return altitudes;
}

std::string decimaltext(double value, int decimals) {
  char text[64];
  // + 0.0 turns a negative zero into a plain one: no "-0.0" in a file.
  const auto result = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

std::string horizonlist(const SiteHorizon &horizon, std::string_view writer) {
  const FilledHorizon filled = fillhorizon(horizon);
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  std::string out =
      "# Site horizon estimated by " + std::string(writer) + " from GNSS signal strengths: azimuth altitude [deg]\n";
  out += "# " + std::to_string(filled.interpolated) + " of 360 azimuths had no estimate and are interpolated\n";
  for (int a = 0; a < kAzimuthColumns; ++a)
    out += std::to_string(a) + ' ' + decimaltext(altitudes[static_cast<std::size_t>(a)], 1) + '\n';
  return out;
}

} // namespace zenitrax
