#pragma once
// The layer map as painted in the site view: the cells stretched over a
// rectangle, elevation and azimuth labels, the hard horizon over it, and the
// colour scale with its unit.

#include <string>

#include "core/siteview/layermap.h"
#include "core/siteview/scene.h"
#include "core/siteview/skyplot.h"

namespace zenitrax {

struct MapLayout {
  SceneRect cells;  // the 360 x 91 cells, zenith at the top
  ScenePoint scale; // top-left corner of the colour scale
};

inline constexpr double kScaleColumn = 130.0; // [px] kept for the colour scale

MapLayout maplayout(double width, double height);

Scene mapscene(const LayerMap &map, const HorizonMarks &horizon, double width, double height);

// "azimuth 123°, elevation 45°: tracked 87 % of 120 reports"; empty off the cells.
std::string mapreadout(const LayerMap &map, double width, double height, ScenePoint pointer);

} // namespace zenitrax
