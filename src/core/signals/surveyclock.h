#pragma once
// The survey's time line from the times its sentences carry.

#include <cstdint>
#include <optional>
#include <string>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

// Two times agree when the second lies at most this far before the first
// [s] (sentences of one burst out of order)...
inline constexpr double kTimeBackTolerance = 2.0;
// ...and at most this far after it [s]: a longer silence is a gap in the
// recording, accepted once the time after it is confirmed.
inline constexpr double kLongestStep = 120.0;

// A time sentence's time of day [s] and, when it carries a date, the day
// (days since 1970-01-01).
void taketime(SurveyClock &clock, double secondofday, std::optional<std::int32_t> day);

// Days since 1970-01-01 of a calendar date; nothing for an impossible date.
std::optional<std::int32_t> daynumber(int year, int month, int day);

// "2024-03-01" for a day number.
std::string datetext(std::int32_t day);
// "2024-03-01 14:05:09 UTC" for a dated time [s], "14:05:09" (time of day
// only) for an undated one.
std::string timetext(double seconds, bool dated);

} // namespace zenitrax
