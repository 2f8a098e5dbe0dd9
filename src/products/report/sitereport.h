#pragma once
// The site report: one self-contained HTML file for a client, with the
// pictures inline as PNG, the horizon chart as SVG, a table of the survey and
// a verdict in plain words. No script, no link out of the file.

#include <optional>
#include <string>
#include <vector>

#include "core/io/result.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"

namespace zenitrax {

struct SiteReportInputs {
  // What the survey was read from, as paths: the report names them by their
  // file name alone, never by the folders of the surveyor's machine.
  std::vector<std::string> inputs;
  std::optional<double> latitude; // [deg] given by the user; else the position's
  // The signal-aware survey, settled (settledsurvey); nullptr: the grids alone
  // (a resume file), which keep no systems, bands, times or fixes.
  const SignalSurvey *signals = nullptr;
  // As the surveyor gave them; rows left out when empty.
  std::string sitename;
  std::string operatorname;
  std::string antenna;
  std::string notes;
};

// "survey.nmea" for "/home/ann/logs/survey.nmea"; "standard input" for "-".
std::string inputname(const std::string &path);

std::string sitereporthtml(const SkyState &sky, const SiteReportInputs &inputs);
Result writesitereport(const SkyState &sky, const SiteReportInputs &inputs, const std::string &path);

} // namespace zenitrax
