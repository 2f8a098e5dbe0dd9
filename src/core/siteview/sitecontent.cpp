#include "core/siteview/sitecontent.h"

#include <algorithm>
#include <utility>

#include "core/horizon/horizonfiles.h"
#include "core/signals/gnsssignals.h"

namespace zenitrax {
namespace {

// The survey's own names, but "all systems" for the combined layer.
std::string systemlabel(GnssSystem system, const std::array<char, 2> &talker) {
  return system == GnssSystem::all ? "all systems" : systemname(system, talker);
}

std::string signallabel(std::uint8_t signal) {
  return signal == kUnspecifiedSignal ? "signal unspecified" : "signal " + std::to_string(signal);
}

} // namespace

std::vector<LayerEntry> layerentries(const SignalSurvey &survey) {
  std::vector<LayerEntry> entries{{LayerKey{}, "all systems"}};
  for (const SignalLayer &layer : survey.layers)
    entries.push_back(
        {layer.key, systemlabel(layer.key.system, layer.key.talker) + " " + signallabel(layer.key.signal)});
  return entries;
}

HorizonMarks horizonmarks(const SiteHorizon &horizon) {
  HorizonMarks marks{};
  // A bound only says the horizon lies below it: where a direction saw its
  // satellites high alone it can be steep, and drawn as it stands it made a
  // spike of a wall that nobody measured. The line follows the estimates
  // around it under the bound, as the exported horizon does; without any
  // estimate there is nothing to draw.
  const bool estimated = std::any_of(horizon.points.begin(), horizon.points.end(), [](const HorizonPoint &point) {
    return point.status == HorizonStatus::estimated;
  });
  const FilledHorizon filled = fillhorizon(horizon);
  for (std::size_t a = 0; a < marks.size(); ++a) {
    const HorizonPoint &point = horizon.points[a];
    marks[a].known =
        point.status == HorizonStatus::estimated || (estimated && point.status == HorizonStatus::upperbound);
    marks[a].elevation = point.status == HorizonStatus::upperbound ? filled.altitude[a] : point.elevation;
    if (marks[a].known || point.status == HorizonStatus::belowmask) marks[a].partialto = point.partialto;
  }
  return marks;
}

ObstructionGrid obstructionclasses(const SiteHorizon &horizon) {
  ObstructionGrid classes;
  classes.fill(ObstructionClass::unknown);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    if (point.status == HorizonStatus::unknown) continue;
    const double partialto = point.partialto.value_or(point.elevation);
    for (int e = 0; e < kElevationRows; ++e) {
      // A cell lies below a line when its centre does.
      ObstructionClass &cell = classes[static_cast<std::size_t>(cellindex(e, a))];
      if (e < point.elevation)
        cell = point.status == HorizonStatus::estimated ? ObstructionClass::blocked : ObstructionClass::unknown;
      else if (e < partialto) cell = ObstructionClass::partial;
      else cell = ObstructionClass::open;
    }
  }
  return classes;
}

SkyPlotContent skyplotcontent(const SkyTracker &tracker, const HorizonMarks &horizon) {
  SkyPlotContent content;
  content.horizon = horizon;
  std::vector<GnssSystem> systems;
  for (const TrackedSatellite &satellite : tracker.satellites) {
    TrackSegment segment;
    for (const TrackPoint &point : satellite.track) {
      if (point.newsegment && !segment.empty()) content.tracks.push_back(std::exchange(segment, {}));
      segment.push_back({static_cast<double>(point.elevation), static_cast<double>(point.azimuth)});
    }
    if (!segment.empty()) content.tracks.push_back(std::move(segment));

    const EpochReport &latest = satellite.latest;
    if (!inview(tracker, satellite) || latest.elevation < 0) continue;
    const std::string number = std::to_string(satellite.satellite);
    content.satellites.push_back({satellite.system, systemlabel(satellite.system, satellite.talker) + " " + number,
                                  number, static_cast<double>(latest.elevation), static_cast<double>(latest.azimuth),
                                  latest.cn0});
    if (std::find(systems.begin(), systems.end(), satellite.system) == systems.end())
      systems.push_back(satellite.system);
  }
  // The enum's order is the legend's, with systems of no known kind last.
  std::sort(systems.begin(), systems.end(), [](GnssSystem a, GnssSystem b) {
    const auto rank = [](GnssSystem s) { return s == GnssSystem::other ? 99 : static_cast<int>(s); };
    return rank(a) < rank(b);
  });
  for (const GnssSystem system : systems)
    content.systems.push_back({markershape(system), system == GnssSystem::other ? "other" : systemlabel(system, {})});
  return content;
}

} // namespace zenitrax
