#pragma once
// A synthetic GNSS receiver: satellites on circular orbits seen from a site
// whose skyline (buildings, trees) weakens or hides them. Deterministic for a
// seed, so it serves as demo data, benchmark input and test fixture.
//
// The single-band receiver sends one burst of GGA, GSA, RMC, GLL and the GP
// and GL GSV cycles per second. The dual-band one sends what a four-system
// L1/L5 receiver sends in NMEA 4.11: GN position sentences and one GSV cycle
// per system and signal, each sentence ending in its signal ID.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/simulation/simulatedsite.h"

namespace zenitrax {

enum class SimulatedReceiver {
  single, // GPS and GLONASS (and Galileo at the harbour) on L1, NMEA 3
  dual,   // GPS, GLONASS, Galileo, BeiDou on L1 and L5 (GLONASS on L1 only), NMEA 4.11
};

// "single" or "dual"; false for any other name.
bool simulatedreceivernamed(std::string_view name, SimulatedReceiver &receiver);

struct SimulationOptions {
  double hours = 24.0;
  std::uint64_t seed = 1;
  SimulatedSite site = SimulatedSite::rooftop;
  SimulatedReceiver receiver = SimulatedReceiver::single;
  // Satellites below this elevation [deg] are not reported at all.
  double elevationmask = 0.0;
  // The antenna rides in a car at about 50 km/h, turning as it goes; the
  // site's skyline turns with the car.
  bool moving = false;
};

class ReceiverSimulator {
public:
  struct Constellation; // orbits of one satellite system
  struct Signal;        // one band of one system
  explicit ReceiverSimulator(const SimulationOptions &options);

  bool done() const { return second_ >= totalseconds_; }
  long long totalseconds() const { return totalseconds_; }
  // Appends the next second's burst (CR LF line ends).
  void nextsecond(std::string &out);

  // Obstruction model of the rooftop site: elevation [deg] up to which the
  // sky at this azimuth is hidden by buildings or terrain.
  static double blockedbelow(double azimuth) { return blockedbelowat(SimulatedSite::rooftop, azimuth); }

private:
  std::uint64_t random();
  double uniform(); // [0, 1)
  void appendsentence(std::string &out, const std::string &body);
  void appendgsv(std::string &out, const char *talker, int firstprn, const Constellation &c);
  void nextsinglesecond(std::string &out);
  void nextdualsecond(std::string &out);
  // Where the antenna is and which way the car heads, at this second.
  void move();
  // The skyline's azimuth [deg] of a satellite at this azimuth, turned with the car.
  double siteazimuth(double azimuth) const;
  // C/N0 [dB-Hz] of a signal from this elevation and azimuth; 0 when not tracked.
  double signalstrength(double elevation, double azimuth, bool l5);

  long long second_ = 0;
  long long totalseconds_ = 0;
  std::uint64_t state_;
  SimulatedSite site_;
  SimulatedReceiver receiver_;
  double mask_;
  bool moving_;
  double latitude_;      // [deg] of the antenna
  double longitude_;     // [deg]
  double heading_ = 0.0; // [deg] of the car
  double speed_ = 0.0;   // [m/s]
};

// The whole stream in one string.
std::string simulatelog(const SimulationOptions &options);

} // namespace zenitrax
