#include "core/signals/signalsurvey.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <type_traits>

namespace zenitrax {
namespace {

bool before(const SignalLayer &layer, std::uint32_t wanted) { return layer.key.order() < wanted; }

// Four systems on two or three bands each.
constexpr std::size_t kLayersAtOnce = 16;

} // namespace

SignalLayer &layerfor(SignalSurvey &survey, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  const auto at = std::lower_bound(survey.layers.begin(), survey.layers.end(), wanted, before);
  if (at != survey.layers.end() && at->key.order() == wanted) return *at;
  // A layer is half a megabyte: room for a dual-band receiver's layers at
  // once, rather than moving them all to a larger block at each new one.
  const auto index = static_cast<std::size_t>(at - survey.layers.begin());
  if (survey.layers.size() == survey.layers.capacity())
    survey.layers.reserve(std::max<std::size_t>(kLayersAtOnce, 2 * survey.layers.size()));
  if (index == survey.layers.size()) {
    SignalLayer &layer = survey.layers.emplace_back();
    layer.key = key;
    return layer;
  }
  // The layers above move up by one, each copied whole onto the next (one
  // overlapping move of them all is far slower in the address-checked
  // builds), and the new one is made in place: an insert would first make it
  // aside and then copy it in, another half megabyte each way.
  survey.layers.push_back(survey.layers.back());
  for (std::size_t above = survey.layers.size() - 2; above > index; --above)
    survey.layers[above] = survey.layers[above - 1];
  SignalLayer *const layer = &survey.layers[index];
  static_assert(std::is_trivially_destructible_v<SignalLayer>);
  std::construct_at(layer);
  layer->key = key;
  return *layer;
}

const SignalLayer *findlayer(const SignalSurvey &survey, const LayerKey &key) {
  const std::uint32_t wanted = key.order();
  const auto at = std::lower_bound(survey.layers.begin(), survey.layers.end(), wanted, before);
  return at != survey.layers.end() && at->key.order() == wanted ? &*at : nullptr;
}

bool hassatellite(const SatelliteSet &set, int number) {
  if (number < 0 || number > kMaxSatelliteNumber) return false;
  return (set[static_cast<std::size_t>(number / 64)] >> (number % 64) & 1U) != 0;
}

void addsatellite(SatelliteSet &set, int number) {
  if (number < 0 || number > kMaxSatelliteNumber) return;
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
