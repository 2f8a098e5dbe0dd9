// The site products over hostile surveys: grids and signal layers with any
// counts and sums, clocks, fixes and speeds with any finite values (what a
// damaged or crafted survey file can hold). The horizon, its summary and
// files, the completeness, the verdict, the --stats texts and the report's
// text must come out with no crash, no undefined behaviour, no non-finite
// number and no horizon outside 0..90 degrees.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/completeness/completionforecast.h"
#include "core/completeness/signalcompleteness.h"
#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizongeojson.h"
#include "core/horizon/horizonlandscape.h"
#include "core/horizon/horizonlists.h"
#include "core/horizon/horizonsummary.h"
#include "core/signals/signaltable.h"
#include "core/signals/surveyassessment.h"
#include "core/signals/surveyclock.h"
#include "products/report/horizonchart.h"
#include "products/report/sitereport.h"

namespace {

using namespace zenitrax;

// Any finite double, from any bit pattern or (for the fuzzer's ease) within
// a plausible range. A survey file refuses non-finite numbers.
double anyfinite(FuzzedDataProvider &in, double low, double high) {
  if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange(low, high);
  const auto bits = in.ConsumeIntegral<std::uint64_t>();
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return std::isfinite(value) ? value : 0.0;
}

constexpr GnssSystem kSystems[] = {GnssSystem::gps,  GnssSystem::glonass, GnssSystem::galileo, GnssSystem::beidou,
                                   GnssSystem::qzss, GnssSystem::navic,   GnssSystem::sbas,    GnssSystem::other};

LayerKey anykey(FuzzedDataProvider &in) {
  LayerKey key;
  key.system = kSystems[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSystems) - 1)];
  if (key.system == GnssSystem::other) key.talker = {'X', static_cast<char>(in.ConsumeIntegral<std::uint8_t>() | 1)};
  key.signal = in.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  return key;
}

void layertotals(FuzzedDataProvider &in, SignalLayer &layer) {
  layer.reports = in.ConsumeIntegral<std::uint64_t>();
  layer.trackedreports = in.ConsumeIntegral<std::uint64_t>();
  layer.cn0total = in.ConsumeIntegral<std::uint64_t>();
  for (std::uint64_t &word : layer.satellites)
    if (in.ConsumeBool()) word = in.ConsumeIntegral<std::uint64_t>();
}

// One of the survey's grids to write into.
struct Target {
  SkyGrid<std::int32_t> *sky = nullptr;
  LayerGrid<std::uint32_t> *counts = nullptr;
  LayerGrid<std::uint64_t> *sums = nullptr;
};

Target anytarget(FuzzedDataProvider &in, SkyState &sky, SignalSurvey &signals) {
  std::vector<SignalLayer *> layers = {&signals.combined};
  for (SignalLayer &layer : signals.layers) layers.push_back(&layer);
  for (DaySlice &day : signals.days) layers.push_back(&day.combined);
  const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, 1 + 3 * layers.size());
  if (pick == 0) return {&sky.coveragearray, nullptr, nullptr};
  if (pick == 1) return {&sky.SNRarray, nullptr, nullptr};
  SignalLayer &layer = *layers[(pick - 2) / 3];
  switch ((pick - 2) % 3) {
  case 0: return {nullptr, &layer.inview, nullptr};
  case 1: return {nullptr, &layer.tracked, nullptr};
  default: return {nullptr, nullptr, &layer.cn0sum};
  }
}

// A cell, or a whole row of 360 from a start value in steps: dense grids
// from a few bytes.
void writecells(FuzzedDataProvider &in, const Target &target) {
  const bool row = in.ConsumeBool();
  const int elevation = in.ConsumeIntegralInRange(0, kElevationRows - 1);
  const int azimuth = row ? 0 : in.ConsumeIntegralInRange(0, kAzimuthColumns - 1);
  const int count = row ? kAzimuthColumns : 1;
  const auto start = in.ConsumeIntegral<std::int64_t>();
  const auto step = row ? in.ConsumeIntegral<std::int16_t>() : 0;
  for (int a = azimuth; a < azimuth + count; ++a) {
    const auto value = static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(std::int64_t{step} * a);
    const auto cell = static_cast<std::size_t>(cellindex(elevation, a));
    if (target.sky != nullptr) (*target.sky)[cell] = static_cast<std::int32_t>(value);
    if (target.counts != nullptr) target.counts->cell(cell) = static_cast<std::uint32_t>(value);
    if (target.sums != nullptr) target.sums->cell(cell) = value;
  }
}

// The survey's own position texts are shown as they stood; a "nan" spelt in
// them is no number of ours, so the check of printed numbers must not see one.
std::string withoutnonfinitewords(std::string text) {
  for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
    std::string word = text.substr(at, 3);
    for (char &c : word) c = static_cast<char>(c | 0x20);
    if (word == "nan" || word == "inf") text[at] = '#';
  }
  return text;
}

void buildsurvey(FuzzedDataProvider &in, SkyState &sky, SignalSurvey &signals) {
  sky.lowestSNR = in.ConsumeIntegral<std::int32_t>();
  sky.highestSNR = in.ConsumeIntegral<std::int32_t>();
  if (in.ConsumeBool()) {
    sky.latitudetext = withoutnonfinitewords(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 16)));
    sky.longitudetext = withoutnonfinitewords(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 16)));
  }
  const int layers = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < layers; ++i) layertotals(in, layerfor(signals, anykey(in)));
  layertotals(in, signals.combined);
  const int days = in.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < days; ++i) {
    DaySlice day;
    day.day = in.ConsumeIntegral<std::int32_t>();
    day.epochs = in.ConsumeIntegral<std::uint64_t>();
    if (std::none_of(signals.days.begin(), signals.days.end(), [&day](const DaySlice &d) { return d.day == day.day; }))
      signals.days.push_back(std::move(day));
  }
  std::sort(signals.days.begin(), signals.days.end(),
            [](const DaySlice &a, const DaySlice &b) { return a.day < b.day; });

  SurveyClock &clock = signals.clock;
  clock.started = in.ConsumeBool();
  clock.dated = in.ConsumeBool();
  clock.first = anyfinite(in, 0.0, 4e9);
  clock.last = anyfinite(in, 0.0, 4e9);
  clock.current = clock.last;
  clock.covered = anyfinite(in, 0.0, 1e6);
  signals.gsvsentences = in.ConsumeIntegral<std::uint64_t>();
  signals.epochs = in.ConsumeIntegral<std::uint64_t>();
  signals.lowestelevation = in.ConsumeIntegral<std::int32_t>();
  signals.lowesttrackedelevation = in.ConsumeIntegral<std::int32_t>();

  PositionFixes &position = signals.position;
  const int bins = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < bins; ++i) {
    PositionBin bin;
    bin.fixes = in.ConsumeIntegralInRange<std::uint32_t>(0, kFixesPerBin + 1);
    bin.latitudesum = anyfinite(in, -90.0 * bin.fixes, 90.0 * bin.fixes);
    bin.longitudesum = anyfinite(in, -180.0 * bin.fixes, 180.0 * bin.fixes);
    position.bins.push_back(bin);
  }
  position.fixes = in.ConsumeIntegral<std::uint64_t>();
  position.movingrun = in.ConsumeIntegral<std::uint32_t>();
  position.longestmovingrun = in.ConsumeIntegral<std::uint32_t>();
  position.fastest = anyfinite(in, 0.0, 100.0);

  while (in.remaining_bytes() > 0) writecells(in, anytarget(in, sky, signals));
}

bool isfinitevalue(double value) { return std::isfinite(value); }
bool within(double value, double low, double high) { return isfinitevalue(value) && value >= low && value <= high; }

// A number printed from a non-finite value: "nan", "-nan", "inf", "-inf".
bool hasnonfinite(std::string_view text) {
  for (const std::string_view word : {"nan", "inf", "NAN", "INF"})
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      const auto letter = [&text](std::size_t i) {
        return i < text.size() && ((text[i] | 0x20) >= 'a' && (text[i] | 0x20) <= 'z');
      };
      if ((at == 0 || !letter(at - 1)) && !letter(at + word.size())) return true;
    }
  return false;
}

// Says which check failed before the fuzzer keeps the input.
#define expect(holds)                                                                                                  \
  if (!(holds)) {                                                                                                      \
    std::fprintf(stderr, "failed at line %d: %s\n", __LINE__, #holds);                                                 \
    std::abort();                                                                                                      \
  }

void expecttext(std::string_view text) { expect(!hasnonfinite(text)); }

void checkhorizon(const SiteHorizon &horizon) {
  for (const HorizonPoint &point : horizon.points) {
    if (point.status != HorizonStatus::unknown) expect(within(point.elevation, 0.0, 90.0));
    if (point.partialto) expect(point.status != HorizonStatus::unknown && within(*point.partialto, 0.0, 90.0));
  }
  for (const double value : horizon.opensky) expect(isfinitevalue(value));
  for (const double altitude : horizonaltitudes(horizon)) expect(within(altitude, 0.0, 90.0));
}

void checksummary(const HorizonSummary &summary) {
  expect(summary.estimated + summary.upperbound + summary.unknown + summary.belowmask == kAzimuthColumns);
  if (summary.openskyshare) expect(within(*summary.openskyshare, 0.0, 1.0));
  for (const auto *runs : {&summary.obstructions, &summary.partial})
    for (const Obstruction &run : *runs) expect(within(run.highest, 0.0, 90.0));
  if (summary.worst) expect(within(summary.worst->highest, 0.0, 90.0));
  for (const CompassSector &sector : summary.compass)
    if (sector.estimated > 0)
      expect(within(sector.lowest, 0.0, 90.0) && within(sector.median, 0.0, 90.0) && within(sector.highest, 0.0, 90.0));
}

void checkcompleteness(const SurveyCompleteness &completeness) {
  expect(within(completeness.total, 0.0, 1.0) && completeness.observedcells <= completeness.reachablecells);
  for (const SystemCompleteness &system : completeness.systems) expect(within(system.share, 0.0, 1.0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Reused from run to run, so that each input costs its work, not page faults.
  static const auto freshsky = std::make_unique<SkyState>();
  static const auto freshsignals = std::make_unique<SignalSurvey>();
  static const auto sky = std::make_unique<SkyState>();
  static const auto signals = std::make_unique<SignalSurvey>();
  FuzzedDataProvider in(data, size);
  const double latitude = in.ConsumeFloatingPointInRange(-90.0, 90.0);
  buildsurvey(in, *sky, *signals);

  // The report's text: the horizon, its summary and the verdict, the tables.
  SiteReportInputs inputs;
  inputs.signals = signals.get();
  const SiteReportText report = sitereporttext(*sky, inputs);
  checkhorizon(report.horizon);
  for (const std::string *text : {&report.verdict, &report.surveytable, &report.signaltable, &report.sectortable})
    expecttext(*text);
  checksummary(summarisehorizon(report.horizon));
  expecttext(horizonchartsvg(report.horizon, "", 480));

  // The horizon files, with the site's position when the survey has one.
  const SurveyAssessment assessment = assesssurvey(*signals);
  expect(within(assessment.duration, 0.0, HUGE_VAL) || !assessment.timed);
  HorizonSite site;
  if (assessment.position) {
    const SitePosition &position = *assessment.position;
    expect(within(position.latitude, -90.0, 90.0) && within(position.longitude, -180.0, 180.0) &&
           isfinitevalue(position.spread) && isfinitevalue(position.farthest));
    site = {position.latitude, position.longitude};
  }
  for (const std::string &text : {assessmenttext(assessment), horizoncsv(report.horizon), horizonlist(report.horizon),
                                  apcchorizon(report.horizon), rtklibmask(report.horizon), hptshorizon(report.horizon),
                                  landscapelist(report.horizon), landscapeini(site)})
    expecttext(text);
  if (site.positionknown()) expecttext(horizongeojson(report.horizon, site));

  // The lines of --stats.
  const std::vector<SystemSummary> systems = systemsummaries(*signals);
  for (const SystemSummary &system : systems)
    for (const BandSummary &band : system.bands)
      expect(within(band.trackedshare, 0.0, 1.0) && isfinitevalue(band.meancn0));
  expecttext(satellitestext(systems) + signalstext(systems) + durationtext(signals->clock.covered) +
             timetext(signals->clock.first, signals->clock.dated) +
             timetext(signals->clock.last, signals->clock.dated));
  // The report took the survey's own latitude, if any; --latitude may give any.
  checkcompleteness(signalcompleteness(*signals, latitude));
  // Emptied at the end, not at the start of the next run: libFuzzer runs an
  // input a second time, and then looks for leaks, whenever a run ends
  // having made more blocks than it freed.
  *sky = *freshsky;
  *signals = *freshsignals;
  return 0;
}
