#pragma once
// What the site view shows, gathered once a second from the survey: the
// plot's satellites, tracks and horizon, the chosen layer map, and the
// layers a user can choose from.

#include <string>
#include <vector>

#include "core/horizon/horizonestimate.h"
#include "core/siteview/layermap.h"
#include "core/siteview/skyplot.h"
#include "core/siteview/skytracker.h"

namespace zenitrax {

struct LayerEntry {
  LayerKey key;     // GnssSystem::all for the combined layer
  std::string name; // "all systems", "GPS L1 C/A", "Galileo E5a"
};

// The combined layer first, then every layer of the survey in key order.
std::vector<LayerEntry> layerentries(const SignalSurvey &survey);

// The horizon as the plot and the map draw it: estimated and bounded
// azimuths have a line, partial obstruction a band above it (above the
// receiver's mask where the sky is open down to it).
HorizonMarks horizonmarks(const SiteHorizon &horizon);

// The obstruction class of every cell by the horizon: blocked below an
// estimated horizon, partial up to where partial obstruction reaches, open
// above; unknown below a bound or the receiver's mask and where the
// direction is unknown.
ObstructionGrid obstructionclasses(const SiteHorizon &horizon);

// The satellites in view and their tracks; systems in the legend in the
// order GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC, SBAS, others.
SkyPlotContent skyplotcontent(const SkyTracker &tracker, const HorizonMarks &horizon);

} // namespace zenitrax
