#pragma once
// The colour scales of the site view: C/N0 of the markers and the mean C/N0
// map, tracked share, reports per cell, obstruction class. Each is a short
// list of steps so that a colour can be read back from its legend.

#include <string>
#include <vector>

#include "core/display/bgrimage.h"

namespace zenitrax {

struct ScaleStep {
  double from = 0.0; // values from here up to the next step's from take this colour
  Bgr colour;
  std::string label; // UTF-8, for the legend: "35–40"
};

struct ColourScale {
  std::string title;            // "mean C/N0"
  std::string unit;             // "dB-Hz", "%", "reports", "" for classes
  std::vector<ScaleStep> steps; // ascending from; the first step takes everything below too
};

// The colour of a value: the last step whose `from` it reaches.
Bgr scalecolour(const ColourScale &scale, double value);
// The step of a value (index into steps).
int scalestep(const ColourScale &scale, double value);

// [dB-Hz], steps of 5 from below 25 to 45 and more.
ColourScale cn0scale();
// [%] share of reports in view that were tracked.
ColourScale sharescale();
// [reports] per cell.
ColourScale coveragescale();

// [m] code multipath RMS, its colours the other way round: a clean cell
// looks like a strong one.
ColourScale multipathscale();

// Obstruction classes as the values 0..3 of this enum.
enum class ObstructionClass { open = 0, partial = 1, blocked = 2, unknown = 3 };
ColourScale obstructionscale();

} // namespace zenitrax
