#pragma once
// Where a satellite is at an instant, from its broadcast ephemeris: the
// Keplerian orbits of GPS, QZSS, Galileo, BeiDou and NavIC, and GLONASS's
// state vectors integrated in time.

#include "core/orbits/lookangles.h"
#include "core/orbits/navigation.h"

namespace zenitrax {

// How far from its reference time an ephemeris is used [s]: GPS, QZSS and
// NavIC 2 h (their fit interval is 4 h centred on toe); Galileo and BeiDou
// 4 h (they are broadcast every 10 min and 1 h, older ones stay fit for
// hours); GLONASS 30 min (a state vector every 30 min, integrated outward
// from tb, degrades by metres within it and by far more beyond).
double ephemerisvalidity(GnssSystem system);

// BeiDou's geostationary satellites, whose orbits are given in a frame of their own.
bool beidougeostationary(int number);

struct ChosenEphemeris {
  GnssSystem system = GnssSystem::gps;
  int number = 0;
  const KeplerEphemeris *kepler = nullptr; // one of the two is set when ok
  const GlonassEphemeris *glonass = nullptr;
};

// The healthy ephemeris nearest in time to gpstime within its validity.
OrbitAnswer chooseephemeris(const Navigation &navigation, GnssSystem system, int number, double gpstime,
                            ChosenEphemeris &out);

// The satellite's Earth-fixed position [m] at gpstime, in the frame of that same instant.
Ecef keplerposition(const KeplerEphemeris &ephemeris, GnssSystem system, int number, double gpstime);
Ecef glonassposition(const GlonassEphemeris &ephemeris, double gpstime);
Ecef satelliteposition(const ChosenEphemeris &chosen, double gpstime);

} // namespace zenitrax
