#pragma once
// The site products as the commands offer them: the horizon file, the lines
// of --stats, the layer pictures, and the completeness of the record status
// line.

#include <optional>
#include <string>
#include <string_view>

#include "cli/optiontable.h"
#include "cli/surveyfiles.h"
#include "core/completeness/completionforecast.h"
#include "core/horizon/horizonformats.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"

namespace zenitrax::cli {

// What the site products are made from: the grids and, where a stream was
// read, the signal-aware survey (settled: see settledsurvey). Without it
// (a resume file alone) the products come from the grids.
struct SiteSurvey {
  const SkyState &sky;
  const SignalSurvey *signals = nullptr;
};

// --latitude DEG, -90 to 90.
Option latitudeoption(std::optional<double> &target);
// --longitude DEG, -180 to 180.
Option longitudeoption(std::optional<double> &target);
// A horizon file whose name says its format: FILE.csv, FILE.hrz, FILE.hpts,
// FILE.geojson or a landscape folder DIR/.
Option horizonoption(std::string_view name, std::string &target);
// --format F, a horizon format by its name.
Option horizonformatoption(std::optional<HorizonFormat> &target);

// checkoutput for each file a horizon of that format writes at path.
Result checkhorizonoutput(const InputFiles &inputs, std::string_view option, const std::string &path,
                          HorizonFormat format);
// The same for a path that names its format (or is empty: no output).
Result checkhorizonoutput(const InputFiles &inputs, std::string_view option, const std::string &path);

// The site as the survey's own position gives it: the median of its fixes,
// else the last GLL position.
HorizonSite surveysite(const SiteSurvey &survey);

// Estimates the horizon and writes it where asked. Refuses (nothing written)
// when no azimuth could be estimated.
Result writehorizonfile(const SiteSurvey &survey, const std::string &path, HorizonFormat format,
                        const HorizonSite &site);
// The same in the format the path names, for the survey's own position.
Result writehorizonfile(const SiteSurvey &survey, const std::string &path);

// The latitude to reckon completeness with: the option's, else the median
// of the position fixes, else the last GLL position.
std::optional<double> sitelatitude(const SiteSurvey &survey, const std::optional<double> &given);

// "completeness 23.4 %, 95 % in 5 h 20 min" for the status line, the share
// also fed to the forecast at this time [s]. Takes the survey as it stands.
std::string completenessstatus(const SignalSurvey &signals, const std::optional<double> &latitude,
                               CompletionForecast &forecast, double seconds);

// The lines of --stats on standard output.
void printstats(const SiteSurvey &survey, const std::optional<double> &latitude);

// --layers DIR: the PNG maps of every layer and the obstruction map; false
// after complaining.
bool writelayerpictures(const SiteSurvey &survey, const std::string &folder);

} // namespace zenitrax::cli
