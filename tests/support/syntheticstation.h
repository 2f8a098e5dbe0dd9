#pragma once
// Station epochs made from known truth: a range, an ionosphere, code errors
// and carrier ambiguities per band. The quality tests feed them and compare
// what comes out with what went in.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/quality/stationquality.h"

namespace zenitrax::testing {

// A header of the given observation codes per system ("C1C L1C C2W L2W").
StationHeader stationheader(std::initializer_list<std::pair<GnssSystem, std::string_view>> types,
                            double interval = 30.0);

inline constexpr int kHeaderChannel = -100; // the channel the header gives

// What one satellite sends at one epoch; arrays by band digit.
struct SatelliteTruth {
  GnssSystem system = GnssSystem::gps;
  int number = 1;
  double range = 2.2e7;                // [m]
  double ionosphere = 3.0;             // [m] of delay at 1575.42 MHz, scaled to each band as 1/f^2
  std::array<double, 10> codeerror{};  // [m] multipath and noise of each band's code
  std::array<double, 10> ambiguity{};  // [cycles] of each band's phase
  std::array<double, 10> phaseerror{}; // [m] noise of each band's phase
  double strength = 45.0;              // [dB-Hz] of every band
  std::array<std::uint8_t, 10> lli{};  // loss of lock indicator of each band's phase
  std::array<bool, 10> missing{};      // bands the record leaves blank
  int channel = kHeaderChannel;        // GLONASS: the frequency channel it sends on
  LookAngles angles{180.0, 45.0};
  OrbitAnswer answer = OrbitAnswer::ok;
};

// An epoch of the satellites, with their geometry in the same order.
struct SyntheticEpoch {
  ObservationEpoch epoch;
  std::vector<SatelliteGeometry> geometry;
  std::vector<ExpectedSatellite> expected; // the placed ones at 0 degrees or above
};

SyntheticEpoch syntheticepoch(const StationHeader &header, double gpstime, const std::vector<SatelliteTruth> &truths);

// Takes it into quality, expecting every placed satellite.
void feed(StationQuality &quality, const StationHeader &header, const SyntheticEpoch &synthetic);

// A smooth pass: the range changes by about 800 m/s, the ionosphere slowly.
SatelliteTruth passat(GnssSystem system, int number, double seconds);

// Noise that the same seed repeats anywhere: uniform in [-1, 1).
class Repeatable {
public:
  explicit Repeatable(std::uint64_t seed) : state_(seed) {}
  double next();

private:
  std::uint64_t state_;
};

} // namespace zenitrax::testing
