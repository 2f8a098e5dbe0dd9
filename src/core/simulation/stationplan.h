#pragma once
// What the simulated geodetic receiver logs of each system: its bands, in
// the order the observation header lists their code, carrier and strength.

#include <array>
#include <cstddef>
#include <vector>

#include "core/signals/systemtable.h"

namespace zenitrax {

struct StationBand {
  char digit;        // RINEX band number
  char attribute;    // of its C, L and S codes
  double frequency;  // [Hz] (GLONASS: of channel 0)
  double perchannel; // [Hz] per GLONASS channel
  double strength;   // [dB-Hz] above the system's first band
  double codenoise;  // times the first band's
  double multipath;  // times the wall's amplitude
};

struct StationPlan {
  GnssSystem system;
  std::vector<StationBand> bands; // the first is the one observed against expected counts
};

// GPS, GLONASS, Galileo, BeiDou, in the order every output lists them.
const std::array<StationPlan, 4> &stationplans();
// Index of a system in stationplans() (0 for a system it has not).
std::size_t stationplanindex(GnssSystem system);

} // namespace zenitrax
