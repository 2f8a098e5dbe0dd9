// Horizon, completeness and the site report from a resume file of a
// simulated day: the goal is under 100 ms for all three together.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/completeness/completeness.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonfiles.h"
#include "core/horizon/sitehorizon.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"
#include "core/siteview/siteanswers.h"
#include "core/siteview/sitecontent.h"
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

namespace {

// What the site view computes at each once-a-second refresh, from a day of
// the four-system dual-band receiver at a site with trees: the settled
// survey, the signal-aware horizon, the obstruction classes, the plot's
// horizon, the answers and the map of the combined layer.
void BM_SiteViewRefresh(benchmark::State &state) {
  static const auto day = [] {
    struct Day {
      std::unique_ptr<zenitrax::SkyState> sky = std::make_unique<zenitrax::SkyState>();
      std::unique_ptr<zenitrax::SignalSurvey> signals = std::make_unique<zenitrax::SignalSurvey>();
    } made;
    zenitrax::SurveySink sink(*made.signals);
    zenitrax::SentenceStream stream(nullptr, sink);
    stream.tick(*made.sky,
                zenitrax::simulatelog({24.0, 1, zenitrax::SimulatedSite::garden, zenitrax::SimulatedReceiver::dual}));
    stream.finish(*made.sky);
    return made;
  }();
  zenitrax::AnswerForecasts forecasts;
  const auto settled = std::make_unique<zenitrax::SignalSurvey>();
  for (auto _ : state) {
    *settled = *day.signals; // into the same survey each time, as the site view does
    zenitrax::closeepoch(*settled);
    const zenitrax::SiteHorizon horizon = zenitrax::sitehorizon(*day.sky, settled.get());
    const auto classes = std::make_unique<zenitrax::ObstructionGrid>(zenitrax::obstructionclasses(horizon));
    const zenitrax::HorizonMarks marks = zenitrax::horizonmarks(horizon);
    const std::vector<zenitrax::AnswerRow> rows = zenitrax::siteanswers(*day.sky, *settled, horizon, forecasts);
    const auto map = std::make_unique<zenitrax::LayerMap>(
        zenitrax::drawlayermap(*day.signals, zenitrax::LayerKey{}, zenitrax::MapMeasure::obstruction, classes.get()));
    benchmark::DoNotOptimize(marks.data());
    benchmark::DoNotOptimize(rows.data());
    benchmark::DoNotOptimize(map.get());
  }
}
BENCHMARK(BM_SiteViewRefresh)->Unit(benchmark::kMillisecond);

} // namespace
