#pragma once
// A plausible four-system constellation written as broadcast ephemerides:
// GPS in six planes, Galileo, BeiDou's medium and inclined orbits and
// GLONASS in three planes each, with records at each system's usual update
// times over a span. The satellites' true positions are the ephemerides
// evaluated exactly as a receiver would evaluate them, so that what a
// reader computes from the navigation file is the simulated sky.

#include <vector>

#include "core/signals/systemtable.h"
#include "core/simulation/broadcastorbit.h"

namespace zenitrax {

struct GlonassRecord {
  double gpstime = 0.0; // [s since 1980-01-06, GPS time] of the state; written as UTC
  GlonassState state;
  double clockbias = 0.0;     // [s] -TauN
  double frequencybias = 0.0; // +GammaN
};

struct SimulatedSatellite {
  GnssSystem system = GnssSystem::gps;
  int number = 0;        // as RINEX numbers it
  int channel = 0;       // GLONASS frequency channel -7..6
  bool thirdband = true; // GPS: whether it sends L5
  // Spacing of the records [s] and the GPS time of the first one.
  double spacing = 0.0;
  double first = 0.0;
  std::vector<KeplerEphemeris> kepler; // GPS, Galileo, BeiDou
  std::vector<GlonassRecord> glonass;  // GLONASS
};

// Every satellite, records covering [start - spacing, end + spacing] (GPS
// times [s since 1980-01-06]); independent of any seed. Numbers rounded as
// the navigation file writes them.
std::vector<SimulatedSatellite> simulatedconstellation(double start, double end);

// The Keplerian constants of a system (GPS, Galileo or BeiDou).
const KeplerConstants &keplerconstants(GnssSystem system);

// Position [m, Earth-fixed at that instant] and clock offset [s] at GPS time
// t from the record nearest in time.
EcefVector satelliteposition(const SimulatedSatellite &satellite, double t);
double satelliteclock(const SimulatedSatellite &satellite, double t);
// Index of the record nearest in time to GPS time t.
std::size_t nearestrecord(const SimulatedSatellite &satellite, double t);
// Position [m] at GPS time t from record number `record`, whether or not it is the nearest.
EcefVector recordposition(const SimulatedSatellite &satellite, std::size_t record, double t);

// A value as the navigation file writes it: 13 significant digits.
double asnavigationwrites(double value);

} // namespace zenitrax
