#pragma once
// A station day at one of the simulated sites, as a geodetic receiver logs
// it: code, carrier and signal strength on two or three bands of GPS,
// GLONASS, Galileo and BeiDou, written as RINEX 3.04 observations, with the
// broadcast navigation file its orbits come from. The skyline hides and
// weakens satellites as it does for the NMEA receiver; trees make the
// receiver lose count of carrier cycles; a reflecting wall in one sector
// puts multipath on the code. What was put in is kept as the truth that
// quality measures are scored against.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/simulation/signalpath.h"
#include "core/simulation/simulatedconstellation.h"
#include "core/simulation/simulatedsite.h"
#include "core/simulation/stationplan.h"

namespace zenitrax {

struct StationOptions {
  SimulatedSite site = SimulatedSite::rooftop;
  double hours = 24.0;
  int interval = 30;  // [s] between epochs
  double start = 0.0; // [s since 1980-01-06, GPS time] of the first epoch
  std::uint64_t seed = 1;
  double elevationmask = 0.0; // [deg] the receiver tracks nothing below it
};

// Where the wall that reflects signals stands, as azimuths [deg] from..to.
struct AzimuthSector {
  int from = 0;
  int to = 0;
};
AzimuthSector reflectingwall(SimulatedSite site);

class StationSimulator {
public:
  explicit StationSimulator(const StationOptions &options);

  // The navigation file of the day's orbits (a few hundred kilobytes).
  std::string navigationfile() const;
  void appendheader(std::string &out) const;
  bool done() const { return epoch_ >= epochs_; }
  long long epochs() const { return epochs_; }
  // Appends the next epoch's record; and to sky, when given, a row per
  // strength observation written: "time,system,satellite,signal,azimuth,
  // elevation,cn0" (time ISO 8601 UTC, angles with 2 decimals, C/N0 as the
  // file has it), where the satellite truly stood.
  void appendepoch(std::string &out, std::string *sky = nullptr);
  // What was put in, once every epoch is written: multipath RMS per system
  // and band, slips per system, the wall's sector.
  std::string truthcsv();

private:
  struct Accumulator {
    double sum = 0.0, squares = 0.0;
    long long count = 0;
  };
  // What the receiver keeps of one satellite between epochs.
  struct Track {
    bool inarc = false;
    std::array<bool, 3> tracked{};          // at the last epoch
    std::array<long long, 3> ambiguity{};   // [cycles]
    std::array<double, 3> multipathphase{}; // [rad]
    std::array<Accumulator, 3> arc{};       // the truth's running arc per band
    std::array<bool, 3> sampled{};          // the last epoch added to the arc
    std::size_t record = 0;
    std::size_t plan = 0; // index of its system's plan
  };
  std::uint64_t random();
  double uniform();
  double gaussian();
  void closearc(Track &track, int band);

  StationOptions options_;
  std::vector<SimulatedSatellite> satellites_;
  StationFrame station_;
  long long epoch_ = 0;
  long long epochs_ = 0;
  std::uint64_t state_;
  std::vector<Track> tracks_;
  // The truth per system (index in the plans) and band.
  std::array<std::array<Accumulator, 3>, 4> residuals_{};
  std::array<long long, 4> flaggedslips_{};
  std::array<long long, 4> unflaggedslips_{};
  std::array<long long, 4> observations_{};  // epochs with the first band
  std::array<long long, 4> observedabove_{}; // of them above kTruthMask
  std::array<long long, 4> expected_{};      // epochs above 0 degrees
  std::array<long long, 4> expectedabove_{}; // above kTruthMask
  double lowest_ = 90.0;                     // [deg] lowest elevation logged
};

} // namespace zenitrax
