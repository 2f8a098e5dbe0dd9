#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/siteproducts.h"
#include "cli/surveyfiles.h"
#include "core/horizon/horizonformats.h"
#include "core/sky/resumefile.h"

namespace zenitrax::cli {

int horizoncommand(int argc, char **argv, int first) {
  std::string loadresume;
  std::string survey;
  std::string out;
  std::optional<HorizonFormat> format;
  HorizonSite site;
  const Option table[] = {
      filename("--load-resume", loadresume), filename("--survey", survey),  filename("--out", out),
      horizonformatoption(format),           latitudeoption(site.latitude), longitudeoption(site.longitude),
  };
  if (!parseoptions("horizon", table, argc, argv, first)) return kExitUsage;
  if (const std::string conflict = surveyconflict(survey, loadresume); !conflict.empty()) {
    complain(conflict);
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
  if (site.latitude.has_value() != site.longitude.has_value()) {
    complain("give --latitude and --longitude together");
    return kExitUsage;
  }
  // A resume file keeps no position: only the options can give one. A
  // survey file keeps the receiver's, looked at once it is read.
  if (const std::string refusal = horizonrefusal(*format, site); !refusal.empty() && survey.empty()) {
    complain(refusal + ": give --latitude and --longitude");
    return kExitUsage;
  }
  ExitStatus status;
  InputFiles inputs;
  inputs.add("--load-resume \"" + loadresume + "\"", loadresume);
  inputs.add("--survey \"" + survey + "\"", survey);
  if (!status.take(checkhorizonoutput(inputs, "--out", out, *format))) return status.code();

  auto sky = std::make_unique<SkyState>();
  if (survey.empty()) {
    if (!status.take(loadresumefile(*sky, loadresume))) return status.code();
  } else {
    auto signals = std::make_unique<SignalSurvey>();
    if (!status.told(readsurveyfile(survey, *sky, *signals))) return status.code();
    if (!site.latitude) site = surveysite(*sky);
    if (const std::string refusal = horizonrefusal(*format, site); !refusal.empty()) {
      complain(refusal + ": the survey has no position; give --latitude and --longitude");
      return kExitUsage;
    }
  }
  status.take(writehorizonfile(*sky, out, *format, site));
  return status.code();
}

} // namespace zenitrax::cli
