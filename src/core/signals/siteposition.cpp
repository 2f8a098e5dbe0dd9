/*
 * Gathers position fixes into bins and speeds into runs while a survey is taken, then works out
 * from them where the antenna stood and whether it moved. takefix and takespeed update the shared
 * PositionFixes; siteposition only reads it, taking the median of the bin means and measuring
 * every usable bin's distance from it.
 */
#include "core/signals/siteposition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kEarthRadius = 6371000.0; // [m]

// Needs at least one value. The copy is deliberate, as nth_element reorders it.
double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  double value = *middle;
  // Everything before middle is no larger than it, so the largest there is the lower middle value:
  // {4, 1, 3, 2} gives 3 and 2, hence 2.5.
  if (values.size() % 2 == 0) value = 0.5 * (value + *std::max_element(values.begin(), middle));
  return value;
}

// Distance [m] on a sphere, good to a fraction of a metre over kilometres.
double distance(double latitude1, double longitude1, double latitude2, double longitude2) {
  double east = longitude2 - longitude1;
  // Takes the short way across the 180° meridian: from 179.9 to -179.9 is -359.8, which becomes
  // 0.2.
  if (east > 180.0) east -= 360.0;
  if (east < -180.0) east += 360.0;
  const double x = east * kDeg * std::cos(0.5 * (latitude1 + latitude2) * kDeg);
  const double y = (latitude2 - latitude1) * kDeg;
  return kEarthRadius * std::sqrt(x * x + y * y);
}

} // namespace

void takefix(PositionFixes &fixes, double latitude, double longitude) {
  if (fixes.bins.empty() || fixes.bins.back().fixes >= kFixesPerBin) fixes.bins.emplace_back();
  PositionBin &bin = fixes.bins.back();
  bin.latitudesum += latitude;
  bin.longitudesum += longitude;
  bin.fixes += 1;
  fixes.fixes += 1;
}

void takespeed(PositionFixes &fixes, double speed) {
  fixes.fastest = std::max(fixes.fastest, speed);
  if (speed >= kMovingSpeed) {
    fixes.movingrun += 1;
    fixes.longestmovingrun = std::max(fixes.longestmovingrun, fixes.movingrun);
  } else {
    // A single slower fix ends the run; longestmovingrun keeps the record.
    fixes.movingrun = 0;
  }
}

std::optional<SitePosition> siteposition(const PositionFixes &fixes) {
  std::vector<double> latitudes, longitudes;
  for (const PositionBin &bin : fixes.bins) {
    if (bin.fixes == 0) continue;
    const double latitude = bin.latitudesum / bin.fixes;
    const double longitude = bin.longitudesum / bin.fixes;
    // A survey file is data from outside: a bin that is no place is left out.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 ||
        std::fabs(longitude) > 180.0)
      continue;
    latitudes.push_back(latitude);
    longitudes.push_back(longitude);
  }
  if (latitudes.empty()) return std::nullopt;
  SitePosition position;
  position.latitude = median(latitudes);
  position.longitude = median(longitudes);
  // Counts every fix taken, even those in bins left out above.
  position.fixes = fixes.fixes;
  std::vector<double> distances;
  for (std::size_t i = 0; i < latitudes.size(); ++i)
    distances.push_back(distance(position.latitude, position.longitude, latitudes[i], longitudes[i]));
  std::sort(distances.begin(), distances.end());
  position.farthest = distances.back();
  // The index is rounded down: with 10 bins 0.95 * 9 = 8.55 picks index 8, the second farthest, so
  // one stray bin doesn't set the spread.
  position.spread = distances[static_cast<std::size_t>(0.95 * static_cast<double>(distances.size() - 1))];
  // The speed run catches an antenna that keeps moving within a small area, where the spread stays
  // low.
  position.moved = position.spread > kMovedSpread || fixes.longestmovingrun >= kMovingFixes;
  return position;
}

} // namespace zenitrax
