#include "core/siteview/skytracker.h"

#include <algorithm>
#include <tuple>

namespace zenitrax {
namespace {

auto identity(GnssSystem system, const std::array<char, 2> &talker, std::uint16_t satellite) {
  return std::tuple(system, talker, satellite);
}
auto identity(const TrackedSatellite &s) { return identity(s.system, s.talker, s.satellite); }
auto identity(const EpochReport &r) { return identity(r.system, r.talker, r.satellite); }

TrackedSatellite &satellitefor(SkyTracker &tracker, const EpochReport &report) {
  const auto key = identity(report);
  const auto at = std::lower_bound(tracker.satellites.begin(), tracker.satellites.end(), key,
                                   [](const TrackedSatellite &s, const auto &wanted) { return identity(s) < wanted; });
  if (at != tracker.satellites.end() && identity(*at) == key) return *at;
  TrackedSatellite added;
  added.system = report.system;
  added.talker = report.talker;
  added.satellite = report.satellite;
  return *tracker.satellites.insert(at, std::move(added));
}

void extend(TrackedSatellite &satellite, const EpochReport &report, double time) {
  if (report.elevation < 0) return;
  std::deque<TrackPoint> &track = satellite.track;
  if (!track.empty() && track.back().elevation == report.elevation && track.back().azimuth == report.azimuth) {
    return; // the same cell: the track already passes through it
  }
  const bool gap = track.empty() || time - track.back().time > kTrackGap;
  track.push_back({time, report.elevation, report.azimuth, gap});
}

void forgetolderthan(SkyTracker &tracker, double oldest) {
  for (TrackedSatellite &satellite : tracker.satellites) {
    std::deque<TrackPoint> &track = satellite.track;
    while (!track.empty() && track.front().time < oldest) track.pop_front();
    if (!track.empty()) track.front().newsegment = true;
  }
  std::erase_if(tracker.satellites, [&tracker](const TrackedSatellite &satellite) {
    return satellite.track.empty() && !inview(tracker, satellite);
  });
}

} // namespace

double trackertime(const SignalSurvey &survey) {
  return survey.clock.started ? survey.clock.current : static_cast<double>(survey.epochs);
}

void observe(SkyTracker &tracker, const SignalSurvey &survey) {
  const double time = trackertime(survey);
  if (tracker.started && (time < tracker.time || time - tracker.time > kTrackSpan)) tracker = SkyTracker{};
  tracker.started = true;
  tracker.time = time;
  tracker.epoch = survey.epochs;
  for (const EpochReport &report : survey.epoch.reports) {
    TrackedSatellite &satellite = satellitefor(tracker, report);
    satellite.latest = report;
    satellite.epoch = survey.epochs;
    extend(satellite, report, time);
  }
  forgetolderthan(tracker, time - kTrackSpan);
}

bool inview(const SkyTracker &tracker, const TrackedSatellite &satellite) {
  return satellite.epoch + 1 >= tracker.epoch;
}

} // namespace zenitrax
