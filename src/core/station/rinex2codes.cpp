/*
 * Builds a three-character code from a two-character type: the letter and band carry over, and the
 * attribute comes from the system and band. For types other than C and P, it can also depend on
 * which codes the file lists.
 */
#include "core/station/rinex2codes.h"

#include <algorithm>

namespace zenitrax {

ObservationCode rinex3code(const Rinex2Type &type, char system, const std::vector<Rinex2Type> &listed) {
  const auto has = [&listed](char a, char b) {
    return std::find(listed.begin(), listed.end(), Rinex2Type{a, b}) != listed.end();
  };
  ObservationCode code;
  const char band = type[1];
  code.text = {type[0] == 'P' ? 'C' : type[0], band, ' '};
  if (band < '0' || band > '9') {
    code.text[0] = type[0]; // no RINEX 3 counterpart: kept as written so that its values are still read
    return code;
  }
  const char pattribute = system == 'R' ? 'P' : 'W';
  const bool civil = (band == '1' && (system == 'G' || system == 'R' || system == 'J' || system == 'S')) ||
                     (band == '2' && (system == 'G' || system == 'R' || system == 'J'));
  const char cattribute = civil ? 'C' : 'X';
  if (type[0] == 'P') {
    code.text[2] = pattribute;
  } else if (type[0] == 'C' || !civil) {
    code.text[2] = cattribute;
  } else if (band == '1') {
    // On GPS, L1 gives L1W when P1 is listed without C1, and L1C otherwise, even when neither is
    // listed.
    code.text[2] = has('C', '1') || !has('P', '1') ? cattribute : pattribute;
  } else {
    // Here the default is the other way round: on GPS, L2 gives L2C only when C2 is listed without
    // P2.
    code.text[2] = has('P', '2') || !has('C', '2') ? pattribute : cattribute;
  }
  return code;
}

bool validrinex2type(std::string_view type) {
  return type.size() == 2 && type[0] >= 'A' && type[0] <= 'Z' &&
         ((type[1] >= '0' && type[1] <= '9') || (type[1] >= 'A' && type[1] <= 'Z'));
}

} // namespace zenitrax
