#pragma once
// The site report of the window's survey. Kept apart from Qt's headers: the
// report's inputs have a member named as one of Qt's keywords.

#include <string>

#include "core/io/result.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "core/survey/stationintake.h"

namespace zenitrax::app {

struct ReportStrings {
  std::string sitename;
  std::string operatorname;
  std::string antenna;
  std::string notes;
};

// Writes what zenitrax-cli report writes for this survey (settled), the
// station files it was read from (settled; nullptr: none) and these texts;
// a live survey has no input file to name.
Result writewindowreport(const SkyState &sky, const SignalSurvey &settled, const ReportStrings &texts,
                         const std::string &path, const StationIntake *station = nullptr);

} // namespace zenitrax::app
