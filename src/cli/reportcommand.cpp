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
#include "core/survey/survey.h"
#include "products/report/sitereport.h"

namespace zenitrax::cli {
namespace {

// Logs are read as replay reads them by default: the report does not depend
// on how its input is cut.
constexpr std::size_t kReportChunk = 4096;

} // namespace

int reportcommand(int argc, char **argv, int first) {
  std::string loadresume;
  std::string survey;
  std::string out;
  std::vector<std::string> logs;
  SiteReportInputs report;
  StationOptions stationoptions;
  const Option table[] = {
      filename("--load-resume", loadresume),
      filename("--survey", survey),
      filename("--out", out),
      latitudeoption(report.latitude),
      textoption("--site-name", report.sitename),
      textoption("--operator", report.operatorname),
      textoption("--antenna", report.antenna),
      textoption("--notes", report.notes),
      navigationoption(stationoptions),
      positionoption(stationoptions),
      maskoption(stationoptions),
  };
  const auto addlog = [&logs](std::string_view log) {
    logs.emplace_back(log);
    return true;
  };
  if (const Reading read = readoptions("report", table, argc, argv, first, addlog); !read.go) return read.status;
  if (const Result inputs = checksurveyinputs(survey, loadresume); !inputs.ok) {
    complain(inputs.message);
    return kExitUsage;
  }
  if ((loadresume.empty() && survey.empty() && logs.empty()) || out.empty()) {
    complain("report needs --load-resume FILE, --survey FILE or LOG..., and --out FILE");
    return kExitUsage;
  }

  ExitStatus status;
  ChunkReader reader;
  if (!status.take(reader.open(logs))) return status.code();
  InputFiles inputs;
  for (std::size_t i = 0; i < reader.fds().size(); ++i)
    inputs.add("LOG \"" + reader.paths()[i] + "\"", reader.fds()[i]);
  inputs.add("--load-resume \"" + loadresume + "\"", loadresume);
  inputs.add("--survey \"" + survey + "\"", survey);
  if (!status.take(checkoutput(inputs, "--out", out, OutputKind::replaced))) return status.code();

  // The LOGs continue the survey file's survey in the report only: report
  // never writes the survey file.
  Survey whole(SignalIntake::threaded);
  if (!loadresume.empty() && !status.take(loadresumefile(whole.sky(), loadresume))) return status.code();
  if (!survey.empty() && !status.told(readsurveyfile(survey, whole))) return status.code();
  if (!status.take(checkstationmask(whole, stationoptions, survey))) return status.code();
  StationInputs station;
  if (!status.take(preparestation(logs, stationoptions, station))) return status.code();
  if (!station.any) {
    std::string_view tick;
    while (reader.next(tick, kReportChunk)) whole.take(tick); // up to a read error, if any
    if (!reader.error().empty()) status.fail(reader.error() + "; the report shows what was read before");
  } else {
    readinputs(whole, reader, station, stationoptions, kReportChunk, status);
  }
  whole.finish();
  if (!settlestationinputs(whole, station, status)) return status.code();

  if (!loadresume.empty()) report.inputs.push_back(loadresume);
  if (!survey.empty()) report.inputs.push_back(survey);
  report.inputs.insert(report.inputs.end(), logs.begin(), logs.end());
  // Settled in place: report never writes the survey back.
  whole.settle();
  // A resume file alone keeps no signals: the grids speak.
  const SurveyView view = whole.view(!logs.empty() || !survey.empty());
  report.signals = view.settled;
  report.station = view.station;
  const SkyState &sky = whole.sky();
  status.take(writesitereport(sky, report, out));
  return status.code();
}

} // namespace zenitrax::cli
