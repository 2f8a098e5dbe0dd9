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
#include "core/survey/sitefacts.h"

namespace zenitrax::cli {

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

// Estimates the horizon and writes it where asked. Refuses (nothing written)
// when no azimuth could be estimated.
Result writehorizonfile(const SurveyView &survey, const std::string &path, HorizonFormat format,
                        const HorizonSite &site);
// The same in the format the path names, for the survey's own position.
Result writehorizonfile(const SurveyView &survey, const std::string &path);

// "completeness 23.4 %, 95 % in 5 h 20 min" for the status line, the share
// also fed to the forecast at this time [s]. Takes the survey as it stands.
std::string completenessstatus(const SignalSurvey &signals, const std::optional<double> &latitude,
                               CompletionForecast &forecast, double seconds);

// The lines of --stats on standard output.
void printstats(const SurveyView &survey, const std::optional<double> &latitude);

// --layers DIR: the PNG maps of every layer and the obstruction map; false
// after complaining.
bool writelayerpictures(const SurveyView &survey, const std::string &folder);

} // namespace zenitrax::cli
