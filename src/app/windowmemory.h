#pragma once
// The user's choices kept for the next start, in the settings file the
// window names (WindowSettings::memory): the port picked, the line's speed,
// the addresses entered for port numbers and the folder of the last file
// chosen. The window writes them as the user makes them.

#include "app/tform1.h"

namespace zenitrax::app {

struct GivenOnCommandLine {
  bool surveydir = false;
  bool speed = false;
};

// Fills in what was kept where the command line said nothing: a --com N=PATH
// wins over an address kept for N. Nothing changes without a settings file.
void recallchoices(WindowSettings &settings, const GivenOnCommandLine &given);

} // namespace zenitrax::app
