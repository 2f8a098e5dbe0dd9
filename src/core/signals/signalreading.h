#pragma once
// Taking GSV readings into the signal-aware survey, and the epochs that
// give the combined layer one report per satellite.

#include "core/nmea/gsvreading.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// Takes a GSV reading: every block with a satellite number 1..1023 in its
// system's numbering and an SNR of 0..99 (0 or empty: in view, not tracked)
// is a report of its (system, signal) layer; blocks whose position lies
// outside the grids count without a cell. A reading that is not whole, or
// whose signal ID field is not one hexadecimal digit, is left out entirely.
void takegsv(SignalSurvey &survey, const GsvReading &reading);

// A time sentence named this time of day [s]: a different time from the
// epoch's own closes the epoch under way.
void notesentencetime(SignalSurvey &survey, double secondofday);

// Closes the epoch under way: its reports go to the combined layer and to
// the slice of the day the survey clock stands in.
void closeepoch(SignalSurvey &survey);

// A copy with the epoch under way closed: what the site products read, so
// that they do not wait for the next epoch to start.
SignalSurvey settledsurvey(const SignalSurvey &survey);

// The UTC day the clock stands in (days since 1970-01-01), or kUndatedDay.
std::int32_t surveyday(const SurveyClock &clock);

} // namespace zenitrax
