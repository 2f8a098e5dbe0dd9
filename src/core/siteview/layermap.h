#pragma once
// The map of one layer of the signal-aware survey and one measure, cell by
// cell, with the cell layout of the coverage picture (zenith on the top
// line, azimuth 0 at the left edge).

#include <cstdint>
#include <string>

#include "core/display/bgrimage.h"
#include "core/signals/signalsurvey.h"
#include "core/siteview/colourscale.h"
#include "core/siteview/scene.h"

namespace zenitrax {

enum class MapMeasure {
  trackedshare, // [%] of the reports in view, tracked
  meancn0,      // [dB-Hz] over the tracked reports
  coverage,     // [reports] in view
  obstruction,  // open, partial, blocked, unknown
};

// The obstruction class of every cell, as the horizon estimate found it.
using ObstructionGrid = SkyGrid<ObstructionClass>;

struct LayerMap {
  LayerKey layer; // GnssSystem::all: the combined layer
  MapMeasure measure = MapMeasure::trackedshare;
  BgrImage picture; // 360 x 91; kNoData where the measure has no value
  ColourScale scale;
  SkyGrid<float> values{};        // the measure per cell, in the scale's unit
  SkyGrid<std::uint32_t> basis{}; // the reports each value rests on
};

// The layer of the key in the survey, the combined one for GnssSystem::all;
// nullptr when the survey has no such layer.
const SignalLayer *chosenlayer(const SignalSurvey &survey, const LayerKey &key);

// Draws the measure of the layer; obstruction needs the classes (without
// them every cell is unknown). A layer the survey lacks draws as no data.
LayerMap drawlayermap(const SignalSurvey &survey, const LayerKey &layer, MapMeasure measure,
                      const ObstructionGrid *classes);

// The name of a measure with its unit, for the measure box: "tracked share [%]".
std::string measurename(MapMeasure measure);

// The value of one cell in words with its unit: "tracked 87 % of 120
// reports", "mean C/N0 42.3 dB-Hz over 104 tracked reports", "no report".
std::string cellvaluetext(const LayerMap &map, int elevation, int azimuth);

} // namespace zenitrax
