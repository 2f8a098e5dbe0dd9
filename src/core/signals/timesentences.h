#pragma once
// The sentences that carry a time and a position (RMC, GGA, GLL, ZDA), read
// for the signal-aware survey: its epochs, clock and position fixes.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

struct TimeSentence {
  std::optional<double> secondofday; // [s] UTC, as the sentence has it
  std::optional<std::int32_t> day;   // days since 1970-01-01 (RMC, ZDA)
  bool valid = false;                // the receiver says its data is good (RMC, GLL status A; GGA quality above 0; ZDA)
  std::optional<double> latitude;    // [deg] north positive
  std::optional<double> longitude;   // [deg] east positive
  std::optional<double> speed;       // [m/s] over ground (RMC)
};

// Reads a checked sentence of type RMC, GGA, GLL or ZDA (any talker); star is
// the index of its "*". Nothing for any other type. Fields that do not read
// are left out, the rest is kept.
std::optional<TimeSentence> readtimesentence(std::string_view sentence, std::size_t star);

// Takes what a time sentence says: its time names the epoch; a valid one
// moves the survey clock and adds its fix.
void taketimesentence(SignalSurvey &survey, const TimeSentence &sentence);

} // namespace zenitrax
