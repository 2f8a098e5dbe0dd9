// The station-day simulator: a 24-hour, 30-second, four-system day of
// observations (the fixture of the station-file benchmarks) should take a
// few seconds at most, its navigation file a fraction of one.

#include <string>

#include <benchmark/benchmark.h>

#include "core/simulation/stationsim.h"
#include "core/station/gnsstime.h"

namespace {

zenitrax::StationOptions stationday() {
  zenitrax::StationOptions options;
  options.site = zenitrax::SimulatedSite::garden;
  options.start = zenitrax::secondssincegpsepoch(zenitrax::CalendarTime{2024, 5, 6, 0, 0, 0.0});
  return options;
}

void BM_SimulateStationDay(benchmark::State &state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    zenitrax::StationSimulator simulator(stationday());
    std::string block;
    simulator.appendheader(block);
    bytes = block.size();
    while (!simulator.done()) {
      block.clear();
      for (int i = 0; i < 120 && !simulator.done(); ++i) simulator.appendepoch(block);
      bytes += block.size();
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SimulateStationDay)->Unit(benchmark::kMillisecond);

void BM_SimulateStationNavigation(benchmark::State &state) {
  for (auto _ : state) {
    const zenitrax::StationSimulator simulator(stationday());
    benchmark::DoNotOptimize(simulator.navigationfile().size());
  }
}
BENCHMARK(BM_SimulateStationNavigation)->Unit(benchmark::kMillisecond);

} // namespace
