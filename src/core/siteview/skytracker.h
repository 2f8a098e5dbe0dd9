#pragma once
// The satellites in view now and where each went over the last half hour,
// taken from the epoch under way of the signal-aware survey each time the
// stream has been read.
//
// Why from the epoch under way: a closed epoch leaves only counts behind,
// and the front end looks at the survey after every read (a tenth of a
// second), long before a live receiver's next burst closes the epoch. A
// satellite stays "in view" until an epoch has passed without it, so a view
// taken halfway through a burst never loses the systems still to come.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

inline constexpr double kTrackSpan = 1800.0; // [s] of track kept behind each satellite
// [s] without a report after which a track is not drawn through the gap.
inline constexpr double kTrackGap = 300.0;

struct TrackPoint {
  double time = 0.0;          // [s] survey time
  std::int16_t elevation = 0; // [deg]
  std::int16_t azimuth = 0;   // [deg]
  bool newsegment = false;    // not joined to the point before
  friend bool operator==(const TrackPoint &, const TrackPoint &) = default;
};

struct TrackedSatellite {
  GnssSystem system = GnssSystem::gps;
  std::array<char, 2> talker{}; // GnssSystem::other only
  std::uint16_t satellite = 0;
  EpochReport latest;           // its best report of the last epoch it was in
  std::uint64_t epoch = 0;      // that epoch's number (closed epochs before it)
  std::deque<TrackPoint> track; // oldest first, within kTrackSpan of the survey time
};

struct SkyTracker {
  std::vector<TrackedSatellite> satellites; // by system, talker, number
  bool started = false;
  double time = 0.0;       // [s] survey time of the last look
  std::uint64_t epoch = 0; // number of the epoch under way at the last look
};

// The survey time a look is taken at: the survey clock once it runs, else
// one second per epoch (a receiver without time sentences sends once a
// second).
double trackertime(const SignalSurvey &survey);

// Takes the epoch under way. Time going back, or leaping further than
// kTrackSpan, starts the tracks afresh (a new stream, or the clock found).
void observe(SkyTracker &tracker, const SignalSurvey &survey);

// Whether a satellite was reported in the epoch under way or the one before.
bool inview(const SkyTracker &tracker, const TrackedSatellite &satellite);

} // namespace zenitrax
