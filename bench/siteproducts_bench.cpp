// Horizon, completeness and the site report from a resume file of a
// simulated day: the goal is under 100 ms for all three together.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/completeness/completeness.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonfiles.h"
#include "core/nmea/framing.h"
#include "core/simulation/receiversim.h"
#include "core/sky/resumefile.h"
#include "products/report/sitereport.h"

namespace {

const std::vector<std::uint8_t> &dayresumefile() {
  static const std::vector<std::uint8_t> image = [] {
    auto sky = std::make_unique<zenitrax::SkyState>();
    zenitrax::SentenceStream stream;
    stream.tick(*sky, zenitrax::simulatelog({24.0, 1}));
    stream.finish(*sky);
    return zenitrax::buildresumeimage(*sky);
  }();
  return image;
}

void BM_SiteProductsFromResumeFile(benchmark::State &state) {
  const std::vector<std::uint8_t> &image = dayresumefile();
  zenitrax::ConstellationSet gps{};
  zenitrax::insert(gps, zenitrax::Constellation::gps);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto sky = std::make_unique<zenitrax::SkyState>();
    zenitrax::applyresumeimage(*sky, image);
    const std::string csv = zenitrax::horizoncsv(zenitrax::estimatehorizon(*sky));
    const zenitrax::SurveyCompleteness completeness = zenitrax::surveycompleteness(*sky, 48.1173, gps);
    zenitrax::SiteReportInputs inputs;
    inputs.latitude = 48.1173;
    const std::string html = zenitrax::sitereporthtml(*sky, inputs);
    bytes = html.size();
    benchmark::DoNotOptimize(csv.data());
    benchmark::DoNotOptimize(completeness.total);
  }
  state.counters["report_kB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_SiteProductsFromResumeFile)->Unit(benchmark::kMillisecond);

void BM_HorizonEstimate(benchmark::State &state) {
  auto sky = std::make_unique<zenitrax::SkyState>();
  zenitrax::applyresumeimage(*sky, dayresumefile());
  for (auto _ : state) benchmark::DoNotOptimize(zenitrax::estimatehorizon(*sky).points[0].elevation);
}
BENCHMARK(BM_HorizonEstimate)->Unit(benchmark::kMillisecond);

} // namespace
