/*
 * Turns a survey into what the commands print or write: horizon files, statistics lines, layer
 * pictures and the completeness part of a status line. The option builders store parsed values in
 * the caller's variables, and the output checks use the same path and format to find which files a
 * horizon would replace. Statistics and pictures both start from the horizon estimated out of the
 * sky grids and the settled signals; the signals may be missing, so that case has its own branch.
 * Failures come back as a Result, or as false once the message has been told.
 */
#include "cli/siteproducts.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/options.h"
#include "core/completeness/completeness.h"
#include "core/completeness/signalcompleteness.h"
#include "core/completeness/siteposition.h"
#include "core/display/layerimages.h"
#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizonformats.h"
#include "core/horizon/horizonsummary.h"
#include "core/horizon/sitehorizon.h"
#include "core/signals/signaltable.h"
#include "core/signals/surveyassessment.h"
#include "core/signals/surveyclock.h"
#include "core/survey/stationnotes.h"
#include "products/png/pngfile.h"

namespace zenitrax::cli {
namespace {

// The total comes first, then the share of each constellation in brackets. When GPS is only
// assumed, the word "assumed" follows the last share inside the closing bracket.
std::string completenesstext(const SurveyView &survey, const std::optional<double> &latitude) {
  if (!latitude) return "unknown (no position yet: give --latitude)";
  const SurveyCompleteness completeness = sitecompleteness(survey, *latitude);
  std::string text = percenttext(completeness.total) + " (";
  for (std::size_t i = 0; i < completeness.systems.size(); ++i)
    text += (i > 0 ? ", " : "") + std::string(constellationname(completeness.systems[i].constellation)) + " " +
            percenttext(completeness.systems[i].share);
  return text + (completeness.assumedgps ? " assumed)" : ")");
}

// The sign becomes a letter and the number is printed without it: -12.5 with 'N' and 'S' gives
// "12.500000 S". Zero takes the positive letter, and so does negative zero, since it does not
// compare below 0.
std::string coordinatetext(double value, char positive, char negative) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6f %c", std::fabs(value), value < 0 ? negative : positive);
  return text;
}

} // namespace

Option latitudeoption(std::optional<double> &target) {
  return realnumber("--latitude", "a latitude in degrees", -90.0, 90.0, target);
}

Option longitudeoption(std::optional<double> &target) {
  return realnumber("--longitude", "a longitude in degrees", -180.0, 180.0, target);
}

// The returned option holds a reference to target, so target must outlive it.
Option horizonoption(std::string_view name, std::string &target) {
  return {name, "a file name ending in " + horizonextensions() + ", or a folder ending in /",
          [&target](std::string_view value) {
            // A refused value leaves target as it was. A name without a known format is stopped
            // here, which the writehorizonfile that takes only a path relies on.
            if (value.empty() || !horizonformatfor(value)) return false;
            target = value;
            return true;
          }};
}

Option horizonformatoption(std::optional<HorizonFormat> &target) {
  return {"--format", "one of " + horizonformatnames(), [&target](std::string_view value) {
            // Target is assigned before the test, so an unknown name clears a format set earlier.
            target = horizonformatnamed(value);
            return target.has_value();
          }};
}

Result checkhorizonoutput(const InputFiles &inputs, std::string_view option, const std::string &path,
                          HorizonFormat format) {
  // One format may write several files at a path, so each is checked; the first refusal is
  // returned and the rest are not looked at.
  for (const std::string &file : horizonoutputs(format, path))
    if (Result usable = checkoutput(inputs, option, file, OutputKind::replaced); !usable.ok) return usable;
  return {};
}

Result checkhorizonoutput(const InputFiles &inputs, std::string_view option, const std::string &path) {
  const auto format = horizonformatfor(path);
  // Without a format the files to be written are not known, so the path itself is checked as one
  // file. An empty path passes there as no output.
  if (path.empty() || !format) return checkoutput(inputs, option, path, OutputKind::replaced);
  return checkhorizonoutput(inputs, option, path, *format);
}

Result writehorizonfile(const SurveyView &survey, const std::string &path, HorizonFormat format,
                        const HorizonSite &site) {
  const HorizonAnswer answer = sitehorizonanswer(survey);
  // The refusal is tested before writehorizon is called, so a file already at the path stays
  // untouched.
  if (!answer.refusal.empty()) return Result::failure("horizon not written to \"" + path + "\": " + answer.refusal);
  return writehorizon(answer.horizon, path, format, site);
}

Result writehorizonfile(const SurveyView &survey, const std::string &path) {
  if (path.empty()) return {};
  const auto format = horizonformatfor(path);
  // Callers must pass a path that horizonoption accepted. With NDEBUG defined the assert is gone,
  // and the format is dereferenced below without a test.
  assert(format && "the option takes only paths that name a format");
  return writehorizonfile(survey, path, *format, sitelocation(survey));
}

std::string completenessstatus(const SignalSurvey &signals, const std::optional<double> &latitude,
                               CompletionForecast &forecast, double seconds) {
  if (!latitude) return "completeness: waiting for a position";
  const double share = signalcompleteness(signals, *latitude).total;
  // The new share goes in before the outlook is worded, so the text takes this moment into
  // account. Without a latitude the function has returned already and the forecast gets no sample.
  forecast.add(seconds, share);
  return "completeness " + percenttext(share) + ", " + outlooktext(forecast);
}

void printstats(const SurveyView &survey, const std::optional<double> &latitude) {
  // Stays empty when the survey has no signals; the verdict at the end then rests on the horizon
  // alone.
  std::optional<SurveyAssessment> assessment;
  if (hassignals(survey)) {
    const SignalSurvey &signals = *survey.settled;
    assessment = assesssurvey(signals);
    const std::vector<SystemSummary> systems = systemsummaries(signals);
    std::printf("satellites: %s\n", satellitestext(systems).c_str());
    std::printf("signals: %s\n", signalstext(systems).c_str());
    if (assessment->position)
      std::printf("position: %s, %s (spread %s over %llu fixes)\n",
                  coordinatetext(assessment->position->latitude, 'N', 'S').c_str(),
                  coordinatetext(assessment->position->longitude, 'E', 'W').c_str(),
                  distancetext(assessment->position->spread).c_str(),
                  static_cast<unsigned long long>(assessment->position->fixes));
    else std::printf("position: none\n");
    if (signals.clock.started)
      std::printf(
          "time_span: %s to %s (%s of receiver time)\n", timetext(signals.clock.first, signals.clock.dated).c_str(),
          timetext(signals.clock.last, signals.clock.dated).c_str(), durationtext(signals.clock.covered).c_str());
    else std::printf("time_span: unknown\n");
  } else {
    std::printf("satellites: unknown (the grids alone keep no satellites)\n");
    std::printf("signals: unknown\n");
  }
  // Uses the latitude passed in, not the position printed above: the caller decides which one
  // counts.
  std::printf("completeness: %s\n", completenesstext(survey, latitude).c_str());
  if (latitude) std::printf("completeness_latitude: %.4f\n", *latitude);
  const HorizonSummary summary = summarisehorizon(sitehorizon(survey.sky, survey.settled));
  std::printf("horizon: %d estimated, %d upper-bound, %d unknown", summary.estimated, summary.upperbound,
              summary.unknown);
  if (summary.belowmask > 0) std::printf(", %d below the receiver mask of %d deg", summary.belowmask, summary.mask);
  std::printf("\n");
  std::string partial;
  // The height is rounded up to whole degrees, so the printed limit does not fall below the
  // obstruction: 20.2 gives 21. Taking off 1e-9 first keeps arithmetic noise from adding a degree:
  // 20.0000000001 gives 20, not 21.
  for (const Obstruction &run : summary.partial)
    partial += (partial.empty() ? "" : ", ") + rangetext(run.range) + " deg up to " +
               std::to_string(static_cast<int>(std::ceil(run.highest - 1e-9))) + " deg";
  std::printf("partial: %s\n", partial.empty() ? "none" : partial.c_str());
  std::printf("open_sky: %s\n", summary.openskyshare ? percenttext(*summary.openskyshare).c_str() : "unknown");
  if (summary.worst)
    std::printf("worst_sector: %s deg, blocked up to %.1f deg\n", rangetext(summary.worst->range).c_str(),
                summary.worst->highest);
  else std::printf("worst_sector: none\n");
  // A survey assessed as something other than a site gets the text of its assessment; a site, or a
  // survey without signals, gets the verdict on its horizon.
  if (assessment && assessment->kind != SurveyKind::site)
    std::printf("verdict: %s\n", assessmenttext(*assessment).c_str());
  else std::printf("verdict: %s\n", verdicttext(summary).c_str());
  std::fputs(stationstatstext(survey.station).c_str(), stdout);
}

// Stops at the first picture that cannot be written; those written before it stay in the folder.
bool writelayerpictures(const SurveyView &survey, const std::string &folder) {
  if (folder.empty()) return true;
  std::error_code error;
  // The overload with an error code reports failure without throwing, and a folder that exists
  // already is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    complain("cannot create the folder \"" + folder + "\": " + error.message());
    return false;
  }
  // The drawing takes a reference, so an empty survey stands in when no signals are settled. It
  // must live as long as that reference. The horizon below still gets the pointer itself, null
  // included.
  const auto empty = std::make_unique<SignalSurvey>();
  const SignalSurvey &signals = survey.settled != nullptr ? *survey.settled : *empty;
  const SiteHorizon horizon = sitehorizon(survey.sky, survey.settled);
  std::vector<LayerPicture> pictures = drawlayerpictures(signals, horizon);
  // Station pictures join the same list, so one loop writes them all and handles their failures
  // alike.
  if (survey.station != nullptr)
    for (LayerPicture &picture : drawmultipathpictures(stationfigures(*survey.station)))
      pictures.push_back(std::move(picture));
  for (const LayerPicture &picture : pictures) {
    const std::string path = (std::filesystem::path(folder) / picture.filename).string();
    if (const Result written = writepng(picture.image, path); !written.ok) {
      complain(written.message);
      return false;
    }
  }
  return true;
}

} // namespace zenitrax::cli
