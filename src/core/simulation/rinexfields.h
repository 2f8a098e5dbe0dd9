#pragma once
// The fixed columns the simulator's station files are written in: header
// lines with their label in columns 61-80, navigation numbers in 19
// columns, observations in 14 with three decimals.

#include <string>
#include <string_view>

#include "core/station/gnsstime.h"

namespace zenitrax {

// content padded (or cut) to 60 columns, then the label.
void appendheaderline(std::string &out, std::string_view content, std::string_view label);
// " 1.234567890123E+04": 19 columns, 13 significant digits.
void appendnavigationnumber(std::string &out, double value);
// A number right-aligned in width columns with three decimals (F14.3 for
// width 14); blanks when it does not fit, as an observation too large for
// its field is no observation.
void appendfixed3(std::string &out, double value, int width);
// "2024 05 06 00 10 00" of a calendar time in whole seconds.
void appendrecordtime(std::string &out, const CalendarTime &time);

} // namespace zenitrax
