#pragma once
// Every broadcast ephemeris a station's navigation files gave, by system and
// satellite, sorted by reference time so that the one nearest an epoch is
// found by a binary search. The navigation reader fills it; lookangles reads it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/signals/systemtable.h"

namespace zenitrax {

// A Keplerian ephemeris (GPS and QZSS LNAV, Galileo I/NAV and F/NAV, BeiDou
// D1 and D2, NavIC) as the broadcast gives it, its times made whole.
struct KeplerEphemeris {
  double toe = 0.0;     // [s GPS time since 1980-01-06] reference time of the ephemeris
  double toeweek = 0.0; // [s] the same, as seconds of the week of the system's own time scale
  double sqrta = 0.0;   // [m^0.5]
  double eccentricity = 0.0;
  double meananomaly = 0.0;     // [rad] M0
  double meanmotiondelta = 0.0; // [rad/s] delta n
  double perigee = 0.0;         // [rad] argument of perigee omega
  double ascendingnode = 0.0;   // [rad] Omega0
  double nodedot = 0.0;         // [rad/s] rate of right ascension
  double inclination = 0.0;     // [rad] i0
  double inclinationdot = 0.0;  // [rad/s] IDOT
  double cuc = 0.0, cus = 0.0;  // [rad] argument of latitude harmonics
  double crc = 0.0, crs = 0.0;  // [m] orbit radius harmonics
  double cic = 0.0, cis = 0.0;  // [rad] inclination harmonics
  int issue = 0;                // IODE / IODnav / AODE
  std::uint16_t health = 0;     // the system's health word as broadcast
  bool healthy = true;          // read from health the way the system defines it
  bool fnav = false;            // Galileo: from the F/NAV message (else I/NAV)
};

// A GLONASS FDMA ephemeris: a PZ-90 state vector with the luni-solar
// accelerations, integrated from tb.
struct GlonassEphemeris {
  double tb = 0.0;                      // [s GPS time since 1980-01-06] time of the state vector
  std::array<double, 3> position{};     // [m] Earth-fixed
  std::array<double, 3> velocity{};     // [m/s]
  std::array<double, 3> acceleration{}; // [m/s^2] luni-solar, constant over the interval
  int channel = 0;                      // frequency channel -7..+6
  bool healthy = true;
};

// The highest satellite number any system is read with (BeiDou's 63 fit).
inline constexpr int kMaxOrbitNumber = 63;

struct SatelliteEphemerides {
  std::vector<KeplerEphemeris> kepler;   // sorted by toe
  std::vector<GlonassEphemeris> glonass; // sorted by tb
};

struct Navigation {
  // [system as its GnssSystem number][satellite number 1..63]
  std::array<std::array<SatelliteEphemerides, kMaxOrbitNumber + 1>, 8> satellites{};

  std::array<std::uint64_t, 16> records{}; // ephemerides read, by GnssSystem number
  std::uint64_t damaged = 0;               // records that could not be read, skipped
  std::uint64_t duplicates = 0;            // an ephemeris already held (merged files repeat them)
  // Records of kinds that carry no orbit this reader uses ("EPH CNAV",
  // "EPH SBAS", "STO", "ION", "EOP"), with how many of each were skipped.
  struct Skipped {
    std::string kind;
    std::uint64_t count = 0;
  };
  std::vector<Skipped> skipped;
  // GLONASS frequency channel by slot, from the GLONASS records; unknown: kNoChannel.
  static constexpr int kNoChannel = -99;
  std::array<int, kMaxOrbitNumber + 1> glonasschannel = [] {
    std::array<int, kMaxOrbitNumber + 1> none{};
    none.fill(kNoChannel);
    return none;
  }();

  const SatelliteEphemerides *find(GnssSystem system, int number) const;
  SatelliteEphemerides *find(GnssSystem system, int number);
  std::uint64_t skippedcount(std::string_view kind) const;
  std::uint64_t skippedtotal() const;
};

} // namespace zenitrax
