#pragma once
// The map of one layer of the signal-aware survey and one measure, cell by
// cell, with the cell layout of the coverage picture (zenith on the top
// line, azimuth 0 at the left edge).

#include <cstdint>
#include <string>

#include "core/display/bgrimage.h"
#include "core/quality/stationquality.h"
#include "core/signals/signalsurvey.h"
#include "core/siteview/colourscale.h"
#include "core/siteview/scene.h"

namespace zenitrax {

enum class MapMeasure {
  trackedshare, // [%] of the reports in view, tracked
  meancn0,      // [dB-Hz] over the tracked reports
  coverage,     // [reports] in view
  obstruction,  // open, partial, blocked, unknown
  multipath,    // [m] code multipath RMS of station files, per 5-degree cell
};

// The obstruction class of every cell, as the horizon estimate found it.
using ObstructionGrid = SkyGrid<ObstructionClass>;

struct LayerMap {
  LayerKey layer; // GnssSystem::all: the combined layer
  MapMeasure measure = MapMeasure::trackedshare;
  BgrImage picture; // 360 x 91; kNoData where the measure has no value
  ColourScale scale;
  SkyGrid<float> values{};        // the measure per cell, in the scale's unit
  SkyGrid<std::uint32_t> basis{}; // the reports (multipath: points) each value rests on
};

// The layer of the key in the survey, the combined one for GnssSystem::all;
// nullptr when the survey has no such layer.
const SignalLayer *chosenlayer(const SignalSurvey &survey, const LayerKey &key);

// Draws the measure of the layer; obstruction needs the classes (without
// them every cell is unknown), multipath the quality figures of station
// files (without them, or for a layer without multipath, no data). A layer
// the survey lacks draws as no data.
LayerMap drawlayermap(const SignalSurvey &survey, const LayerKey &layer, MapMeasure measure,
                      const ObstructionGrid *classes, const QualityFigures *quality = nullptr);

// Whether the figures hold multipath for the layer: its system's band (the
// RINEX band of its signal), or any band for the combined layer.
bool hasmultipath(const QualityFigures *quality, const LayerKey &layer);

// The name of a measure with its unit, for the measure box: "tracked share [%]".
std::string measurename(MapMeasure measure);

// The value of one cell in words with its unit: "tracked 87 % of 120
// reports", "mean C/N0 42.3 dB-Hz over 104 tracked reports", "no report",
// "multipath RMS 0.32 m over 45 points of its 5-degree cell".
std::string cellvaluetext(const LayerMap &map, int elevation, int azimuth);

} // namespace zenitrax
