/*
 * Translates RINEX terms into NMEA ones: observation codes into signal IDs through one table per
 * system, and satellite numbers into a talker with its number. rinexband goes the other way by
 * searching through nmeasignal, so the tables remain the single source for both directions. Zero,
 * or a default NmeaSatellite, means there is no counterpart. strengthfromflag stands apart and
 * turns a strength digit into dB-Hz.
 */
#include "core/station/signalcodes.h"

#include <string_view>

namespace zenitrax {
namespace {

struct CodeSignal {
  char band;
  std::string_view attributes; // any of these
  std::uint8_t signal;
};

// Compares band and attribute only, so C1C, L1C and S1C share a signal. A blank attribute is in no
// row and gives 0. No table repeats a letter within a band, so the order of rows does not matter;
// a new row should keep it so.
template <std::size_t N>
std::uint8_t lookup(const std::array<CodeSignal, N> &table, ObservationCode code) {
  for (const CodeSignal &row : table)
    if (row.band == code.band() && row.attributes.find(code.attribute()) != std::string_view::npos) return row.signal;
  return 0;
}

// Band digit and attribute letters to the NMEA 4.11 signal IDs of the
// systems table (systemtable.h names them).
constexpr std::array<CodeSignal, 8> kGps{{
    {'1', "C", 1},
    {'1', "PWYN", 2},
    {'1', "MSLX", 3}, // the military and modernised L1 signals: NMEA's L1 M is the nearest it names
    {'2', "PWYDN", 4},
    {'2', "S", 5},
    {'2', "LXM", 6},
    {'5', "I", 7},
    {'5', "QX", 8},
}};
constexpr std::array<CodeSignal, 4> kGlonass{{
    {'1', "C", 1},
    {'1', "P", 2},
    {'2', "C", 3},
    {'2', "P", 4},
}};
constexpr std::array<CodeSignal, 7> kGalileo{{
    {'5', "IQX", 1},
    {'7', "IQX", 2},
    {'8', "IQX", 3},
    {'6', "A", 4},
    {'6', "BCXZ", 5},
    {'1', "A", 6},
    {'1', "BCXZ", 7},
}};
constexpr std::array<CodeSignal, 9> kBeidou{{
    {'2', "IX", 1},
    {'2', "Q", 2},
    {'1', "DPXSLZ", 3},
    {'1', "A", 4},
    {'5', "DPX", 5},
    {'7', "DPZ", 6},
    {'8', "DPX", 7},
    {'6', "IX", 8},
    {'6', "Q", 9},
}};
// Band 7 is split between two tables: I, Q and X give 11 here, while D, P and Z give 6 in kBeidou.
constexpr std::array<CodeSignal, 1> kBeidouB2I{{{'7', "IQX", 11}}};
constexpr std::array<CodeSignal, 9> kQzss{{
    {'1', "C", 1},
    {'1', "S", 2},
    {'1', "LX", 3},
    {'1', "Z", 4},
    {'2', "S", 5},
    {'2', "LX", 6},
    {'5', "IDZ", 7},
    {'5', "QPX", 8},
    {'6', "SLXEZ", 9},
}};
constexpr std::array<CodeSignal, 2> kNavic{{
    {'5', "ABCX", 1},
    {'9', "ABCX", 2},
}};

} // namespace

std::uint8_t nmeasignal(GnssSystem system, ObservationCode code) {
  switch (system) {
  case GnssSystem::gps: return lookup(kGps, code);
  case GnssSystem::glonass: return lookup(kGlonass, code);
  case GnssSystem::galileo: return lookup(kGalileo, code);
  case GnssSystem::beidou:
    if (const std::uint8_t b2i = lookup(kBeidouB2I, code); b2i != 0) return b2i;
    return lookup(kBeidou, code);
  case GnssSystem::qzss: return lookup(kQzss, code);
  case GnssSystem::navic: return lookup(kNavic, code);
  // The attribute is ignored, so band 1 gives signal 1 whether the code ends in C or X.
  case GnssSystem::sbas: return code.band() == '1' ? std::uint8_t{1} : std::uint8_t{0};
  case GnssSystem::all:
  case GnssSystem::other: break;
  }
  return 0;
}

char rinexband(GnssSystem system, std::uint8_t signal) {
  // nmeasignal returns 0 for unlisted codes, so without this check a search for 0 would match the
  // first such code and return its band.
  if (signal == 0) return 0;
  // Tries codes in ascending order until one maps back to the signal. GPS signal 7 matches nothing
  // in bands 1 and 2 and is found at band 5, attribute I. The letter C is arbitrary, since lookups
  // ignore the type. The result is a digit character, or the null character when nothing matches.
  for (char band = '1'; band <= '9'; ++band)
    for (char attribute = 'A'; attribute <= 'Z'; ++attribute)
      if (nmeasignal(system, ObservationCode{{'C', band, attribute}}) == signal) return band;
  return 0;
}

NmeaSatellite nmeasatellite(GnssSystem system, int rinexnumber) {
  const auto number = [](int n) { return static_cast<std::uint16_t>(n); };
  if (rinexnumber < 1 || rinexnumber > 199) return {};
  switch (system) {
  case GnssSystem::gps: return {{'G', 'P'}, number(rinexnumber)};
  case GnssSystem::glonass:
    // GLONASS talkers number the slots from 65.
    return rinexnumber <= 32 ? NmeaSatellite{{'G', 'L'}, number(64 + rinexnumber)} : NmeaSatellite{};
  case GnssSystem::galileo: return {{'G', 'A'}, number(rinexnumber)};
  case GnssSystem::beidou: return {{'G', 'B'}, number(rinexnumber)};
  case GnssSystem::qzss: return {{'G', 'Q'}, number(rinexnumber)};
  case GnssSystem::navic: return {{'G', 'I'}, number(rinexnumber)};
  case GnssSystem::sbas:
    // The GPS talker numbers SBAS PRNs 120..151 as 33..64 and 152..158 as themselves.
    if (rinexnumber >= 20 && rinexnumber <= 51) return {{'G', 'P'}, number(rinexnumber + 13)};
    // The RINEX number is the PRN less 100: 20 (PRN 120) became 33 above, and 52 (PRN 152) becomes
    // 152 here.
    if (rinexnumber >= 52 && rinexnumber <= 58) return {{'G', 'P'}, number(rinexnumber + 100)};
    return {};
  case GnssSystem::all:
  case GnssSystem::other: break;
  }
  return {};
}

// Gives the middle of the flag's range: flag 5 covers 30 to 36 and gives 33, flag 1 lies below 12
// and gives 6. The open-ended flag 9 is treated as 54 to 60 and gives 57. Digits outside 1 to 9
// give 0.
double strengthfromflag(int flag) {
  if (flag < 1 || flag > 9) return 0.0;
  if (flag == 1) return 6.0;
  // Flag f covers 12 + 6 (f - 2) up to 6 dB-Hz above; 9 is open above 54.
  return 12.0 + 6.0 * (flag - 2) + 3.0;
}

} // namespace zenitrax
