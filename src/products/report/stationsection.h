#pragma once
// The site report's tables of the figures station operators judge a site
// by, for a survey read from station files: observed against expected,
// code multipath per band and by elevation, cycle slips, the lowest
// elevation, the receiver and antenna, and what a reader must know beside
// them (observations no orbit placed, strengths written as flags).

#include <string>

#include "core/survey/stationintake.h"

namespace zenitrax {

// HTML: the tables and notes, each table a <table>, each note a <p>. The
// intake is settled (settlestation).
std::string stationqualityhtml(const StationIntake &intake);

} // namespace zenitrax
