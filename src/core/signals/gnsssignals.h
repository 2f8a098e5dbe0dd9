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

// How a talker numbers its satellites: one system for all of them, or the
// GPS talker's numbering (with SBAS and QZSS ranges), or the combined talker's.
struct TalkerNumbering {
  enum class Kind : std::uint8_t { one, gps, combined };
  Kind kind = Kind::one;
  GnssSystem system = GnssSystem::other; // Kind::one only
};

// GP, GL, GA, GB and BD, GQ and QZ, GI name their system (GP's numbers 33-64
// and 152-158 are SBAS, 193-202 QZSS); GN is split by the NMEA 4.10 number
// ranges. Anything else is GnssSystem::other.
inline TalkerNumbering talkernumbering(std::string_view talker) {
  if (talker.size() != 2) return {};
  // Two characters as one number: one switch instead of string compares.
  switch (static_cast<unsigned char>(talker[0]) << 8 | static_cast<unsigned char>(talker[1])) {
  case 'G' << 8 | 'P': return {TalkerNumbering::Kind::gps};
  case 'G' << 8 | 'N': return {TalkerNumbering::Kind::combined};
  case 'G' << 8 | 'L': return {TalkerNumbering::Kind::one, GnssSystem::glonass};
  case 'G' << 8 | 'A': return {TalkerNumbering::Kind::one, GnssSystem::galileo};
  case 'G' << 8 | 'B':
  case 'B' << 8 | 'D': return {TalkerNumbering::Kind::one, GnssSystem::beidou};
  case 'G' << 8 | 'Q':
  case 'Q' << 8 | 'Z': return {TalkerNumbering::Kind::one, GnssSystem::qzss};
  case 'G' << 8 | 'I': return {TalkerNumbering::Kind::one, GnssSystem::navic};
  default: break;
  }
  return {};
}

// The system of one satellite number under a talker's numbering: read once
// per sentence, applied to each of its blocks.
inline SatelliteIdentity identify(TalkerNumbering talker, int number) {
  const auto between = [number](int low, int high) { return number >= low && number <= high; };
  switch (talker.kind) {
  case TalkerNumbering::Kind::one: return {talker.system, number};
  case TalkerNumbering::Kind::combined:
    // Every system in one range; each system's satellites are counted in
    // their own numbering.
    if (between(65, 96)) return {GnssSystem::glonass, number};
    if (between(301, 399)) return {GnssSystem::galileo, number - 300};
    if (between(401, 499)) return {GnssSystem::beidou, number - 400};
    if (!between(1, 64) && !between(152, 158) && !between(193, 202)) return {GnssSystem::other, number};
    [[fallthrough]]; // the GPS talker's own ranges
  case TalkerNumbering::Kind::gps:
    if (between(33, 64) || between(152, 158)) return {GnssSystem::sbas, number};
    if (between(193, 202)) return {GnssSystem::qzss, number};
    return {GnssSystem::gps, number};
  }
  return {GnssSystem::other, number};
}

// The system of a satellite reported under this two-character talker.
inline SatelliteIdentity satelliteidentity(std::string_view talker, int number) {
  return identify(talkernumbering(talker), number);
}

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
