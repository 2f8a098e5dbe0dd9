#pragma once
// RINEX 2 observation types ("C1", "P2", "L1") in RINEX 3 terms, per system:
// one vocabulary for every later stage. C1 -> C1C; P1 -> C1W (C1P for
// GLONASS); C2 -> C2C; P2 -> C2W (C2P). A band's L, D and S follow its code:
// band 1 the C/A code when C1 is listed, else P1; band 2 the P code when P2
// is listed, else C2. Bands 5 to 8 and every band of Galileo, BeiDou, NavIC
// and SBAS take attribute X. A type with no band digit ("LA") keeps its two
// letters and a blank attribute, so that its values are still read.

#include <array>
#include <string_view>
#include <vector>

#include "core/station/observationepoch.h"

namespace zenitrax {

using Rinex2Type = std::array<char, 2>;

// The code of one type for the system of RINEX letter system, given every
// type the file lists.
ObservationCode rinex3code(const Rinex2Type &type, char system, const std::vector<Rinex2Type> &listed);
// Two upper-case characters, the second a band digit or a letter.
bool validrinex2type(std::string_view type);

} // namespace zenitrax
