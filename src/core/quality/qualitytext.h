#pragma once
// The quality figures as --stats writes them, a line each:
//   observed_expected: GPS 97.8 % (99.1 % above 10 deg), GLONASS ...
//   multipath: GPS MP1 0.41 m, MP2 0.52 m, MP5 0.30 m; Galileo MP1 ...
//   multipath_worst_sector: 200-240 deg
//   slips: GPS 12 (1 per 2140 observations), ...
//   lowest_elevation: 3.2 deg
//   receiver: TYPE, number NUMBER, version VERSION
//   antenna: TYPE, number NUMBER
// Systems in the table's order, bands by their digit; a line says "none"
// and why when there is no figure.

#include <string>

#include "core/quality/stationquality.h"

namespace zenitrax {

// The lines of figures taken from station files (finishquality first), each
// ended by "\n".
std::string qualitytext(const QualityFigures &figures);

// The same lines for a survey of no station file: NMEA carries none of it.
std::string noqualitytext();

} // namespace zenitrax
