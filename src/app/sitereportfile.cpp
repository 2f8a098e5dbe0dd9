/*
 * Gathers the window's settled survey, station figures and texts into one SiteReportInputs and
 * passes back the Result of writesitereport() unchanged.
 */
#include "app/sitereportfile.h"

#include "core/horizon/horizonformats.h"
#include "products/report/sitereport.h"

namespace zenitrax::app {

Result writewindowreport(const SkyState &sky, const SignalSurvey &settled, const ReportStrings &texts,
                         const std::string &path, const StationIntake *station) {
  SiteReportInputs report;
  // Only the address is handed on, so settled must live until the report is written.
  report.signals = &settled;
  report.station = station;
  report.sitename = texts.sitename;
  report.operatorname = texts.operatorname;
  report.antenna = texts.antenna;
  report.notes = texts.notes;
  report.program = kWindowProgram;
  return writesitereport(sky, report, path);
}

} // namespace zenitrax::app
