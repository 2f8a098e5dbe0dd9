#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chunkreader.h"
#include "display/bmpfile.h"
#include "display/palette.h"
#include "display/skyimages.h"
#include "interpolation/completeskyline.h"
#include "interpolation/skyprojection.h"
#include "commands.h"
#include "nmea/framing.h"
#include "nmea/nmealog.h"
#include "options.h"
#include "surveyfiles.h"
#include "sky/skystate.h"

namespace zenitrax::cli {
namespace {

struct ReplayOptions {
  std::size_t chunk = 4096;
  std::string loadresume;
  std::optional<std::string> lowestsnr;
  std::string saveresume;
  std::string log;
  bool summary = false;
  std::string coverage;
  std::string skyline;
  std::string interpolated;
  std::string projection;
  bool palette = false;
  std::vector<std::string> inputs;
};

// Options that take a file name.
const std::pair<std::string_view, std::string ReplayOptions::*> kFileOptions[] = {
    {"--load-resume", &ReplayOptions::loadresume}, {"--save-resume", &ReplayOptions::saveresume},
    {"--log", &ReplayOptions::log},                {"--coverage", &ReplayOptions::coverage},
    {"--skyline", &ReplayOptions::skyline},        {"--interpolated", &ReplayOptions::interpolated},
    {"--projection", &ReplayOptions::projection},
};

std::optional<ReplayOptions> parse(int argc, char **argv, int first) {
  ReplayOptions options;
  ArgumentList args(argc, argv, first);
  while (args.more()) {
    const std::string_view arg = args.take();
    auto needvalue = [&](std::string &target) {
      const auto value = args.value();
      if (!value) {
        complain(std::string(arg) + " needs a value");
        return false;
      }
      target = *value;
      return true;
    };
    if (arg == "--chunk") {
      std::string text;
      if (!needvalue(text)) return std::nullopt;
      const auto bytes = parsecount(text);
      if (!bytes || *bytes < 1 || *bytes > (1LL << 30)) {
        complain("--chunk takes a byte count from 1 to 1073741824");
        return std::nullopt;
      }
      options.chunk = static_cast<std::size_t>(*bytes);
    } else if (const auto path = std::find_if(std::begin(kFileOptions), std::end(kFileOptions),
                                              [&](const auto &option) { return option.first == arg; });
               path != std::end(kFileOptions)) {
      if (!needvalue(options.*(path->second))) return std::nullopt;
    } else if (arg == "--lowest-snr") {
      std::string text;
      if (!needvalue(text)) return std::nullopt;
      options.lowestsnr = text;
    } else if (arg == "--palette") {
      options.palette = true;
    } else if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "-" || !arg.starts_with("-")) {
      options.inputs.emplace_back(arg);
    } else {
      complain("unknown replay option " + std::string(arg));
      return std::nullopt;
    }
  }
  if (options.inputs.empty()) {
    complain("replay needs at least one LOG (\"-\" for standard input)");
    return std::nullopt;
  }
  return options;
}

bool writepicture(const BgrImage &image, const std::string &path) {
  if (path.empty()) return true;
  const FileResult written = writebmp(image, path);
  if (!written.ok) complain(written.message);
  return written.ok;
}

// The interpolation command: completes the skyline and draws it both ways.
// Returns false when the fill cannot complete; the pictures are then not written.
bool interpolate(const SkyState &sky, const ReplayOptions &options, int &status) {
  const auto skyline = completeskyline(sky);
  if (!skyline) return false;
  const Palette palette = buildpalette();
  const Palette *colours = options.palette ? &palette : nullptr;
  if (!options.interpolated.empty()) {
    BgrImage image(kAzimuthColumns, kElevationRows);
    drawinterpolated(image, *skyline, colours);
    if (!writepicture(image, options.interpolated)) status = kExitFailure;
  }
  if (!options.projection.empty()) {
    const ProjectionMap map(kProjectionSize, kProjectionSize);
    BgrImage image(kProjectionSize, kProjectionSize);
    drawprojection(image, map, *skyline, colours);
    if (!writepicture(image, options.projection)) status = kExitFailure;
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
  const auto options = parse(argc, argv, first);
  if (!options) return kExitUsage;

  // Everything that can stop the run does so before the first sentence.
  ChunkReader reader;
  if (const std::string error = reader.open(options->inputs); !error.empty()) {
    complain(error);
    return kExitFailure;
  }
  if (!options->log.empty() && reader.isinput(options->log)) {
    complain("the log \"" + options->log + "\" is also an input: it would be overwritten before it is read");
    return kExitFailure;
  }
  auto sky = std::make_unique<SkyState>();
  FileLogSink log;
  if (!opensurveyfiles(*sky, options->loadresume, log, options->log)) return kExitFailure;
  if (options->lowestsnr && !applylowestsnrentry(*sky, *options->lowestsnr))
    complain("--lowest-snr \"" + *options->lowestsnr + "\" is not a whole number from 1 to 49; ignored");

  int status = kExitOk;
  SentenceStream stream(log.isopen() ? &log : nullptr);
  std::string chunk;
  while (reader.next(chunk, options->chunk)) stream.tick(*sky, chunk);
  if (!chunk.empty()) stream.tick(*sky, chunk); // what arrived before a read error
  if (!reader.error().empty()) {
    complain(reader.error() + "; the survey keeps what was read before");
    status = kExitFailure;
  }
  stream.finish(*sky);

  if (const std::string error = log.close(); !error.empty()) {
    complain(error);
    status = kExitFailure;
  }
  if (!savesurvey(*sky, options->saveresume)) status = kExitFailure;
  if (!options->coverage.empty() || !options->skyline.empty()) {
    // The pictures as the redraw tick leaves them after the last sentence.
    auto images = std::make_unique<SkyImages>();
    repaintskyimages(*sky, *images);
    if (!writepicture(images->coverage, options->coverage)) status = kExitFailure;
    if (!writepicture(images->skyline, options->skyline)) status = kExitFailure;
  }
  bool incomplete = false;
  if (!options->interpolated.empty() || !options->projection.empty()) {
    incomplete = !interpolate(*sky, *options, status);
    if (incomplete)
      complain("interpolation refused: no unobserved cell has two observed neighbours, so the holes "
               "cannot be filled; survey longer and try again (interpolated pictures not written)");
  }
  if (options->summary) printsummary(*sky, stream.counters());
  if (std::fflush(stdout) != 0) status = kExitFailure;
  if (incomplete && status == kExitOk) return kExitIncomplete;
  return status;
}

} // namespace zenitrax::cli
