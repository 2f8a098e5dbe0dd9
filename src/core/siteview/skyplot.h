#pragma once
// The live polar sky plot of the site view: every satellite in view of every
// system, its track over the last half hour, the hard horizon as a line and
// the partial obstruction as a band above it, with rings, compass and legend.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/signals/signalsurvey.h"
#include "core/siteview/colourscale.h"
#include "core/siteview/polarframe.h"
#include "core/siteview/scene.h"

namespace zenitrax {

// The system's shape in the systems table; plus for others.
MarkerShape markershape(GnssSystem system);

struct PlottedSatellite {
  GnssSystem system = GnssSystem::gps;
  std::string name;       // "GPS 12", for the read-out
  std::string number;     // "12", beside the marker
  double elevation = 0.0; // [deg]
  double azimuth = 0.0;   // [deg]
  int cn0 = 0;            // [dB-Hz]; 0: untracked
};

// One stretch of a track, oldest point first.
using TrackSegment = std::vector<SkyDirection>;

// The horizon of one azimuth as the plot draws it.
struct HorizonMark {
  bool known = false;              // a hard horizon was estimated (or bounded)
  double elevation = 0.0;          // [deg] below it every signal is lost; else the receiver's mask
  std::optional<double> partialto; // [deg] partly obstructed up to here above the horizon
};
using HorizonMarks = std::array<HorizonMark, 360>;

struct SystemKey {
  MarkerShape shape = MarkerShape::circle;
  std::string name; // "GPS"
};

struct SkyPlotContent {
  std::vector<PlottedSatellite> satellites; // in view now, drawn in this order
  std::vector<TrackSegment> tracks;
  HorizonMarks horizon{};
  std::vector<SystemKey> systems; // the legend's systems, in their order
};

struct SkyPlotLayout {
  PolarFrame frame;
  ScenePoint legend;         // top-left corner of the legend column
  double markerradius = 5.0; // [px]
};

inline constexpr double kLegendColumn = 140.0; // [px] width kept for the legend
inline constexpr double kCompassMargin = 20.0; // [px] around the horizon circle for N, E, S, W

// Where the plot and its legend go in a widget of this size [px].
SkyPlotLayout skyplotlayout(double width, double height);

// Everything painted, in order: ground, blocked sky, partial band, rings and
// labels, horizon line, tracks, markers, legend.
Scene skyplotscene(const SkyPlotContent &content, double width, double height);

// What lies under the pointer: "azimuth 123°, elevation 45°", the horizon
// there, and the satellite under the pointer if any. Empty outside the plot.
std::string skyplotreadout(const SkyPlotContent &content, double width, double height, ScenePoint pointer);

// The outline of a marker shape around a point (a circle has none: use a SceneCircle).
std::vector<ScenePoint> markeroutline(MarkerShape shape, ScenePoint centre, double radius);

} // namespace zenitrax
