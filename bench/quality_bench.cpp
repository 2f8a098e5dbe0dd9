// The quality figures of a station day: four systems, 30 s epochs, every
// satellite on two or three bands, taken epoch by epoch (the epochs made
// beforehand, so that only the accumulator is timed).

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/quality/stationquality.h"
#include "support/syntheticstation.h"

namespace {

using namespace zenitrax;

struct StationDay {
  StationHeader header;
  std::vector<testing::SyntheticEpoch> epochs;
  std::size_t observations = 0; // values present
};

const StationDay &stationday() {
  static const StationDay day = [] {
    StationDay made;
    made.header = testing::stationheader({{GnssSystem::gps, "C1C L1C S1C C2W L2W S2W C5Q L5Q S5Q"},
                                          {GnssSystem::glonass, "C1C L1C S1C C2P L2P S2P"},
                                          {GnssSystem::galileo, "C1C L1C S1C C5Q L5Q S5Q C7Q L7Q S7Q"},
                                          {GnssSystem::beidou, "C2I L2I S2I C7I L7I S7I C6I L6I S6I"}});
    for (int number = 1; number <= 24; ++number)
      made.header.glonasschannel[static_cast<std::size_t>(number)] = number % 14 - 7;
    struct Visible {
      GnssSystem system;
      int count;
    };
    for (int k = 0; k < 2880; ++k) {
      const double seconds = 30.0 * k;
      std::vector<testing::SatelliteTruth> truths;
      for (const Visible &visible : {Visible{GnssSystem::gps, 11}, Visible{GnssSystem::glonass, 8},
                                     Visible{GnssSystem::galileo, 9}, Visible{GnssSystem::beidou, 12}})
        for (int number = 1; number <= visible.count; ++number) {
          testing::SatelliteTruth truth = testing::passat(visible.system, number, seconds);
          truth.codeerror[1] = truth.codeerror[2] = 0.4 * std::sin(seconds / 100.0 + number);
          truth.angles = {std::fmod(30.0 * number + seconds / 240.0, 360.0),
                          5.0 + std::fmod(7.0 * number + seconds / 600.0, 80.0)};
          truths.push_back(truth);
        }
      made.epochs.push_back(testing::syntheticepoch(made.header, 1.4e9 + seconds, truths));
      for (const ObservationValue &value : made.epochs.back().epoch.values) made.observations += value.present ? 1 : 0;
    }
    return made;
  }();
  return day;
}

void BM_QualityOfAStationDay(benchmark::State &state) {
  const StationDay &day = stationday();
  for (auto _ : state) {
    StationQuality quality;
    for (const testing::SyntheticEpoch &epoch : day.epochs)
      takeepoch(quality, day.header, epoch.epoch, epoch.geometry, epoch.expected);
    finishquality(quality);
    benchmark::DoNotOptimize(quality.figures.multipath.data());
  }
  state.counters["observations_per_s"] = benchmark::Counter(
      static_cast<double>(day.observations) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["observations"] = static_cast<double>(day.observations);
}
BENCHMARK(BM_QualityOfAStationDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
