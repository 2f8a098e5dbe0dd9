#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/chunkreader.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/siteproducts.h"
#include "cli/stationfiles.h"
#include "cli/surveyfiles.h"
#include "core/display/palette.h"
#include "core/display/skyimages.h"
#include "core/interpolation/completeskyline.h"
#include "core/interpolation/skyprojection.h"
#include "core/nmea/nmealog.h"
#include "core/sky/numbertext.h"
#include "core/sky/skystate.h"
#include "core/survey/survey.h"
#include "products/png/picturefile.h"

namespace zenitrax::cli {
namespace {

struct ReplayOptions {
  std::size_t chunk = 4096;
  std::string loadresume;
  std::string survey;
  std::optional<std::string> lowestsnr;
  std::string saveresume;
  std::string log;
  bool summary = false;
  std::string coverage;
  std::string skyline;
  std::string interpolated;
  std::string projection;
  bool palette = false;
  std::string horizon;
  bool stats = false;
  std::string layers;             // folder
  std::optional<double> latitude; // [deg]
  std::vector<std::string> inputs;
  StationOptions station;
};

// The largest tick: a tick is one poll of the receiver, never a whole file.
constexpr long long kMaxChunk = 16LL << 20;

std::optional<ReplayOptions> parse(int argc, char **argv, int first, int &status) {
  status = kExitUsage;
  ReplayOptions options;
  const Option table[] = {
      wholenumber("--chunk", "a byte count", 1, kMaxChunk, options.chunk),
      filename("--load-resume", options.loadresume),
      filename("--survey", options.survey),
      {"--lowest-snr", "a whole number from 1 to 49",
       [&options](std::string_view value) {
         const auto entry = texttoint(value);
         if (!entry || *entry < 1 || *entry > 49) return false;
         options.lowestsnr = std::string(value);
         return true;
       }},
      filename("--save-resume", options.saveresume),
      filename("--log", options.log),
      flag("--summary", options.summary),
      filename("--coverage", options.coverage),
      filename("--skyline", options.skyline),
      filename("--interpolated", options.interpolated),
      filename("--projection", options.projection),
      flag("--palette", options.palette),
      horizonoption("--horizon", options.horizon),
      flag("--stats", options.stats),
      filename("--layers", options.layers),
      latitudeoption(options.latitude),
      navigationoption(options.station),
      positionoption(options.station),
      maskoption(options.station),
      filename("--observations", options.station.observations),
  };
  const auto addinput = [&options](std::string_view input) {
    options.inputs.emplace_back(input);
    return true;
  };
  if (const Reading read = readoptions("replay", table, argc, argv, first, addinput); !read.go) {
    status = read.status;
    return std::nullopt;
  }
  // A survey file alone gives its products without reading anything more.
  if (options.inputs.empty() && options.survey.empty()) {
    complain("replay needs at least one LOG (\"-\" for standard input) or --survey FILE");
    return std::nullopt;
  }
  if (const Result inputs = checksurveyinputs(options.survey, options.loadresume); !inputs.ok) {
    complain(inputs.message);
    return std::nullopt;
  }
  return options;
}

// Every picture option with its file, for the checks before the run.
std::vector<std::pair<std::string_view, const std::string *>> pictureoutputs(const ReplayOptions &options) {
  return {{"--coverage", &options.coverage},
          {"--skyline", &options.skyline},
          {"--interpolated", &options.interpolated},
          {"--projection", &options.projection}};
}

// PNG for a name ending in ".png", BMP otherwise.
Result savepicture(const BgrImage &image, const std::string &path) {
  if (path.empty()) return {};
  return writepicture(image, path);
}

// The interpolation command: completes the skyline and draws it both ways.
// Returns false when the fill cannot complete; the pictures are then not written.
bool interpolate(const SkyState &sky, const ReplayOptions &options, ExitStatus &status) {
  const auto skyline = completeskyline(sky);
  if (!skyline) return false;
  const Palette palette = buildpalette();
  const Palette *colours = options.palette ? &palette : nullptr;
  if (!options.interpolated.empty()) {
    BgrImage image(kAzimuthColumns, kElevationRows);
    drawinterpolated(image, *skyline, colours);
    status.take(savepicture(image, options.interpolated));
  }
  if (!options.projection.empty()) {
    const ProjectionMap map(kProjectionSize, kProjectionSize);
    BgrImage image(kProjectionSize, kProjectionSize);
    drawprojection(image, map, *skyline, colours);
    status.take(savepicture(image, options.projection));
  }
  return true;
}

void printsummary(const SkyState &sky, const StreamCounters &counters) {
  std::printf("sentences: %llu\n", static_cast<unsigned long long>(counters.sentences));
  std::printf("checksum_failures: %llu\n", static_cast<unsigned long long>(counters.checksum_failures));
  std::printf("gsv_sentences: %llu\n", static_cast<unsigned long long>(counters.gsv_sentences));
  std::printf("reports_accumulated: %llu\n", static_cast<unsigned long long>(counters.reports_accumulated));
  std::printf("lowestSNR: %d\n", sky.lowestSNR);
  std::printf("highestSNR: %d\n", sky.highestSNR);
  std::printf("maxcoverage: %d\n", sky.maxcoverage);
  std::printf("satsinview: %d\n", sky.satsinview);
  std::printf("latitude: %s\n", latin1toutf8(sky.latitudetext).c_str());
  std::printf("longitude: %s\n", latin1toutf8(sky.longitudetext).c_str());
}

} // namespace

int replaycommand(int argc, char **argv, int first) {
  int ended = kExitOk;
  const auto options = parse(argc, argv, first, ended);
  if (!options) return ended;

  // Everything that can stop the run does so before the first sentence, and
  // before any output is touched.
  ExitStatus status;
  ChunkReader reader;
  if (!status.take(reader.open(options->inputs))) return status.code();
  InputFiles inputs;
  for (std::size_t i = 0; i < reader.fds().size(); ++i)
    inputs.add("LOG \"" + reader.paths()[i] + "\"", reader.fds()[i]);
  // The survey file is read and written back: no other output may take it.
  if (!status.take(checkoutput(inputs, "--survey", options->survey, OutputKind::replaced))) return status.code();
  inputs.add("--survey \"" + options->survey + "\"", options->survey);
  // The survey may be saved back where it was loaded from: the load is
  // complete before the save, which replaces the file only once written.
  if (!status.take(checkoutput(inputs, "--save-resume", options->saveresume, OutputKind::replaced)))
    return status.code();
  inputs.add("--load-resume \"" + options->loadresume + "\"", options->loadresume);
  if (!status.take(checkoutput(inputs, "--log", options->log, OutputKind::written))) return status.code();
  for (const auto &[option, path] : pictureoutputs(*options))
    if (!status.take(checkoutput(inputs, option, *path, OutputKind::replaced))) return status.code();
  if (!status.take(checkhorizonoutput(inputs, "--horizon", options->horizon))) return status.code();

  // The site products and the survey file read the signal-aware survey, fed
  // from the same reading of each sentence as the grids, on a thread of its
  // own: a day's replay takes the grids and the signal layers on two cores
  // side by side. A plain replay does without it.
  const bool siteproducts = options->stats || !options->horizon.empty() || !options->layers.empty();
  const bool readsignals = siteproducts || !options->survey.empty();
  Survey survey(readsignals ? SignalIntake::threaded : SignalIntake::none);
  SkyState &sky = survey.sky();
  SurveyFile surveyfile;
  if (!status.take(loadsurvey(sky, options->loadresume, savesback(options->loadresume, options->saveresume))))
    return status.code();
  // Without LOGs the survey file is only read for its products.
  if (!status.told(opensurveyfile(surveyfile, options->survey, survey, options->inputs.empty()))) return status.code();
  if (!status.take(checkstationmask(survey, options->station, options->survey))) return status.code();
  if (options->lowestsnr) {
    [[maybe_unused]] const bool applied = applylowestsnrentry(sky, *options->lowestsnr);
    assert(applied && "the option table takes only what the entry field takes");
  }
  FileLogSink log;
  if (!status.take(createlog(log, options->log))) return status.code();
  if (log.isopen()) survey.setlog(&log);

  StationInputs station;
  if (!status.take(preparestation(options->inputs, options->station, station))) return status.code();
  readinputs(survey, reader, station, options->station, options->chunk, status);
  survey.finish();
  if (!settlestationinputs(survey, station, status)) return status.code();

  status.take(log.close());
  status.take(savesurvey(sky, options->saveresume));
  // Without LOGs nothing was added: the file stays as it was.
  if (!options->inputs.empty()) status.told(savesurveyfile(surveyfile, survey));
  if (!options->coverage.empty() || !options->skyline.empty()) {
    // The pictures as the redraw tick leaves them after the last sentence.
    auto images = std::make_unique<SkyImages>();
    repaintskyimages(sky, *images);
    status.take(savepicture(images->coverage, options->coverage));
    status.take(savepicture(images->skyline, options->skyline));
  }
  bool incomplete = false;
  if (!options->interpolated.empty() || !options->projection.empty()) {
    incomplete = !interpolate(sky, *options, status);
    if (incomplete)
      complain(
          "interpolation refused: no unobserved cell has two observed neighbours, so the holes "
          "cannot be filled; survey longer and try again (interpolated pictures not written)");
  }
  // The survey file keeps the epoch under way; the products read the survey
  // with it closed.
  if (readsignals) survey.settle();
  const SurveyView site = survey.view(readsignals);
  status.take(writehorizonfile(site, options->horizon));
  status.told(writelayerpictures(site, options->layers));
  if (options->summary) printsummary(sky, survey.counters());
  if (options->stats) printstats(site, sitelatitude(site, options->latitude));
  // A summary that cannot be written (a full disk, a closed pipe) fails the run.
  const int code = std::fflush(stdout) == 0 ? status.code() : kExitFailure;
  if (incomplete && code == kExitOk) return kExitIncomplete;
  return code;
}

} // namespace zenitrax::cli
