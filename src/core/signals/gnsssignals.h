#pragma once
// Who sent a satellite report: the system behind a talker and satellite
// number, and the names of the signals of NMEA 4.11.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/signals/signalsurvey.h"
#include "core/signals/systemtable.h"

namespace zenitrax {

struct SatelliteIdentity {
  GnssSystem system = GnssSystem::other;
  int number = 0; // in the system's own numbering (a combined talker's 301 is Galileo 1)
};

// How a talker numbers its satellites: one system for all of them, or the
// GPS talker's numbering (with the ranges of the systems it reported before
// they had talkers), or the combined talker's.
struct TalkerNumbering {
  enum class Kind : std::uint8_t { one, gps, combined };
  Kind kind = Kind::one;
  GnssSystem system = GnssSystem::other; // Kind::one; GPS for Kind::gps
};

// The talkers of the systems table name their system (GP with its number
// ranges); GN is split by every system's number ranges. Anything else is
// GnssSystem::other.
constexpr TalkerNumbering talkernumbering(std::string_view talker) {
  if (talker == kCombinedTalker) return {TalkerNumbering::Kind::combined};
  for (const SystemRow &row : kSystems)
    for (const std::string_view own : row.talkers)
      if (!own.empty() && own == talker)
        return {row.system == GnssSystem::gps ? TalkerNumbering::Kind::gps : TalkerNumbering::Kind::one, row.system};
  return {};
}

// The system of one satellite number under a talker's numbering: read once
// per sentence, applied to each of its blocks.
constexpr SatelliteIdentity identify(TalkerNumbering talker, int number) {
  if (talker.kind == TalkerNumbering::Kind::one) return {talker.system, number};
  // Each system's satellites are counted in their own numbering.
  for (const SystemRow &row : kSystems)
    for (const NumberRange &range : row.ranges)
      if (number >= range.low && number <= range.high &&
          (talker.kind == TalkerNumbering::Kind::combined || range.gpstalker))
        return {row.system, number - range.offset};
  return {talker.kind == TalkerNumbering::Kind::gps ? GnssSystem::gps : GnssSystem::other, number};
}

// The system of a satellite reported under this two-character talker.
inline SatelliteIdentity satelliteidentity(std::string_view talker, int number) {
  return identify(talkernumbering(talker), number);
}

// The name of the systems table ("GPS", "BeiDou"); "all" for the combined
// layer; "talker " and the talker itself for GnssSystem::other.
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
