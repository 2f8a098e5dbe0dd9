#pragma once
// The carrier of each band as RINEX 3 numbers a system's bands, and the
// order in which a system's bands are taken when one must be chosen (the
// band every satellite of the system sends comes first).

#include <span>

#include "core/signals/systemtable.h"

namespace zenitrax {

inline constexpr double kSpeedOfLight = 299792458.0; // [m/s]

// A GLONASS frequency channel that the header did not give.
inline constexpr int kUnknownGlonassChannel = 99;

// The carrier [Hz] of band (the RINEX band digit '1'..'9') of system;
// GLONASS bands 1 and 2 are one carrier per frequency channel (-7..+6).
// 0 where the system has no such band, or the channel is unknown.
double bandfrequency(GnssSystem system, char band, int glonasschannel);

// The system's bands in the order they are preferred: GPS 1 2 5;
// GLONASS 1 2 3 4 6; Galileo 1 5 7 8 6; BeiDou 2 1 7 5 8 6 (B1I, which
// every BeiDou satellite sends, before B1C); QZSS 1 2 5 6; NavIC 5 9 1;
// SBAS 1 5. Empty for a system of no such bands.
std::span<const char> bandorder(GnssSystem system);

} // namespace zenitrax
