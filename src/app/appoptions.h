#pragma once
// The command line of the desktop program (Qt's own options already taken out).

#include <map>
#include <string>
#include <vector>

#include "core/io/result.h"

namespace zenitrax::app {

struct AppOptions {
  std::map<int, std::string> commap; // --com N=PATH
  std::string surveydir = ".";       // stands for the drive of the proposed file names
  std::string autosave;              // empty: no autosave
  int autosaveminutes = 10;
  bool demo = false;
  std::string screenshot;   // PNG of the window, taken before quitting
  double quitafter = -1;    // [s]; below 0: run until closed
  bool interpolate = false; // run the interpolation once before the screenshot
  bool help = false;
  bool version = false;
};

// Fails, saying why, for a command line it cannot take.
ValueResult<AppOptions> parseappoptions(const std::vector<std::string> &arguments);

extern const char *const kAppUsage;

} // namespace zenitrax::app
