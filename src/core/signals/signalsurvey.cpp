/*
 * Keeps the survey's layers sorted by LayerKey::order(), so that finding and inserting share one
 * binary search, and holds satellite numbers as bits that are counted and merged a word at a time.
 */
#include "core/signals/signalsurvey.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace zenitrax {
namespace {

bool before(const SignalLayer &layer, std::uint32_t wanted) { return layer.key.order() < wanted; }

} // namespace

SignalLayer &layerfor(SignalSurvey &survey, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  const auto at = std::lower_bound(survey.layers.begin(), survey.layers.end(), wanted, before);
  if (at != survey.layers.end() && at->key.order() == wanted) return *at;
  SignalLayer layer;
  layer.key = key;
  // Inserting at the lower bound keeps the order the search needs, but moves later layers up one
  // index and can invalidate references returned earlier.
  return *survey.layers.insert(at, std::move(layer));
}

const SignalLayer *findlayer(const SignalSurvey &survey, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  const auto at = std::lower_bound(survey.layers.begin(), survey.layers.end(), wanted, before);
  return at != survey.layers.end() && at->key.order() == wanted ? &*at : nullptr;
}

bool hassatellite(const SatelliteSet &set, int number) {
  if (number < 0 || number > kMaxSatelliteNumber) return false;
  // Number 70 is bit 6 of word 1.
  return (set[static_cast<std::size_t>(number / 64)] >> (number % 64) & 1U) != 0;
}

void addsatellite(SatelliteSet &set, int number) {
  if (number < 0 || number > kMaxSatelliteNumber) return;
  // The 1 must be 64 bits wide, as the shift goes up to 63.
  set[static_cast<std::size_t>(number / 64)] |= std::uint64_t{1} << (number % 64);
}

int satellitecount(const SatelliteSet &set) {
  int count = 0;
  for (const std::uint64_t word : set) count += std::popcount(word);
  return count;
}

void addsatellites(SatelliteSet &set, const SatelliteSet &more) {
  for (std::size_t i = 0; i < set.size(); ++i) set[i] |= more[i];
}

} // namespace zenitrax
