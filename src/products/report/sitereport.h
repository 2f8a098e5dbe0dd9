#pragma once
// The site report: one self-contained HTML file for a client, with the
// pictures inline as PNG, the horizon chart as SVG, a table of the survey and
// a verdict in plain words. No script, no link out of the file.

#include <optional>
#include <string>
#include <vector>

#include "core/horizon/horizonestimate.h"
#include "core/io/result.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "core/survey/stationintake.h"

namespace zenitrax {

struct SiteReportInputs {
  // What the survey was read from, as paths: the report names them by their
  // file name alone, never by the folders of the surveyor's machine.
  std::vector<std::string> inputs;
  std::optional<double> latitude; // [deg] given by the user; else the position's
  // The signal-aware survey, settled (settledsurvey); nullptr: the grids alone
  // (a resume file), which keep no systems, bands, times or fixes.
  const SignalSurvey *signals = nullptr;
  // The station files the survey was read from, settled; nullptr: none
  // (the report has no station quality section).
  const StationIntake *station = nullptr;
  // As the surveyor gave them; rows left out when empty.
  std::string sitename;
  std::string operatorname;
  std::string antenna;
  std::string notes;
  // The program that made the report, as the report names it.
  std::string program = "zenitrax-cli";
};

// "survey.nmea" for "/home/ann/logs/survey.nmea"; "standard input" for "-".
std::string inputname(const std::string &path);

// The report's words, tables and horizon without its pictures (which take
// nearly all of its time to make).
struct SiteReportText {
  SiteHorizon horizon;
  std::string verdict;        // plain text
  std::string surveytable;    // HTML <table>
  std::string signaltable;    // HTML <table>; empty without signal reports
  std::string sectortable;    // HTML <table>
  std::string stationquality; // HTML tables and notes; empty without station files
  bool moved = false;         // no horizon chart
  bool tooshort = false;      // no completed sky picture
};
SiteReportText sitereporttext(const SkyState &sky, const SiteReportInputs &inputs);

std::string sitereporthtml(const SkyState &sky, const SiteReportInputs &inputs);
Result writesitereport(const SkyState &sky, const SiteReportInputs &inputs, const std::string &path);

} // namespace zenitrax
