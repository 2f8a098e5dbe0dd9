/*
 * Reduces a site's 360 azimuth columns to counts, ranges and one paragraph of text.
 * summarisehorizon works from two views of the same horizon: the filled altitudes give the open
 * share, general level and obstructions, while the raw points give the unseen runs, foliage and
 * compass sectors. The general level has to come first, since obstructions are judged against it.
 * runs turns a yes/no test per azimuth into ranges for all three lists, and verdicttext words the
 * finished summary without going back to the horizon.
 */
#include "core/horizon/horizonsummary.h"

#include <algorithm>
#include <cmath>

#include "core/horizon/horizonfiles.h"
#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kRise = 2.0; // [deg] above the general level that makes an obstruction
constexpr int kNarrowest = 3; // [deg] narrower runs are noise
constexpr int kBridged = 2;   // [deg] gaps this narrow join two runs

// Wraps an azimuth from either side of the circle: -22 becomes 338 and 365 becomes 5. The second
// modulo is needed because % keeps the sign of a negative number.
std::size_t at(int azimuth) {
  return static_cast<std::size_t>((azimuth % kAzimuthColumns + kAzimuthColumns) % kAzimuthColumns);
}

// Maximal runs of azimuths where `inside` holds, gaps up to `bridged` joined,
// runs narrower than `narrowest` dropped. A run may wrap past north.
template <typename Inside>
std::vector<AzimuthRange> runs(Inside inside, int bridged, int narrowest) {
  std::array<bool, kAzimuthColumns> member{};
  for (int a = 0; a < kAzimuthColumns; ++a) member[at(a)] = inside(a);
  // Fill short gaps between members.
  std::array<bool, kAzimuthColumns> joined = member;
  // Gaps are measured on member but filled in joined, so a filled gap never helps to bridge the
  // next one. With bridged 2, members 10 and 13 join through 11 and 12; members 10 and 14 stay
  // apart.
  for (int a = 0; a < kAzimuthColumns; ++a) {
    if (member[at(a)] || !member[at(a - 1)]) continue;
    int gap = 0;
    while (gap <= bridged && !member[at(a + gap)]) ++gap;
    if (gap <= bridged)
      for (int d = 0; d < gap; ++d) joined[at(a + d)] = true;
  }
  std::vector<AzimuthRange> found;
  // A full circle has no non-member to start from, so the search for one below would never end.
  // The range 0-359 has width 360.
  if (std::all_of(joined.begin(), joined.end(), [](bool b) { return b; })) return {{0, kAzimuthColumns - 1}};
  // Start just after a non-member so that no run is cut at north.
  int start = 0;
  while (joined[at(start)]) ++start;
  for (int step = 0; step < kAzimuthColumns;) {
    const int a = start + step;
    if (!joined[at(a)]) {
      ++step;
      continue;
    }
    int length = 0;
    while (length < kAzimuthColumns && joined[at(a + length)]) ++length;
    // The width is taken after bridging: members 10 and 12 alone become 10-12 and pass a minimum
    // of 3. A wrapped run keeps from greater than to, such as 350-10.
    if (length >= narrowest) found.push_back({static_cast<int>(at(a)), static_cast<int>(at(a + length - 1))});
    step += length;
  }
  // The walk began at start rather than at 0, so the runs may be out of azimuth order until
  // sorted.
  std::sort(found.begin(), found.end(), [](const AzimuthRange &x, const AzimuthRange &y) { return x.from < y.from; });
  return found;
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Rounds up so that a blocked height is not understated: 27.5 reads 28. The small subtraction
// keeps rounding noise just above 28 from reading 29.
std::string degrees(double value) { return std::to_string(static_cast<long long>(std::ceil(value - 1e-9))); }

// "1 direction", "3 directions".
std::string directions(int count) { return std::to_string(count) + (count == 1 ? " direction" : " directions"); }

} // namespace

std::string rangetext(const AzimuthRange &range) {
  if (range.from == range.to) return std::to_string(range.from);
  return std::to_string(range.from) + "-" + std::to_string(range.to);
}

HorizonSummary summarisehorizon(const SiteHorizon &horizon) {
  HorizonSummary summary;
  const FilledHorizon filled = fillhorizon(horizon);
  std::vector<double> all(filled.altitude.begin(), filled.altitude.end());
  double open = 0.0;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[at(a)];
    if (point.status == HorizonStatus::estimated) ++summary.estimated;
    else if (point.status == HorizonStatus::upperbound) ++summary.upperbound;
    else if (point.status == HorizonStatus::belowmask) {
      ++summary.belowmask;
      summary.mask = static_cast<int>(point.elevation);
    } else ++summary.unknown;
    // The part of a column's sky above altitude h is 1 - sin(h), so a horizon at 30 degrees leaves
    // half. Clamping keeps a negative altitude from counting as more than a whole column.
    open += 1.0 - std::sin(std::clamp(filled.altitude[at(a)], 0.0, 90.0) * kDeg);
  }
  if (summary.estimated + summary.belowmask > 0) summary.openskyshare = open / kAzimuthColumns;

  // The general level: what at least half of the directions stay under.
  summary.generallevel = static_cast<int>(std::ceil(median(all) / 5.0 - 1e-9)) * 5;
  // The median is rounded up to a multiple of 5: 11 gives a level of 15, and an obstruction must
  // then rise above 17.
  const double level = summary.generallevel;
  summary.obstructions.clear();
  double worstsky = 0.0;
  // Without a single estimate the filled horizon is upper bounds alone: a
  // short survey that saw no satellite low in a direction says only that
  // the horizon lies somewhere below, never that the sky is blocked there.
  const bool measured = summary.estimated > 0;
  for (const AzimuthRange &range :
       runs([&](int a) { return measured && filled.altitude[at(a)] > level + kRise; }, kBridged, kNarrowest)) {
    Obstruction obstruction{range, 0.0};
    // Sums the sky between the level and the horizon, so width counts as well as height: over a
    // level of 0, ten columns at 30 degrees (5.0) outweigh three at 60 (2.6).
    double hidden = 0.0;
    for (int d = 0; d < range.width(); ++d) {
      const double altitude = filled.altitude[at(range.from + d)];
      obstruction.highest = std::max(obstruction.highest, altitude);
      hidden += std::sin(altitude * kDeg) - std::sin(level * kDeg);
    }
    summary.obstructions.push_back(obstruction);
    // On a tie the run with the lower starting azimuth stays; without obstructions worst stays
    // empty.
    if (hidden > worstsky) {
      worstsky = hidden;
      summary.worst = obstruction;
    }
  }
  // No bridging and no minimum width here, so the widths add up to exactly the upper-bound and
  // unknown azimuths.
  summary.unseen = runs(
      [&](int a) {
        const HorizonStatus status = horizon.points[at(a)].status;
        return status != HorizonStatus::estimated && status != HorizonStatus::belowmask;
      },
      0, 1);
  for (const AzimuthRange &range :
       runs([&](int a) { return horizon.points[at(a)].partialto.has_value(); }, kBridged, kNarrowest)) {
    Obstruction partial{range, 0.0};
    for (int d = 0; d < range.width(); ++d)
      if (const auto &top = horizon.points[at(range.from + d)].partialto)
        partial.highest = std::max(partial.highest, *top);
    summary.partial.push_back(partial);
  }

  // The sectors keep views of these literals, which outlive the array.
  constexpr std::string_view kNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  for (int s = 0; s < 8; ++s) {
    CompassSector &sector = summary.compass[static_cast<std::size_t>(s)];
    sector.name = kNames[s];
    // N covers 338-22, NE 23-67, ...: 45 degrees centred on each point.
    sector.range = {static_cast<int>(at(s * 45 - 22)), static_cast<int>(at(s * 45 + 22))};
    std::vector<double> values;
    for (int d = 0; d < sector.range.width(); ++d)
      if (const HorizonPoint &point = horizon.points[at(sector.range.from + d)];
          point.status == HorizonStatus::estimated)
        values.push_back(point.elevation);
    sector.estimated = static_cast<int>(values.size());
    // Only estimated points count, so a sector open down to the mask also keeps its zeros here.
    if (values.empty()) continue;
    sector.lowest = *std::min_element(values.begin(), values.end());
    sector.highest = *std::max_element(values.begin(), values.end());
    sector.median = median(values);
  }
  return summary;
}

std::string verdicttext(const HorizonSummary &summary) {
  if (summary.estimated + summary.belowmask == 0)
    return "Not enough signal reports yet to tell where the sky is blocked.";
  std::string text = "Open sky above " + std::to_string(summary.generallevel) + " degrees";
  if (summary.obstructions.empty()) {
    text += " all around";
  } else {
    text += " except ";
    for (std::size_t i = 0; i < summary.obstructions.size(); ++i) {
      const Obstruction &obstruction = summary.obstructions[i];
      // Three ranges read "A, B and C".
      if (i > 0) text += i + 1 == summary.obstructions.size() ? " and " : ", ";
      text += rangetext(obstruction.range) + " degrees (blocked up to " + degrees(obstruction.highest) + " degrees)";
    }
  }
  if (!summary.partial.empty()) {
    text += "; partly obstructed (foliage: signals weakened or often lost) ";
    for (std::size_t i = 0; i < summary.partial.size(); ++i) {
      const Obstruction &partial = summary.partial[i];
      if (i > 0) text += i + 1 == summary.partial.size() ? " and " : ", ";
      text += rangetext(partial.range) + " degrees up to " + degrees(partial.highest) + " degrees";
    }
  }
  text += ".";
  if (summary.belowmask > 0)
    text += " The receiver reports nothing below " + std::to_string(summary.mask) +
            " degrees: " + directions(summary.belowmask) + (summary.belowmask == 1 ? " is" : " are") +
            " open down to that mask, and how far below it is unknown.";
  // Runs of a degree or two between measured ones are named only by count.
  int unseen = 0, scattered = 0;
  std::string named;
  for (const AzimuthRange &range : summary.unseen) {
    // The total includes the scattered directions: runs 20-39 and 50 give "20-39 degrees and 1
    // scattered direction (21 of 360 directions".
    unseen += range.width();
    if (range.width() < kNarrowest) {
      scattered += range.width();
      continue;
    }
    named += (named.empty() ? "" : ", ") + rangetext(range);
  }
  if (unseen > 0) {
    text += " Not yet measured: ";
    if (!named.empty()) text += named + " degrees";
    if (!named.empty() && scattered > 0) text += " and ";
    if (scattered > 0)
      text += std::to_string(scattered) + (scattered == 1 ? " scattered direction" : " scattered directions");
    text += " (" + std::to_string(unseen) + " of 360 directions, filled in from their neighbours).";
  }
  return text;
}

} // namespace zenitrax
