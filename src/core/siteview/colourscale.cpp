/*
 * Holds the step lists that turn a measured value into a colour and finds the step a value falls
 * in. The measure scales share one six-colour ramp and differ in thresholds and labels, while the
 * obstruction classes bring four colours of their own. The lookup walks the thresholds in order,
 * so a list has to stay ascending.
 */
#include "core/siteview/colourscale.h"

#include <array>
#include <cassert>

namespace zenitrax {
namespace {

// Six steps from dark violet through teal to yellow: ordered in lightness, so
// the order survives grey print and the common colour blindnesses.
constexpr std::array<Bgr, 6> kSteps{
    Bgr{84, 1, 68}, Bgr{135, 68, 65}, Bgr{142, 120, 42}, Bgr{132, 168, 34}, Bgr{81, 209, 122}, Bgr{37, 231, 253},
};

ColourScale sixsteps(std::string title, std::string unit, const std::array<double, 6> &from,
                     const std::array<const char *, 6> &labels) {
  ColourScale scale{std::move(title), std::move(unit), {}};
  for (std::size_t i = 0; i < kSteps.size(); ++i) scale.steps.push_back({from[i], kSteps[i], labels[i]});
  return scale;
}

} // namespace

int scalestep(const ColourScale &scale, double value) {
  assert(!scale.steps.empty());
  // Values below the first threshold stay at step 0, and so does NaN, which fails every
  // comparison.
  int step = 0;
  // The last threshold reached wins: 35 on the C/N0 scale passes 25, 30 and 35 and ends at step 3.
  for (std::size_t i = 1; i < scale.steps.size(); ++i)
    if (value >= scale.steps[i].from) step = static_cast<int>(i);
  return step;
}

Bgr scalecolour(const ColourScale &scale, double value) {
  return scale.steps[static_cast<std::size_t>(scalestep(scale, value))].colour;
}

ColourScale cn0scale() {
  return sixsteps("C/N0", "dB-Hz", {0, 25, 30, 35, 40, 45},
                  {"under 25", "25\u201330", "30\u201335", "35\u201340", "40\u201345", "45 and over"});
}

ColourScale sharescale() {
  return sixsteps("tracked share", "%", {0, 20, 40, 60, 80, 95},
                  {"under 20", "20\u201340", "40\u201360", "60\u201380", "80\u201395", "95 and over"});
}

ColourScale coveragescale() {
  return sixsteps("coverage", "reports", {1, 5, 10, 25, 50, 100},
                  {"1\u20134", "5\u20139", "10\u201324", "25\u201349", "50\u201399", "100 and over"});
}

ColourScale multipathscale() {
  ColourScale scale =
      sixsteps("multipath RMS", "m", {0, 0.1, 0.2, 0.3, 0.5, 0.75},
               {"under 0.1", "0.1\u20130.2", "0.2\u20130.3", "0.3\u20130.5", "0.5\u20130.75", "0.75 and over"});
  // Only the colours are reversed; thresholds and labels stay ascending, as scalestep needs.
  for (std::size_t i = 0; i < kSteps.size(); ++i) scale.steps[i].colour = kSteps[kSteps.size() - 1 - i];
  return scale;
}

// Thresholds equal the enum values, so a class cast to double lands on its own step.
ColourScale obstructionscale() {
  return {"obstruction",
          "",
          {
              {0, Bgr{120, 200, 130}, "open"},
              {1, Bgr{60, 150, 240}, "partial"},
              {2, Bgr{60, 50, 150}, "blocked"},
              {3, grey(200), "unknown"},
          }};
}

} // namespace zenitrax
