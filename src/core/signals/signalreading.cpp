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

// Held reports are sorted by reportkey; `hint` is where the last one was
// found or added, plus one. A cycle lists its satellites in ascending order
// and a second band lists (nearly) the same ones as the first: the place is
// nearly always at the hint or a step or two after it.
void noteepochreport(EpochState &epoch, std::size_t &hint, const EpochReport &report) {
  std::vector<EpochReport> &held = epoch.reports;
  const std::uint64_t key = reportkey(report);
  const auto take = [&](std::size_t at) {
    hint = at + 1;
    if (better(report, held[at])) held[at] = report;
  };
  // A second band: the satellite is usually held right where the hint says.
  if (hint < held.size() && reportkey(held[hint]) == key) return take(hint);
  // The first band of a cycle in an epoch only appends.
  if (held.empty() || reportkey(held.back()) < key) {
    held.push_back(report);
    hint = held.size();
    return;
  }
  // From here on the last held key is at least `key`: the place lies inside.
  const auto below = [](const EpochReport &r, std::uint64_t wanted) { return reportkey(r) < wanted; };
  std::size_t at = std::min(hint, held.size() - 1);
  if (at > 0 && reportkey(held[at - 1]) >= key) {
    at = static_cast<std::size_t>(
        std::lower_bound(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at), key, below) - held.begin());
  } else {
    for (int step = 0; step < 4 && reportkey(held[at]) < key; ++step) ++at;
    if (reportkey(held[at]) < key)
      at = static_cast<std::size_t>(
          std::lower_bound(held.begin() + static_cast<std::ptrdiff_t>(at), held.end(), key, below) - held.begin());
  }
  if (reportkey(held[at]) == key) return take(at);
  hint = at + 1;
  held.insert(held.begin() + static_cast<std::ptrdiff_t>(at), report);
}

// The layer of this key by the hints, or found (or made) and hinted.
SignalLayer &hintedlayer(SignalSurvey &survey, IntakeHints &hints, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  for (const IntakeHints::Layer &hint : hints.layers)
    if (hint.order == wanted && hint.index < survey.layers.size() && survey.layers[hint.index].key.order() == wanted)
      return survey.layers[hint.index];
  SignalLayer &layer = layerfor(survey, key);
  hints.layers[hints.nextlayer] = {wanted, static_cast<std::uint32_t>(&layer - survey.layers.data())};
  hints.nextlayer = (hints.nextlayer + 1) % hints.layers.size();
  return layer;
}

// A new message of a cycle; true when it starts the cycle again.
bool notecycle(EpochState &epoch, std::size_t &hint, const std::array<char, 2> &talker, std::uint8_t signal,
               int message) {
  const auto number = static_cast<std::uint8_t>(message);
  const auto same = [&](const EpochCycle &cycle) {
    return cycle.talker[0] == talker[0] && cycle.talker[1] == talker[1] && cycle.signal == signal;
  };
  // Messages 2.. of a cycle follow its message 1: the last sentence's cycle
  // first. Cycles are unique, so whichever way it is found it is the one.
  if (hint >= epoch.cycles.size() || !same(epoch.cycles[hint])) {
    hint = 0;
    while (hint < epoch.cycles.size() && !same(epoch.cycles[hint])) ++hint;
    if (hint == epoch.cycles.size()) {
      epoch.cycles.push_back({talker, signal, number});
      return false;
    }
  }
  EpochCycle &cycle = epoch.cycles[hint];
  if (number <= cycle.message) return true;
  cycle.message = number;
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

bool gsvblocks(const GsvReading &reading, GsvBlocks &out) {
  if (!reading.whole || !readsignalid(reading.signal, out.signal)) return false;
  out.talker = reading.talker;
  out.message = static_cast<std::uint8_t>(reading.message);
  out.count = std::min(reading.count, GsvReading::kMaxBlocks);
  for (int i = 0; i < out.count; ++i)
    out.blocks[static_cast<std::size_t>(i)] = signalblock(reading.blocks[static_cast<std::size_t>(i)]);
  return true;
}

void takegsv(SignalSurvey &survey, const GsvReading &reading) {
  GsvBlocks blocks;
  IntakeHints hints;
  if (gsvblocks(reading, blocks)) takeblocks(survey, hints, blocks);
}

void takeblocks(SignalSurvey &survey, IntakeHints &hints, const GsvBlocks &reading) {
  const std::uint8_t signal = reading.signal;
  if (notecycle(survey.epoch, hints.cycle, reading.talker, signal, reading.message)) {
    const bool hastime = survey.epoch.hastime;
    const double time = survey.epoch.sentencetime;
    closeepoch(survey);
    // The epoch that follows is still within the same time sentence's reach.
    survey.epoch.hastime = hastime;
    survey.epoch.sentencetime = time;
    notecycle(survey.epoch, hints.cycle, reading.talker, signal, reading.message);
  }
  survey.epoch.open = true;
  survey.gsvsentences += 1;

  const TalkerNumbering numbering = talkernumbering(std::string_view(reading.talker.data(), reading.talker.size()));
  // The layer is looked up again only when the system changes from one
  // block to the next (under the GPS and combined talkers).
  SignalLayer *layer = nullptr;
  GnssSystem layersystem = GnssSystem::all;
  for (int i = 0; i < reading.count; ++i) {
    const SignalBlock &block = reading.blocks[static_cast<std::size_t>(i)];
    if (block.snr == SignalBlock::kBadSnr) continue;
    const SatelliteIdentity identity = identify(numbering, block.prn);
    if (identity.number < 1 || identity.number > kMaxSatelliteNumber) continue;
    const bool tracked = block.snr > 0;

    EpochReport report;
    report.system = identity.system;
    if (identity.system == GnssSystem::other) report.talker = reading.talker;
    report.satellite = static_cast<std::uint16_t>(identity.number);
    report.cn0 = block.snr;
    if (block.elevation != SignalBlock::kNoCell) {
      report.elevation = block.elevation;
      report.azimuth = static_cast<std::int16_t>(block.azimuth);
      survey.lowestelevation = std::min<std::int32_t>(survey.lowestelevation, block.elevation);
      if (tracked)
        survey.lowesttrackedelevation = std::min<std::int32_t>(survey.lowesttrackedelevation, block.elevation);
    }
    if (layer == nullptr || layersystem != identity.system) {
      layer = &hintedlayer(survey, hints, {identity.system, report.talker, signal});
      layersystem = identity.system;
    }
    addtolayer(*layer, report);
    noteepochreport(survey.epoch, hints.heldreport, report);
  }
}

SignalSurvey settledsurvey(const SignalSurvey &survey) {
  SignalSurvey settled = survey;
  closeepoch(settled);
  return settled;
}

} // namespace zenitrax
