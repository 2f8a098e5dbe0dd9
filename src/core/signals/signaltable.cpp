/*
 * Turns a survey's signal layers into one summary per satellite system and writes those summaries
 * out as short texts. A single pass over the layers opens a system when the key changes and adds a
 * band for each layer, while satellite sets kept beside the summaries gather what the bands share.
 * Both text functions work on the finished summaries alone.
 */
#include "core/signals/signaltable.h"

#include "core/signals/gnsssignals.h"

namespace zenitrax {

std::vector<SystemSummary> systemsummaries(const SignalSurvey &survey) {
  // Layers are ordered by key: system number, talker, signal, which is the
  // order wanted (GnssSystem::other last).
  std::vector<SystemSummary> systems;
  // Runs parallel to systems, index for index: a satellite heard on both L1 and L5 must count once
  // for the system, so band counts can't simply be added up.
  std::vector<SatelliteSet> sets;
  for (const SignalLayer &layer : survey.layers) {
    // Also keeps the divisions by layer.reports below away from zero.
    if (layer.reports == 0) continue;
    // Comparing with the last system is enough only because equal systems and talkers are adjacent
    // in key order.
    if (systems.empty() || systems.back().system != layer.key.system || systems.back().talker != layer.key.talker) {
      SystemSummary system;
      system.system = layer.key.system;
      system.talker = layer.key.talker;
      system.name = systemname(layer.key);
      systems.push_back(std::move(system));
      sets.emplace_back();
    }
    addsatellites(sets.back(), layer.satellites);
    BandSummary band;
    band.signal = layer.key.signal;
    band.name = signalname(layer.key.system, layer.key.signal);
    band.satellites = satellitecount(layer.satellites);
    band.reports = layer.reports;
    const std::uint64_t tracked = std::min(layer.trackedreports, layer.reports);
    band.trackedshare = static_cast<double>(tracked) / static_cast<double>(layer.reports);
    band.meancn0 = tracked > 0 ? static_cast<double>(layer.cn0total) / static_cast<double>(tracked) : 0.0;
    systems.back().bands.push_back(std::move(band));
  }
  for (std::size_t i = 0; i < systems.size(); ++i) systems[i].satellites = satellitecount(sets[i]);
  return systems;
}

std::string satellitestext(const std::vector<SystemSummary> &systems) {
  std::string text;
  for (const SystemSummary &system : systems)
    text += (text.empty() ? "" : ", ") + system.name + " " + std::to_string(system.satellites);
  return text.empty() ? "none" : text;
}

std::string signalstext(const std::vector<SystemSummary> &systems) {
  std::string text;
  for (const SystemSummary &system : systems) {
    text += (text.empty() ? "" : "; ") + system.name + " ";
    for (std::size_t i = 0; i < system.bands.size(); ++i) text += (i > 0 ? ", " : "") + system.bands[i].name;
  }
  return text.empty() ? "none" : text;
}

} // namespace zenitrax
