/*
 * Turns the survey's counts, or the multipath sums, into a value, a basis count and a pixel for
 * the cells of the sky, and words single cells for a readout. drawlayermap picks the scale first,
 * then fills values, basis and picture in one pass; cellvaluetext reads values and basis back
 * according to the measure stored in the map. Except for obstruction, a basis of 0 is what tells a
 * cell without data from a true zero, so value and basis must be set together.
 */
#include "core/siteview/layermap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/sky/skystate.h"
#include "core/station/signalcodes.h"

namespace zenitrax {
namespace {

std::string format(const char *pattern, double value, std::uint32_t basis) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, value, static_cast<unsigned>(basis));
  return text;
}

std::string plural(std::uint32_t count, const char *one, const char *many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool bandoflayer(const BandMultipath &band, const LayerKey &layer) {
  // A band without a full sky grid is left out, because multipathcells indexes it for every
  // quality cell.
  if (band.sky.size() != static_cast<std::size_t>(kQualitySkyCells)) return false;
  if (layer.system == GnssSystem::all) return true;
  // The layer's signal is reduced to its band, so signals that share a band share its multipath.
  return band.system == layer.system && band.band == rinexband(layer.system, layer.signal);
}

// The multipath points of the layer's bands per quality cell.
std::vector<SquareSums> multipathcells(const QualityFigures &quality, const LayerKey &layer) {
  std::vector<SquareSums> cells(kQualitySkyCells);
  for (const BandMultipath &band : quality.multipath) {
    if (!bandoflayer(band, layer)) continue;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Squares and counts are summed separately and the root is taken only after merging, so a
      // band with 30 points weighs three times one with 10.
      cells[c].sumsquares += band.sky[c].sumsquares;
      cells[c].count += band.sky[c].count;
    }
  }
  return cells;
}

} // namespace

bool hasmultipath(const QualityFigures *quality, const LayerKey &layer) {
  if (quality == nullptr) return false;
  // A band without points above the mask does not count, even if it belongs to the layer.
  for (const BandMultipath &band : quality->multipath)
    if (band.abovemask.count > 0 && bandoflayer(band, layer)) return true;
  return false;
}

// The combined layer is returned as a pointer into the survey, so the survey must outlive its use.
const SignalLayer *chosenlayer(const SignalSurvey &survey, const LayerKey &key) {
  return key.system == GnssSystem::all ? &survey.combined : findlayer(survey, key);
}

LayerMap drawlayermap(const SignalSurvey &survey, const LayerKey &layer, MapMeasure measure,
                      const ObstructionGrid *classes, const QualityFigures *quality) {
  LayerMap map;
  map.layer = layer;
  map.measure = measure;
  // The picture starts out as no data throughout, so the loop paints only cells that have a value.
  map.picture = BgrImage(kAzimuthColumns, kElevationRows, kNoData);
  switch (measure) {
  case MapMeasure::trackedshare: map.scale = sharescale(); break;
  case MapMeasure::meancn0: map.scale = cn0scale(); break;
  case MapMeasure::coverage: map.scale = coveragescale(); break;
  case MapMeasure::obstruction: map.scale = obstructionscale(); break;
  case MapMeasure::multipath: map.scale = multipathscale(); break;
  }
  // Merged once ahead of the loops, since many pixels read the same 5-degree cell. It stays empty
  // for other measures or without figures, which the loop takes as no data.
  const std::vector<SquareSums> multipath = measure == MapMeasure::multipath && quality != nullptr
                                                ? multipathcells(*quality, layer)
                                                : std::vector<SquareSums>{};
  const SignalLayer *source = chosenlayer(survey, layer);
  for (int e = 0; e < kElevationRows; ++e) {
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      const std::uint32_t inview = source != nullptr ? source->inview[cell] : 0;
      const std::uint32_t tracked = source != nullptr ? source->tracked[cell] : 0;
      bool hasvalue = false;
      double value = 0.0;
      std::uint32_t basis = inview;
      switch (measure) {
      case MapMeasure::trackedshare:
        hasvalue = inview > 0;
        // The factor 100.0 also makes the division a floating one: 104 tracked of 120 in view
        // gives 86.7, worded later as 87 %.
        if (hasvalue) value = 100.0 * tracked / inview;
        break;
      case MapMeasure::meancn0:
        // The mean rests on tracked reports only, so they replace the reports in view as basis. A
        // missing layer leaves tracked at 0, which keeps source from being dereferenced below.
        basis = tracked;
        hasvalue = tracked > 0;
        if (hasvalue) value = static_cast<double>(source->cn0sum[cell]) / tracked;
        break;
      case MapMeasure::coverage:
        hasvalue = inview > 0;
        value = inview;
        break;
      case MapMeasure::obstruction:
        // Unknown is a class with its own step and grey, not missing data, so every cell of this
        // measure gets painted.
        value = static_cast<double>(classes != nullptr ? (*classes)[cell] : ObstructionClass::unknown);
        hasvalue = true;
        break;
      // qualitycell is given azimuth before elevation, the reverse of cellindex.
      case MapMeasure::multipath: {
        // Each pixel shows the 5-degree cell it lies in.
        const SquareSums *sums =
            multipath.empty()
                ? nullptr
                : &multipath[static_cast<std::size_t>(qualitycell({static_cast<double>(a), static_cast<double>(e)}))];
        // The 64-bit count is capped before narrowing; a count of 4294967296 would otherwise wrap
        // to 0 and read as no data.
        basis = sums != nullptr ? static_cast<std::uint32_t>(std::min<std::uint64_t>(sums->count, UINT32_MAX)) : 0;
        hasvalue = basis > 0;
        if (hasvalue) value = rootmeansquare(*sums);
        break;
      }
      }
      map.values[cell] = static_cast<float>(value);
      map.basis[cell] = basis;
      // Picture rows run downwards, so elevation 90 goes to row 0 and elevation 0 to row 90.
      if (hasvalue) map.picture.setpixel(a, kElevationRows - 1 - e, scalecolour(map.scale, value));
    }
  }
  return map;
}

std::string measurename(MapMeasure measure) {
  switch (measure) {
  case MapMeasure::trackedshare: return "tracked share [%]";
  case MapMeasure::meancn0: return "mean C/N0 [dB-Hz]";
  case MapMeasure::coverage: return "coverage [reports]";
  case MapMeasure::obstruction: return "obstruction class";
  case MapMeasure::multipath: return "multipath RMS [m]";
  }
  return "";
}

// Expects elevation 0 to 90 and azimuth 0 to 359, the range drawlayermap fills; mapreadout clamps
// to it before calling.
std::string cellvaluetext(const LayerMap &map, int elevation, int azimuth) {
  const auto cell = static_cast<std::size_t>(cellindex(elevation, azimuth));
  const double value = map.values[cell];
  const std::uint32_t basis = map.basis[cell];
  switch (map.measure) {
  case MapMeasure::trackedshare:
    if (basis == 0) return "no report";
    return format("tracked %.0f %%", value, basis) + " of " + plural(basis, "report", "reports");
  case MapMeasure::meancn0:
    if (basis == 0) return "no tracked report";
    return format("mean C/N0 %.1f dB-Hz", value, basis) + " over " + plural(basis, "tracked report", "tracked reports");
  case MapMeasure::coverage:
    if (basis == 0) return "no report";
    // Worded from the integer basis, as a float cannot hold every count above 16777216.
    return plural(basis, "report", "reports") + " in view";
  case MapMeasure::multipath:
    if (basis == 0) return "no multipath point";
    return format("multipath RMS %.2f m", value, basis) + " over " + plural(basis, "point", "points") +
           " of its 5\u00b0 cell";
  case MapMeasure::obstruction:
    // The class numbers 0 to 3 are exact in a float, so casting back recovers the class.
    switch (static_cast<ObstructionClass>(static_cast<int>(value))) {
    case ObstructionClass::open: return "open sky";
    case ObstructionClass::partial: return "partly obstructed";
    case ObstructionClass::blocked: return "blocked";
    case ObstructionClass::unknown: return "unknown";
    }
  }
  return "";
}

} // namespace zenitrax
