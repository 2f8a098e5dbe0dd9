#pragma once
// The signal-aware survey: every report of every satellite system and band,
// tracked or not, per sky cell; the epochs, times and position fixes of the
// stream. It sits beside SkyState and is fed by the same reading of each
// sentence. Plain data only: a survey file stores and restores every field of
// it, and the same bytes in give the same survey however they were cut.

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "core/signals/layergrid.h"
#include "core/signals/systemtable.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// GSV signal ID field empty, absent or 0: the receiver did not say which
// signal; not a band of its own.
inline constexpr std::uint8_t kUnspecifiedSignal = 0;

struct LayerKey {
  GnssSystem system = GnssSystem::all;
  std::array<char, 2> talker{};             // GnssSystem::other only; "\0\0" otherwise
  std::uint8_t signal = kUnspecifiedSignal; // NMEA 4.11 signal ID 1..15
  // Ordered by system, talker (as unsigned bytes), signal: this number.
  constexpr std::uint32_t order() const {
    return static_cast<std::uint32_t>(system) << 24 | static_cast<std::uint32_t>(talker[0] & 0xFF) << 16 |
           static_cast<std::uint32_t>(talker[1] & 0xFF) << 8 | signal;
  }
  friend constexpr std::strong_ordering operator<=>(const LayerKey &a, const LayerKey &b) {
    return a.order() <=> b.order();
  }
  friend constexpr bool operator==(const LayerKey &a, const LayerKey &b) { return a.order() == b.order(); }
};

// Satellite numbers 0..1023 as bits (number n: bit n % 64 of word n / 64).
using SatelliteSet = std::array<std::uint64_t, 16>;
inline constexpr int kMaxSatelliteNumber = 1023;

// One layer of reports, cell order of the sky grids (cellindex).
struct SignalLayer {
  LayerKey key;
  LayerGrid<std::uint32_t> inview;  // reports in view, tracked or not
  LayerGrid<std::uint32_t> tracked; // of those, reports with a C/N0
  LayerGrid<std::uint64_t> cn0sum;  // [dB-Hz] summed over the tracked reports
  std::uint64_t reports = 0;        // all reports of the layer, with or without a cell
  std::uint64_t trackedreports = 0;
  std::uint64_t cn0total = 0; // [dB-Hz] over all tracked reports
  SatelliteSet satellites{};  // numbers seen in this layer (per its system's numbering)
  bool operator==(const SignalLayer &) const = default;
};

// The best report of one satellite in the epoch under way, for the combined
// layer.
struct EpochReport {
  GnssSystem system = GnssSystem::gps;
  std::array<char, 2> talker{}; // GnssSystem::other only
  std::uint16_t satellite = 0;
  std::int16_t elevation = -1; // [deg] 0..90; -1: no position in the grids
  std::int16_t azimuth = -1;   // [deg] 0..359; -1: no position in the grids
  std::uint8_t cn0 = 0;        // [dB-Hz] 1..99; 0: not tracked on any signal so far
  bool operator==(const EpochReport &) const = default;
};

// A GSV cycle (talker and signal) and the highest message number seen of it
// in the epoch under way: a message that does not follow it opens the next
// epoch.
struct EpochCycle {
  std::array<char, 2> talker{};
  std::uint8_t signal = kUnspecifiedSignal;
  std::uint8_t message = 0;
  bool operator==(const EpochCycle &) const = default;
};

struct EpochState {
  bool open = false;       // reports or cycles since the last epoch closed
  bool hastime = false;    // a time sentence named the epoch
  double sentencetime = 0; // [s of day] as the last time sentence gave it
  std::vector<EpochReport> reports;
  std::vector<EpochCycle> cycles;
  bool operator==(const EpochState &) const = default;
};

// Survey time from the time sentences (RMC, GGA, GLL, ZDA). Times are [s]
// since 1970-01-01 00:00 UTC once a date (RMC, ZDA) is known; before that,
// since midnight of an unknown first day. A time is taken only when the time
// before or after it agrees with it, so one stray sentence changes nothing.
struct SurveyClock {
  bool started = false; // two agreeing times have been seen
  bool dated = false;   // times are calendar times
  double first = 0.0;   // [s] the earliest agreed time
  double last = 0.0;    // [s] the latest agreed time
  double current = 0.0; // [s] the agreed time the stream stands at (the next must agree with it)
  double covered = 0.0; // [s] sum of the steps between agreeing times (gaps left out)
  bool haspending = false;
  double pending = 0.0; // [s] a time that nothing has agreed with yet
  bool operator==(const SurveyClock &) const = default;
};

// Position fixes, kFixesPerBin to a bin, so that a day of fixes is a few
// thousand numbers and the median does not need them all.
struct PositionBin {
  double latitudesum = 0.0;  // [deg] north positive, summed over the bin's fixes
  double longitudesum = 0.0; // [deg] east positive
  std::uint32_t fixes = 0;
  bool operator==(const PositionBin &) const = default;
};
inline constexpr std::uint32_t kFixesPerBin = 60;

struct PositionFixes {
  std::vector<PositionBin> bins; // the last one may be partly filled
  std::uint64_t fixes = 0;
  // Consecutive RMC fixes with a speed over ground of at least 1 m/s, and the
  // longest such run.
  std::uint32_t movingrun = 0;
  std::uint32_t longestmovingrun = 0;
  double fastest = 0.0; // [m/s] highest speed over ground reported
  bool operator==(const PositionFixes &) const = default;
};

// Day number kUndatedDay holds what came before any date was known.
inline constexpr std::int32_t kUndatedDay = -2147483647 - 1;

struct DaySlice {
  std::int32_t day = kUndatedDay; // days since 1970-01-01 (UTC)
  SignalLayer combined;           // key: GnssSystem::all
  std::uint64_t epochs = 0;
  bool operator==(const DaySlice &) const = default;
};

inline constexpr std::int32_t kNoElevation = 91;

struct SignalSurvey {
  std::vector<SignalLayer> layers; // one per (system, talker, signal), ordered by key
  SignalLayer combined;            // key: GnssSystem::all
  std::vector<DaySlice> days;      // ordered by day
  EpochState epoch;
  SurveyClock clock;
  PositionFixes position;
  std::int32_t lowestelevation = kNoElevation;        // [deg] of any report with a cell
  std::int32_t lowesttrackedelevation = kNoElevation; // [deg] of a tracked one
  std::uint64_t gsvsentences = 0;                     // taken whole
  std::uint64_t epochs = 0;                           // closed
  bool operator==(const SignalSurvey &) const = default;
};

// The layer of this key; a new one is made in key order.
SignalLayer &layerfor(SignalSurvey &survey, const LayerKey &key);
// The layer of this key, or nullptr.
const SignalLayer *findlayer(const SignalSurvey &survey, const LayerKey &key);

bool hassatellite(const SatelliteSet &set, int number);
// Numbers outside 0..kMaxSatelliteNumber are not kept.
void addsatellite(SatelliteSet &set, int number);
int satellitecount(const SatelliteSet &set);
void addsatellites(SatelliteSet &set, const SatelliteSet &more);

} // namespace zenitrax
