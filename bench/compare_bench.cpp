// compare of two day-long surveys of a site (the four-system dual-band
// receiver): the goal is under 100 ms for reading the two survey files, the
// two signal-aware evidences, the comparison, the table, the change map and
// the HTML report together.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/horizon/horizoncompare.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"
#include "core/sky/resumefile.h"
#include "products/png/pngfile.h"
#include "products/report/comparereport.h"
#include "products/surveyfile/surveyfile.h"

namespace {

// A survey file of a simulated day at that site, made once per run.
std::string dayfile(zenitrax::SimulatedSite site, std::uint64_t seed) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zenitrax-compare-bench-" + std::to_string(seed) + ".zsv")).string();
  std::filesystem::remove(path);
  auto sky = std::make_unique<zenitrax::SkyState>();
  auto signals = std::make_unique<zenitrax::SignalSurvey>();
  {
    zenitrax::SurveySink sink(*signals);
    zenitrax::SentenceStream stream(nullptr, sink);
    stream.tick(*sky, zenitrax::simulatelog({24.0, seed, site, zenitrax::SimulatedReceiver::dual}));
    stream.finish(*sky);
  }
  zenitrax::SurveyFile file;
  if (!file.open(path, *sky, *signals).ok || !file.save(*sky, *signals).ok) return {};
  return path;
}

void BM_CompareTwoDays(benchmark::State &state) {
  static const std::string before = dayfile(zenitrax::SimulatedSite::rooftop, 1);
  static const std::string after = dayfile(zenitrax::SimulatedSite::rooftop, 2);
  for (auto _ : state) {
    auto first = std::make_unique<zenitrax::SkyState>();
    auto second = std::make_unique<zenitrax::SkyState>();
    auto firstsignals = std::make_unique<zenitrax::SignalSurvey>();
    auto secondsignals = std::make_unique<zenitrax::SignalSurvey>();
    if (!zenitrax::loadsurveyfile(before, *first, *firstsignals).ok ||
        !zenitrax::loadsurveyfile(after, *second, *secondsignals).ok) {
      state.SkipWithError("the survey files cannot be read");
      break;
    }
    zenitrax::closeepoch(*firstsignals); // settled in place, as compare does
    zenitrax::closeepoch(*secondsignals);
    const zenitrax::SurveyEvidence was = zenitrax::signalevidence(*firstsignals);
    const zenitrax::SurveyEvidence is = zenitrax::signalevidence(*secondsignals);
    const zenitrax::SurveyComparison comparison = zenitrax::comparesurveys(was, is);
    const std::string csv = zenitrax::changescsv(comparison);
    const std::vector<std::uint8_t> map = zenitrax::encodepng(zenitrax::changemap(comparison));
    const std::string html = zenitrax::comparereporthtml(was.horizon, is.horizon, comparison, {"before", "after"});
    benchmark::DoNotOptimize(csv.data());
    benchmark::DoNotOptimize(map.data());
    benchmark::DoNotOptimize(html.data());
  }
}
BENCHMARK(BM_CompareTwoDays)->Unit(benchmark::kMillisecond);

} // namespace
