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

// One epoch's held reports into a combined layer and its day slice's: the
// counts are summed once for both. A survey file is data from outside: a
// held report whose number or place lies outside the tables counts without
// them.
void addepoch(SignalLayer &combined, SignalLayer &slice, const std::vector<EpochReport> &reports) {
  std::uint64_t tracked = 0;
  std::uint64_t cn0 = 0;
  for (const EpochReport &report : reports) {
    const bool istracked = report.cn0 > 0;
    tracked += istracked ? 1U : 0U;
    cn0 += report.cn0;
    if (report.satellite <= kMaxSatelliteNumber) {
      const std::uint64_t bit = std::uint64_t{1} << (report.satellite % 64U);
      combined.satellites[report.satellite / 64U] |= bit;
      slice.satellites[report.satellite / 64U] |= bit;
    }
    if (report.elevation < 0 || !insidegrid(report.elevation, report.azimuth)) continue;
    const int e = report.elevation, a = report.azimuth;
    combined.inview.cell(e, a) += 1;
    slice.inview.cell(e, a) += 1;
    if (!istracked) continue;
    combined.tracked.cell(e, a) += 1;
    slice.tracked.cell(e, a) += 1;
    combined.cn0sum.cell(e, a) += report.cn0;
    slice.cn0sum.cell(e, a) += report.cn0;
  }
  for (SignalLayer *layer : {&combined, &slice}) {
    layer->reports += reports.size();
    layer->trackedreports += tracked;
    layer->cn0total += cn0;
  }
}

DaySlice &dayslice(SignalSurvey &survey, std::int32_t day) {
  // Epochs close in time order: nearly always on the last day.
  if (!survey.days.empty() && survey.days.back().day == day) return survey.days.back();
  const auto at = std::lower_bound(survey.days.begin(), survey.days.end(), day,
                                   [](const DaySlice &slice, std::int32_t wanted) { return slice.day < wanted; });
  if (at != survey.days.end() && at->day == day) return *at;
  DaySlice slice;
  slice.day = day;
  return *survey.days.insert(at, std::move(slice));
}

// The best report of a satellite: tracked beats untracked, then the higher
// C/N0; a report with a cell beats one without at the same strength.
bool better(std::uint8_t cn0, std::int16_t elevation, const EpochReport &held) {
  if (cn0 != held.cn0) return cn0 > held.cn0;
  return elevation >= 0 && held.elevation < 0;
}

// Held reports are kept in the order of this key, so that a satellite is
// found by bisection: a dual-band epoch holds a hundred satellites or more.
constexpr std::uint64_t reportkey(GnssSystem system, const std::array<char, 2> &talker, std::uint16_t satellite) {
  return static_cast<std::uint64_t>(system) << 40 |
         static_cast<std::uint64_t>(static_cast<unsigned char>(talker[0])) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned char>(talker[1])) << 24 | satellite;
}
std::uint64_t reportkey(const EpochReport &report) { return reportkey(report.system, report.talker, report.satellite); }

// noteepochreport when the hint does not say where the report goes: it lies
// inside the held ones, which end with a key of at least `key`.
[[gnu::noinline]] void placeepochreport(std::vector<EpochReport> &held, std::size_t &hint, std::uint64_t key,
                                        const EpochReport &report) {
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
  hint = at + 1;
  if (reportkey(held[at]) == key) {
    if (better(report.cn0, report.elevation, held[at])) held[at] = report;
    return;
  }
  held.insert(held.begin() + static_cast<std::ptrdiff_t>(at), report);
}

// Held reports are sorted by reportkey; `hint` is where the last one was
// found or added, plus one. A cycle lists its satellites in ascending order
// and a second band lists (nearly) the same ones as the first: the place is
// nearly always at the hint (a second band) or after the last one (the
// first band of a cycle only appends). The report is written field by field
// where it goes: built whole first, it would be read back before its parts
// are written.
inline void noteepochreport(std::vector<EpochReport> &held, std::size_t &hint, std::uint64_t key, GnssSystem system,
                            const std::array<char, 2> &talker, std::uint16_t satellite, std::int16_t elevation,
                            std::int16_t azimuth, std::uint8_t cn0) {
  const std::size_t size = held.size();
  // A second band: the satellite is held at the hint, or a step or two
  // after it where the first band listed satellites this one does not. Held
  // keys are unique and ascending: wherever it is found, it is the one.
  for (std::size_t at = hint; at < size && at < hint + 3; ++at) {
    EpochReport &report = held[at];
    const std::uint64_t found = reportkey(report);
    if (found > key) break;
    if (found == key) {
      hint = at + 1;
      if (better(cn0, elevation, report)) {
        report.elevation = elevation;
        report.azimuth = azimuth;
        report.cn0 = cn0;
      }
      return;
    }
  }
  if (size > 0 && reportkey(held[size - 1]) >= key)
    return placeepochreport(held, hint, key, {system, talker, satellite, elevation, azimuth, cn0});
  EpochReport &added = held.emplace_back();
  added.system = system;
  added.talker = talker;
  added.satellite = satellite;
  added.elevation = elevation;
  added.azimuth = azimuth;
  added.cn0 = cn0;
  hint = size + 1;
}

// hintedlayer when the hints do not say.
[[gnu::noinline]] SignalLayer &searchedlayer(SignalSurvey &survey, IntakeHints &hints, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  const auto system = static_cast<std::size_t>(key.system);
  const bool bysignal = system < IntakeHints::kSystems && key.signal < IntakeHints::kSignals;
  if (!bysignal) {
    for (const IntakeHints::Layer &hint : hints.layers)
      if (hint.order == wanted && hint.index < survey.layers.size() && survey.layers[hint.index].key.order() == wanted)
        return survey.layers[hint.index];
  }
  SignalLayer &layer = layerfor(survey, key);
  const auto index = static_cast<std::uint32_t>(&layer - survey.layers.data());
  if (bysignal) {
    hints.bysignal[system][key.signal] = index;
  } else {
    hints.layers[hints.nextlayer] = {wanted, index};
    hints.nextlayer = (hints.nextlayer + 1) % hints.layers.size();
  }
  return layer;
}

// The layer of this key by the hints, or found (or made) and hinted.
inline SignalLayer &hintedlayer(SignalSurvey &survey, IntakeHints &hints, const LayerKey &key) {
  const auto system = static_cast<std::size_t>(key.system);
  if (system < IntakeHints::kSystems && key.signal < IntakeHints::kSignals) {
    const std::uint32_t index = hints.bysignal[system][key.signal];
    if (index < survey.layers.size() && survey.layers[index].key.order() == key.order()) return survey.layers[index];
  }
  return searchedlayer(survey, hints, key);
}

bool samecycle(const EpochCycle &cycle, const std::array<char, 2> &talker, std::uint8_t signal) {
  return cycle.talker[0] == talker[0] && cycle.talker[1] == talker[1] && cycle.signal == signal;
}

// A new message of a cycle; true when it starts the cycle again.
inline bool notecycle(EpochState &epoch, std::size_t &hint, const std::array<char, 2> &talker, std::uint8_t signal,
                      std::uint8_t message) {
  // Messages 2.. of a cycle follow its message 1: the last sentence's cycle
  // first. Cycles are unique, so whichever way it is found it is the one.
  if (hint >= epoch.cycles.size() || !samecycle(epoch.cycles[hint], talker, signal)) {
    hint = 0;
    while (hint < epoch.cycles.size() && !samecycle(epoch.cycles[hint], talker, signal)) ++hint;
    if (hint == epoch.cycles.size()) {
      epoch.cycles.push_back({talker, signal, message});
      return false;
    }
  }
  EpochCycle &cycle = epoch.cycles[hint];
  if (message <= cycle.message) return true;
  cycle.message = message;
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
    addepoch(survey.combined, slice.combined, epoch.reports);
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
    out.blocks[static_cast<std::size_t>(i)] = reading.blocks[static_cast<std::size_t>(i)];
  return true;
}

void takegsv(SignalSurvey &survey, const GsvReading &reading) {
  GsvBlocks blocks;
  IntakeHints hints;
  if (gsvblocks(reading, blocks)) takeblocks(survey, hints, blocks);
}

void takeblocks(SignalSurvey &survey, IntakeHints &hints, const GsvBlocks &reading) {
  EpochState &epoch = survey.epoch;
  const std::uint8_t signal = reading.signal;
  if (notecycle(epoch, hints.cycle, reading.talker, signal, reading.message)) {
    const bool hastime = epoch.hastime;
    const double time = epoch.sentencetime;
    closeepoch(survey);
    // The epoch that follows is still within the same time sentence's reach.
    epoch.hastime = hastime;
    epoch.sentencetime = time;
    notecycle(epoch, hints.cycle, reading.talker, signal, reading.message);
  }
  epoch.open = true;
  survey.gsvsentences += 1;

  std::int32_t lowest = survey.lowestelevation;
  std::int32_t lowesttracked = survey.lowesttrackedelevation;
  const auto takereport = [&](SignalLayer & layer, std::uint64_t keybase, GnssSystem system,
                              const std::array<char, 2> &talker, std::uint16_t number, const SignalBlock &block)
      __attribute__((always_inline)) {
    const std::uint8_t snr = block.snr;
    const bool tracked = snr > 0;
    layer.satellites[number / 64U] |= std::uint64_t{1} << (number % 64U);
    std::int16_t elevation = -1;
    std::int16_t azimuth = -1;
    if (block.elevation != SignalBlock::kNoCell) {
      elevation = block.elevation;
      azimuth = static_cast<std::int16_t>(block.azimuth);
      lowest = std::min<std::int32_t>(lowest, elevation);
      lowesttracked = tracked ? std::min<std::int32_t>(lowesttracked, elevation) : lowesttracked;
      layer.inview.cell(elevation, azimuth) += 1;
      if (tracked) {
        layer.tracked.cell(elevation, azimuth) += 1;
        layer.cn0sum.cell(elevation, azimuth) += snr;
      }
    }
    noteepochreport(epoch.reports, hints.heldreport, keybase | number, system, talker, number, elevation, azimuth, snr);
  };

  const TalkerNumbering numbering = talkernumbering(std::string_view(reading.talker.data(), reading.talker.size()));
  if (numbering.kind == TalkerNumbering::Kind::one) {
    // One system for every block: one layer, its counts summed here.
    const GnssSystem system = numbering.system;
    const std::array<char, 2> talker = system == GnssSystem::other ? reading.talker : std::array<char, 2>{};
    const std::uint64_t keybase = reportkey(system, talker, 0);
    SignalLayer *layer = nullptr;
    std::uint64_t reports = 0;
    std::uint64_t tracked = 0;
    std::uint64_t cn0 = 0;
    for (int i = 0; i < reading.count; ++i) {
      const SignalBlock &block = reading.blocks[static_cast<std::size_t>(i)];
      if (block.snr == SignalBlock::kBadSnr || block.prn < 1 || block.prn > kMaxSatelliteNumber) continue;
      if (layer == nullptr) layer = &hintedlayer(survey, hints, {system, talker, signal});
      reports += 1;
      tracked += block.snr > 0 ? 1U : 0U;
      cn0 += block.snr;
      takereport(*layer, keybase, system, talker, block.prn, block);
    }
    if (layer != nullptr) {
      layer->reports += reports;
      layer->trackedreports += tracked;
      layer->cn0total += cn0;
    }
  } else {
    // The layer is looked up again only when the system changes from one
    // block to the next.
    SignalLayer *layer = nullptr;
    GnssSystem layersystem = GnssSystem::all;
    std::array<char, 2> layertalker{};
    std::uint64_t keybase = 0; // reportkey of the layer's system and talker
    for (int i = 0; i < reading.count; ++i) {
      const SignalBlock &block = reading.blocks[static_cast<std::size_t>(i)];
      if (block.snr == SignalBlock::kBadSnr) continue;
      const SatelliteIdentity identity = identify(numbering, block.prn);
      if (identity.number < 1 || identity.number > kMaxSatelliteNumber) continue;
      if (layer == nullptr || layersystem != identity.system) {
        layersystem = identity.system;
        layertalker = layersystem == GnssSystem::other ? reading.talker : std::array<char, 2>{};
        layer = &hintedlayer(survey, hints, {layersystem, layertalker, signal});
        keybase = reportkey(layersystem, layertalker, 0);
      }
      layer->reports += 1;
      layer->trackedreports += block.snr > 0 ? 1U : 0U;
      layer->cn0total += block.snr; // 0 when not tracked
      takereport(*layer, keybase, layersystem, layertalker, static_cast<std::uint16_t>(identity.number), block);
    }
  }
  survey.lowestelevation = lowest;
  survey.lowesttrackedelevation = lowesttracked;
}

bool heldreportsvalid(const std::vector<EpochReport> &reports) {
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const EpochReport &r = reports[i];
    const bool nocell = r.elevation == -1 && r.azimuth == -1;
    if (r.system == GnssSystem::all || r.satellite < 1 || r.satellite > kMaxSatelliteNumber || r.cn0 > 99 ||
        !(nocell || insidegrid(r.elevation, r.azimuth)))
      return false;
    if (i > 0 && reportkey(reports[i - 1]) >= reportkey(r)) return false;
  }
  return true;
}

SignalSurvey settledsurvey(const SignalSurvey &survey) {
  SignalSurvey settled = survey;
  closeepoch(settled);
  return settled;
}

} // namespace zenitrax
