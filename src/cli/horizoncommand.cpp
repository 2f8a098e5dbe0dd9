#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/siteproducts.h"
#include "cli/surveyfiles.h"
#include "core/horizon/horizonformats.h"
#include "core/sky/resumefile.h"
#include "core/survey/survey.h"

namespace zenitrax::cli {

int horizoncommand(int argc, char **argv, int first) {
  std::string loadresume;
  std::string survey;
  std::string out;
  std::optional<HorizonFormat> format;
  HorizonSite position;
  const Option table[] = {
      filename("--load-resume", loadresume), filename("--survey", survey),      filename("--out", out),
      horizonformatoption(format),           latitudeoption(position.latitude), longitudeoption(position.longitude),
  };
  if (const Reading read = readoptions("horizon", table, argc, argv, first); !read.go) return read.status;
  if (const Result inputs = checksurveyinputs(survey, loadresume); !inputs.ok) {
    complain(inputs.message);
    return kExitUsage;
  }
  if ((loadresume.empty() && survey.empty()) || out.empty()) {
    complain("horizon needs --load-resume FILE or --survey FILE, and --out FILE");
    return kExitUsage;
  }
  if (!format) format = horizonformatfor(out);
  if (!format) {
    complain("--out takes a file name ending in " + horizonextensions() + ", or a folder ending in /, not \"" + out +
             "\"; or name the format with --format (" + horizonformatnames() + ")");
    return kExitUsage;
  }
  if (position.latitude.has_value() != position.longitude.has_value()) {
    complain("give --latitude and --longitude together");
    return kExitUsage;
  }
  // A resume file keeps no position: only the options can give one. A
  // survey file keeps the receiver's, looked at once it is read.
  if (const Result usable = checkhorizonsite(*format, position); !usable.ok && survey.empty()) {
    complain(usable.message + ": give --latitude and --longitude");
    return kExitUsage;
  }
  ExitStatus status;
  InputFiles inputs;
  inputs.add("--load-resume \"" + loadresume + "\"", loadresume);
  inputs.add("--survey \"" + survey + "\"", survey);
  if (!status.take(checkhorizonoutput(inputs, "--out", out, *format))) return status.code();

  Survey whole(SignalIntake::none);
  if (survey.empty()) {
    if (!status.take(loadresumefile(whole.sky(), loadresume))) return status.code();
  } else {
    if (!status.told(readsurveyfile(survey, whole))) return status.code();
  }
  // A survey file holds the signal-aware survey: its horizon, as replay gives
  // it (settled in place).
  whole.settle();
  const SurveyView site = whole.view(!survey.empty());
  if (!survey.empty()) {
    if (!position.latitude) position = sitelocation(site);
    if (const Result usable = checkhorizonsite(*format, position); !usable.ok) {
      complain(usable.message + ": the survey has no position; give --latitude and --longitude");
      return kExitUsage;
    }
  }
  status.take(writehorizonfile(site, out, *format, position));
  return status.code();
}

} // namespace zenitrax::cli
