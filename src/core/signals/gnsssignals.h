#pragma once
// Who sent a satellite report: the system behind a talker and satellite
// number, and the names of the signals of NMEA 4.11.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

struct SatelliteIdentity {
  GnssSystem system = GnssSystem::other;
  int number = 0; // in the system's own numbering (a combined talker's 301 is Galileo 1)
};

// The system of a satellite reported under this two-character talker. GP,
// GL, GA, GB and BD, GQ and QZ, GI name their system (GP's numbers 33-64 and
// 152-158 are SBAS, 193-202 QZSS); GN is split by the NMEA 4.10 number ranges.
// Anything else is GnssSystem::other.
SatelliteIdentity satelliteidentity(std::string_view talker, int number);

// "GPS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC", "SBAS"; "all" for
// the combined layer; the talker itself for GnssSystem::other.
std::string systemname(GnssSystem system, const std::array<char, 2> &talker = {});
std::string systemname(const LayerKey &key);

// The name of a signal ID in its system, as the NMEA 4.11 table has it
// ("L1 C/A", "E5a", "B1I"); "unspecified" for 0; "signal N" for an ID the
// table does not name.
std::string signalname(GnssSystem system, std::uint8_t signal);

// The GSV signal ID field: empty or "0" is kUnspecifiedSignal; one
// hexadecimal digit 1-F is that signal. False for anything else.
bool readsignalid(std::string_view field, std::uint8_t &signal);

// Whether the signal lies in the upper L band (L1, E1, B1, G1 around
// 1.6 GHz), where foliage weakens signals most. Unspecified counts as upper:
// one-band receivers track L1.
bool upperband(GnssSystem system, std::uint8_t signal);

} // namespace zenitrax
