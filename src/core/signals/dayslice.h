#pragma once
// One UTC day of a survey, as a survey of its own: what a comparison of two
// days of one survey file reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

// "2025-03-01" as a day number (days since 1970-01-01); nothing for any other
// text or an impossible date.
std::optional<std::int32_t> parsedate(std::string_view text);

// The days the survey holds, "2025-03-01, 2025-03-02" ("" for none; the
// undated stretch before the first date is no day).
std::string daylist(const SignalSurvey &survey);

// The survey of that day alone, or nothing when the survey holds no such day.
// A day slice keeps only the combined layer: it stands in for the layers
// too, so the day's horizon is estimated from each satellite's best signal.
// The position and the clock stay the whole survey's (one site).
std::optional<SignalSurvey> surveyofday(const SignalSurvey &survey, std::int32_t day);

} // namespace zenitrax
