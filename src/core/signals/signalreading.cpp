#include "core/signals/signalreading.h"

#include <algorithm>
#include <cmath>

#include "core/signals/gnsssignals.h"

namespace zenitrax {
namespace {

// Epochs. A receiver sends one burst of sentences per measurement: its time
// sentences (RMC, GGA, GLL, ZDA) carry the measurement's time, and each GSV
// cycle (one talker and signal, messages 1..n) appears once. An epoch ends
// when a time sentence names another time than the epoch's, or when a GSV
// cycle that already ran in the epoch starts again (a message number not
// above the last one seen of that cycle): the second rule cuts streams
// without time sentences, and bursts whose GSV come before their time.

inline void addreport(SignalLayer &layer, int cell, bool tracked, int cn0) {
  layer.inview[static_cast<std::size_t>(cell)] += 1;
  if (!tracked) return;
  layer.tracked[static_cast<std::size_t>(cell)] += 1;
  layer.cn0sum[static_cast<std::size_t>(cell)] += static_cast<std::uint64_t>(cn0);
}

inline void addtolayer(SignalLayer &layer, const EpochReport &report) {
  layer.reports += 1;
  // report.satellite is 1..kMaxSatelliteNumber: its bit is set in place.
  layer.satellites[report.satellite / 64U] |= std::uint64_t{1} << (report.satellite % 64U);
  if (report.cn0 > 0) {
    layer.trackedreports += 1;
    layer.cn0total += report.cn0;
  }
  if (report.elevation >= 0) addreport(layer, cellindex(report.elevation, report.azimuth), report.cn0 > 0, report.cn0);
}

DaySlice &dayslice(SignalSurvey &survey, std::int32_t day) {
  const auto at = std::lower_bound(survey.days.begin(), survey.days.end(), day,
                                   [](const DaySlice &slice, std::int32_t wanted) { return slice.day < wanted; });
  if (at != survey.days.end() && at->day == day) return *at;
  DaySlice slice;
  slice.day = day;
  return *survey.days.insert(at, std::move(slice));
}

// The best report of a satellite: tracked beats untracked, then the higher
// C/N0; a report with a cell beats one without at the same strength.
bool better(const EpochReport &candidate, const EpochReport &held) {
  if (candidate.cn0 != held.cn0) return candidate.cn0 > held.cn0;
  return candidate.elevation >= 0 && held.elevation < 0;
}

// Held reports are kept in the order of this key, so that a satellite is
// found by bisection: a dual-band epoch holds a hundred satellites or more.
std::uint64_t reportkey(const EpochReport &report) {
  return static_cast<std::uint64_t>(report.system) << 40 | static_cast<std::uint64_t>(report.talker[0] & 0xFF) << 32 |
         static_cast<std::uint64_t>(report.talker[1] & 0xFF) << 24 | report.satellite;
}

void noteepochreport(EpochState &epoch, const EpochReport &report) {
  const std::uint64_t key = reportkey(report);
  // A cycle lists its satellites in ascending order: the first cycle of an
  // epoch only appends.
  if (epoch.reports.empty() || reportkey(epoch.reports.back()) < key) {
    epoch.reports.push_back(report);
    return;
  }
  const auto at =
      std::lower_bound(epoch.reports.begin(), epoch.reports.end(), key,
                       [](const EpochReport &held, std::uint64_t wanted) { return reportkey(held) < wanted; });
  if (at != epoch.reports.end() && reportkey(*at) == key) {
    if (better(report, *at)) *at = report;
    return;
  }
  epoch.reports.insert(at, report);
}

// A new message of a cycle; true when it starts the cycle again.
bool notecycle(EpochState &epoch, const std::array<char, 2> &talker, std::uint8_t signal, int message) {
  const auto number = static_cast<std::uint8_t>(message);
  for (EpochCycle &cycle : epoch.cycles)
    if (cycle.talker[0] == talker[0] && cycle.talker[1] == talker[1] && cycle.signal == signal) {
      if (number <= cycle.message) return true;
      cycle.message = number;
      return false;
    }
  epoch.cycles.push_back({talker, signal, number});
  return false;
}

} // namespace

std::int32_t surveyday(const SurveyClock &clock) {
  if (!clock.started || !clock.dated) return kUndatedDay;
  return static_cast<std::int32_t>(std::floor(clock.current / 86400.0));
}

void closeepoch(SignalSurvey &survey) {
  EpochState &epoch = survey.epoch;
  if (epoch.open) {
    DaySlice &slice = dayslice(survey, surveyday(survey.clock));
    for (const EpochReport &report : epoch.reports) {
      addtolayer(survey.combined, report);
      addtolayer(slice.combined, report);
    }
    slice.epochs += 1;
    survey.epochs += 1;
  }
  epoch.open = false;
  epoch.hastime = false;
  epoch.reports.clear();
  epoch.cycles.clear();
}

void notesentencetime(SignalSurvey &survey, double secondofday) {
  EpochState &epoch = survey.epoch;
  if (epoch.hastime && epoch.sentencetime != secondofday) closeepoch(survey);
  epoch.hastime = true;
  epoch.sentencetime = secondofday;
}

void takegsv(SignalSurvey &survey, const GsvReading &reading) {
  if (!reading.whole) return;
  std::uint8_t signal = kUnspecifiedSignal;
  if (!readsignalid(reading.signal, signal)) return;
  const std::string_view talker(reading.talker.data(), reading.talker.size());

  if (notecycle(survey.epoch, reading.talker, signal, reading.message)) {
    const bool hastime = survey.epoch.hastime;
    const double time = survey.epoch.sentencetime;
    closeepoch(survey);
    // The epoch that follows is still within the same time sentence's reach.
    survey.epoch.hastime = hastime;
    survey.epoch.sentencetime = time;
    notecycle(survey.epoch, reading.talker, signal, reading.message);
  }
  survey.epoch.open = true;
  survey.gsvsentences += 1;

  // The layer is looked up again only when the system changes from one
  // block to the next (under the GPS and combined talkers).
  SignalLayer *layer = nullptr;
  for (int i = 0; i < reading.count; ++i) {
    const SatEntry &block = reading.blocks[static_cast<std::size_t>(i)];
    const SatelliteIdentity identity = satelliteidentity(talker, block.prn);
    if (identity.number < 1 || identity.number > kMaxSatelliteNumber) continue;
    if (block.snr < 0 || block.snr > 99) continue;
    const bool tracked = block.snr > 0;

    EpochReport report;
    report.system = identity.system;
    if (identity.system == GnssSystem::other) report.talker = reading.talker;
    report.satellite = static_cast<std::uint16_t>(identity.number);
    report.cn0 = static_cast<std::uint8_t>(block.snr);
    const bool incell = block.positionknown && block.elevation >= 0 && block.elevation <= 90 && block.azimuth >= 0 &&
                        block.azimuth <= 359;
    if (incell) {
      report.elevation = static_cast<std::int16_t>(block.elevation);
      report.azimuth = static_cast<std::int16_t>(block.azimuth);
      survey.lowestelevation = std::min(survey.lowestelevation, block.elevation);
      if (tracked) survey.lowesttrackedelevation = std::min(survey.lowesttrackedelevation, block.elevation);
    }
    if (layer == nullptr || layer->key.system != identity.system)
      layer = &layerfor(survey, {identity.system, report.talker, signal});
    addtolayer(*layer, report);
    noteepochreport(survey.epoch, report);
  }
}

SignalSurvey settledsurvey(const SignalSurvey &survey) {
  SignalSurvey settled = survey;
  closeepoch(settled);
  return settled;
}

} // namespace zenitrax
