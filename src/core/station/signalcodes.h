#pragma once
// How a station file's observation codes meet the survey's signals: the
// NMEA 4.11 signal ID that names the same signal (the signal-aware survey's
// layers are keyed by it, whatever the input), the talker whose numbering
// a RINEX satellite number is kept in, and strengths written as flags.

#include <array>
#include <cstdint>

#include "core/signals/systemtable.h"
#include "core/station/observationepoch.h"

namespace zenitrax {

// The NMEA 4.11 signal ID of an observation code's signal (band digit and
// attribute); 0 where NMEA names no such signal (GLONASS's CDMA bands, for
// one): those observations count in the quality measures only.
std::uint8_t nmeasignal(GnssSystem system, ObservationCode code);

// The RINEX band digit ('1'..'9') of an NMEA 4.11 signal ID of a system,
// as nmeasignal maps its codes; 0 where no code maps to the signal.
char rinexband(GnssSystem system, std::uint8_t signal);

// The talker and satellite number an NMEA 4.11 receiver would report a
// RINEX satellite under, so that a station day and a receiver's day of the
// same sky fill the same layers. Number 0: the satellite has no NMEA
// number (an SBAS number outside 120..158) and is left out.
struct NmeaSatellite {
  std::array<char, 2> talker{};
  std::uint16_t number = 0;
};
NmeaSatellite nmeasatellite(GnssSystem system, int rinexnumber);

// The middle [dB-Hz] of the range a 1..9 strength flag stands for (RINEX:
// 1 below 12 dB-Hz, 2 for 12-17, ... 8 for 48-53, 9 for 54 and above); 0 for
// anything else.
double strengthfromflag(int flag);

} // namespace zenitrax
