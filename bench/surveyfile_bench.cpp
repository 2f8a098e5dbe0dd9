// The survey file on a simulated four-system, dual-band day: an autosave of
// the last ten minutes into the day's file (goal under 100 ms) and reading
// the whole file back (goal under 50 ms with the products made from it).
//
// The signal-aware layers are filled here by a plain reading of each GSV
// block (one report per block into its system's and signal's layer, the
// combined layer and the day's), enough to touch the rows a real day
// touches.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/nmea/framing.h"
#include "core/signals/gnsssignals.h"
#include "core/simulation/receiversim.h"
#include "products/surveyfile/surveyfile.h"

namespace {

using namespace zenitrax;
namespace fs = std::filesystem;

// The system a simulator talker names; the GPS layer for any other.
GnssSystem systemof(std::string_view talker) {
  const GnssSystem system = talkernumbering(talker).system;
  return system == GnssSystem::other ? GnssSystem::gps : system;
}

void addreport(SignalLayer &layer, int cell, int snr, int satellite) {
  layer.inview.cell(static_cast<std::size_t>(cell)) += 1;
  layer.reports += 1;
  if (snr > 0) {
    layer.tracked.cell(static_cast<std::size_t>(cell)) += 1;
    layer.cn0sum.cell(static_cast<std::size_t>(cell)) += static_cast<std::uint64_t>(snr);
    layer.trackedreports += 1;
    layer.cn0total += static_cast<std::uint64_t>(snr);
  }
  addsatellite(layer.satellites, satellite);
}

// Feeds every GSV block of the stream into the layers; epochs counted by GGA.
void feed(SignalSurvey &survey, std::string_view stream, long long &seconds) {
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::size_t end = std::min(stream.find('\n', at), stream.size());
    const std::string_view line = stream.substr(at, end - at);
    at = end + 1;
    if (line.size() > 6 && line.substr(3, 3) == "GGA") {
      ++seconds;
      ++survey.epochs;
      if (survey.days.empty() || survey.days.back().day != 20468 + static_cast<std::int32_t>(seconds / 86400))
        survey.days.push_back({20468 + static_cast<std::int32_t>(seconds / 86400), {}, 0});
      ++survey.days.back().epochs;
    }
    if (line.size() < 10 || line.substr(3, 3) != "GSV") continue;
    const std::size_t star = line.rfind('*');
    if (star == std::string_view::npos) continue; // a damaged sentence
    std::vector<std::string_view> fields;
    for (std::size_t from = 1, comma; from <= star; from = comma + 1) {
      comma = std::min(line.find(',', from), star);
      fields.push_back(line.substr(from, comma - from));
    }
    if (fields.size() % 4 != 1) continue;
    const int signal = std::atoi(std::string(fields.back()).c_str());
    SignalLayer &layer = layerfor(survey, {systemof(line.substr(1, 2)), {}, static_cast<std::uint8_t>(signal)});
    ++survey.gsvsentences;
    for (std::size_t b = 4; b + 4 <= fields.size(); b += 4) {
      const int number = std::atoi(std::string(fields[b]).c_str());
      const int elevation = std::atoi(std::string(fields[b + 1]).c_str());
      const int azimuth = std::atoi(std::string(fields[b + 2]).c_str());
      const int snr = fields[b + 3].empty() ? 0 : std::atoi(std::string(fields[b + 3]).c_str());
      if (elevation < 0 || elevation > 90 || azimuth < 0 || azimuth > 359) continue;
      const int cell = cellindex(elevation, azimuth);
      addreport(layer, cell, snr, number);
      addreport(survey.combined, cell, snr, number);
      addreport(survey.days.back().combined, cell, snr, number);
    }
  }
}

struct Day {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
  SentenceStream stream;
  long long seconds = 0;
  void add(const std::string &text) {
    stream.tick(*sky, text);
    feed(*signals, text, seconds);
  }
};

// The day's survey file without its last ten minutes, and those minutes.
struct Fixture {
  fs::path folder = fs::temp_directory_path() / ("zenitrax-surveyfile-bench-" + std::to_string(::getpid()));
  std::string base = (folder / "day.zsv").string();
  std::string tenminutes;
  Fixture() {
    fs::create_directories(folder);
    ReceiverSimulator simulator({24.0, 1, SimulatedSite::garden, SimulatedReceiver::dual});
    Day day;
    std::string text;
    for (long long second = 0; !simulator.done(); ++second) {
      simulator.nextsecond(second < 86400 - 600 ? text : tenminutes);
      if (text.size() > (8 << 20)) {
        day.add(text);
        text.clear();
      }
    }
    day.add(text);
    SurveyFile file;
    Day empty;
    if (!file.open(base, *empty.sky, *empty.signals).ok || !file.save(*day.sky, *day.signals).ok) std::abort();
  }
  ~Fixture() { fs::remove_all(folder); }
};

Fixture &fixture() {
  static Fixture day;
  return day;
}

void BM_AutosaveTenMinutesIntoADaysSurveyFile(benchmark::State &state) {
  Fixture &day = fixture();
  const std::string path = (day.folder / "autosave.zsv").string();
  std::uint64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(day.base, path, fs::copy_options::overwrite_existing);
    Day survey;
    SurveyFile file;
    if (!file.open(path, *survey.sky, *survey.signals).ok) std::abort();
    survey.seconds = 86400 - 600;
    survey.add(day.tenminutes);
    state.ResumeTiming();
    if (!file.save(*survey.sky, *survey.signals).ok) std::abort();
    rows = file.rowswritten();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(day.base)) / 1e6;
}
BENCHMARK(BM_AutosaveTenMinutesIntoADaysSurveyFile)->Unit(benchmark::kMillisecond);

void BM_ReadADaysSurveyFile(benchmark::State &state) {
  Fixture &day = fixture();
  for (auto _ : state) {
    auto sky = std::make_unique<SkyState>();
    auto signals = std::make_unique<SignalSurvey>();
    if (!loadsurveyfile(day.base, *sky, *signals).ok) std::abort();
    benchmark::DoNotOptimize(signals->layers.data());
  }
}
BENCHMARK(BM_ReadADaysSurveyFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
