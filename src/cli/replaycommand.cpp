#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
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
#include "core/orbits/navigation.h"
#include "core/orbits/orbitsatellites.h"
#include "core/sky/numbertext.h"
#include "core/sky/skystate.h"
#include "core/station/stationfiles.h"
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
  // Station files.
  std::vector<std::string> navigation;
  std::optional<Geodetic> position;
  // [deg]; not a number when not given: 10, or the mask of the survey
  // file's station figures.
  double mask = std::numeric_limits<double>::quiet_NaN();
  std::string observations;
};

// "LAT,LON,HEIGHT": degrees north and east, metres above the ellipsoid.
std::optional<Geodetic> readposition(std::string_view value) {
  Geodetic position;
  double *fields[] = {&position.latitude, &position.longitude, &position.height};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t comma = i < 2 ? value.find(',') : value.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const auto number = parsereal(value.substr(0, comma));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    value.remove_prefix(std::min(value.size(), comma + 1));
  }
  if (std::fabs(position.latitude) > 90.0 || std::fabs(position.longitude) > 180.0 ||
      std::fabs(position.height) > 100000.0)
    return std::nullopt;
  return position;
}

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
      {"--nav", "a navigation file",
       [&options](std::string_view value) {
         if (value.empty()) return false;
         options.navigation.emplace_back(value);
         return true;
       }},
      {"--position", "LAT,LON,HEIGHT (degrees north, degrees east, metres)",
       [&options](std::string_view value) {
         options.position = readposition(value);
         return options.position.has_value();
       }},
      realnumber("--mask", "an elevation in degrees", 0.0, 90.0, options.mask),
      filename("--observations", options.observations),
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

// Station files among the inputs, and the orbits that place their
// observations in the sky.
struct StationInputs {
  bool any = false;                    // an observation file is among the inputs
  std::vector<std::string> streams;    // the inputs read, each a stream of its own
  std::vector<std::string> navigation; // given or found beside the observations
  std::unique_ptr<Navigation> orbits;
  ObservationCsv observations;
};

// Everything that can stop a station replay does so here, before a byte is
// read or written: no navigation, an unreadable one, no orbit in it.
Result preparestation(const ReplayOptions &options, StationInputs &station) {
  std::vector<std::string> observationfiles;
  std::vector<std::string> navigation = options.navigation;
  for (const std::string &input : options.inputs) {
    switch (stationfilekind(input)) {
    case StationFileKind::observations:
      observationfiles.push_back(input);
      station.streams.push_back(input);
      break;
    case StationFileKind::navigation: // navigation among the inputs is taken as if given with --nav
      navigation.push_back(input);
      break;
    case StationFileKind::other: station.streams.push_back(input); break;
    }
  }
  station.any = !observationfiles.empty();
  if (!station.any) {
    if (!options.observations.empty())
      return Result::failure("--observations needs station observation files among the inputs");
    if (!navigation.empty()) return Result::failure("navigation files need station observation files among the inputs");
    return {};
  }
  if (navigation.empty()) {
    for (const std::string &observation : observationfiles)
      for (std::string &found : navigationbeside(observation))
        if (std::find(navigation.begin(), navigation.end(), found) == navigation.end())
          navigation.push_back(std::move(found));
    if (navigation.empty())
      return Result::failure("no navigation file for \"" + observationfiles.front() +
                             "\" beside it: give the broadcast orbits of its day with --nav FILE");
    std::string taken;
    for (const std::string &file : navigation) taken += (taken.empty() ? "" : ", ") + ("\"" + file + "\"");
    complain("navigation found beside the observations: " + taken);
  }
  station.navigation = navigation;
  station.orbits = std::make_unique<Navigation>();
  if (const Result loaded = loadnavigation(navigation, *station.orbits); !loaded.ok) return loaded;
  if (orbitsatellites(*station.orbits).empty())
    return Result::failure(
        "no usable orbit in the navigation given: give the broadcast orbits of the "
        "observations' day with --nav FILE");
  if (!options.observations.empty())
    if (const Result opened = station.observations.open(options.observations); !opened.ok) return opened;
  return {};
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
  // The station figures of a survey are taken above one mask: figures of
  // another cannot be added to them, nor printed as if of it.
  const double mask = std::isnan(options->mask) ? survey.station().settings.mask : options->mask;
  if (survey.station().header && mask != survey.station().settings.mask) {
    char kept[32];
    std::snprintf(kept, sizeof kept, "%g", survey.station().settings.mask);
    return status.fail("the station figures of \"" + options->survey + "\" are taken above a mask of " + kept +
                       " deg: give --mask " + kept + " or none (nothing done)");
  }
  if (options->lowestsnr) {
    [[maybe_unused]] const bool applied = applylowestsnrentry(sky, *options->lowestsnr);
    assert(applied && "the option table takes only what the entry field takes");
  }
  FileLogSink log;
  if (!status.take(createlog(log, options->log))) return status.code();
  if (log.isopen()) survey.setlog(&log);

  StationInputs station;
  if (!status.take(preparestation(*options, station))) return status.code();
  std::string_view tick;
  if (!station.any) {
    while (reader.next(tick, options->chunk)) survey.take(tick); // up to a read error, if any
    if (!reader.error().empty()) status.fail(reader.error() + "; the survey keeps what was read before");
  } else {
    StationSettings settings;
    settings.navigation = station.orbits.get();
    if (options->position) settings.position = eceffromgeodetic(*options->position);
    settings.observations = options->observations.empty() ? nullptr : &station.observations;
    settings.mask = mask;
    survey.setstation(settings);
    // Each file is a stream of its own: a station file's header opens it.
    for (const std::string &input : station.streams) {
      ChunkReader one;
      if (!status.take(one.open({input}))) break;
      while (one.next(tick, options->chunk)) survey.take(tick);
      if (!one.error().empty()) status.fail(one.error() + "; the survey keeps what was read before");
      survey.endofstream();
      if (!survey.station().problem.empty()) {
        complain("\"" + input + "\": " + survey.station().problem + "; the survey keeps what was read before it");
        break;
      }
    }
  }
  survey.finish();
  if (station.any) {
    const StationIntake &intake = survey.station();
    if (intake.counts.epochs == 0) {
      // Nothing useful was made: nothing is written.
      if (intake.counts.headers > 0 && !intake.station)
        return status.fail(
            "the observation file's header gives no position (APPROX POSITION XYZ): give it with "
            "--position LAT,LON,HEIGHT");
      return status.fail("no observation epoch could be read; nothing written");
    }
    std::uint64_t placed = 0;
    for (const std::uint64_t count : intake.counts.observed) placed += count;
    if (placed == 0)
      return status.fail(
          "no observation could be placed in the sky: the navigation holds no orbit of the "
          "observations' satellites and day; give the broadcast orbits of that day with --nav FILE "
          "(nothing written)");
    if (!intake.problem.empty()) status.told(false);
    status.take(station.observations.close(true));
  }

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
