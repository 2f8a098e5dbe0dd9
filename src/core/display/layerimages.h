#pragma once
// Pictures of the signal-aware survey in the cell layout of the coverage
// picture (360 x 91, cell (e, a) at column a of line 90 - e): per layer the
// share of tracked reports and the mean C/N0, and one map of what the
// horizon says of each cell.

#include <string>
#include <vector>

#include "core/display/bgrimage.h"
#include "core/horizon/horizonestimate.h"
#include "core/quality/stationquality.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// Colours of the obstruction map.
inline constexpr Bgr kOpenColour{235, 206, 135};    // sky blue
inline constexpr Bgr kPartialColour{60, 150, 60};   // foliage green
inline constexpr Bgr kBlockedColour{40, 60, 100};   // brown
inline constexpr Bgr kUnknownColour{128, 128, 128}; // grey
inline constexpr Bgr kNoReportColour{0, 0, 0};      // cells without a report in the layer maps

// [dB-Hz] mean C/N0 drawn from the palette's first to its last colour.
inline constexpr double kLowestCn0 = 10.0;
inline constexpr double kHighestCn0 = 55.0;

// [m] code multipath RMS drawn from the palette's last colour (0 m) to its
// first (this or more): the scale runs the other way than C/N0's so that a
// clean cell looks like a strong one.
inline constexpr double kHighestMultipath = 1.0;

// Through the palette: share 0..1 of tracked reports; black without reports.
BgrImage drawtrackedshare(const SignalLayer &layer);
// Through the palette: mean C/N0 of the tracked reports; black without any.
BgrImage drawmeancn0(const SignalLayer &layer);
// Per cell: unknown where the azimuth is, blocked below the horizon, partial
// up to partial_to, open above; below an upper bound unknown.
BgrImage drawobstruction(const SiteHorizon &horizon);

// Through the palette: the multipath RMS of the band's points above the
// mask, each 1-degree pixel painted from the quality cell it lies in; black
// where that cell has no point.
BgrImage drawmultipath(const BandMultipath &band);

// The same over every system and band together: each cell's RMS of all
// their points. The report's multipath sky map.
BgrImage drawallmultipath(const QualityFigures &figures);

struct LayerPicture {
  std::string filename; // "gps-l1-c-a-tracked.png"
  BgrImage image;
};

// The combined layer ("all-...") first, then every layer in key order, each
// with "-tracked.png" and "-cn0.png"; last "obstruction.png".
std::vector<LayerPicture> drawlayerpictures(const SignalSurvey &settled, const SiteHorizon &horizon);

// A multipath map per system and band with points above the mask,
// "gps-1-mp.png" (the system's name and the band's RINEX digit), systems in
// the table's order and bands by their digit.
std::vector<LayerPicture> drawmultipathpictures(const QualityFigures &figures);

// "gps-l1-c-a", "all", "talker-gx-signal-3": lower-case letters and digits
// joined by "-".
std::string layerslug(const LayerKey &key);

} // namespace zenitrax
