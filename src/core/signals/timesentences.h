#pragma once
// The sentences that carry a time and a position (RMC, GGA, GLL, ZDA), read
// for the signal-aware survey: its epochs, clock and position fixes.

#include <array>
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

// The last few sentences of each type and what they said. A receiver's next
// sentence of a type nearly always differs from one of its last ones only in
// the time (a still receiver's position wanders between a few values): then
// only the time is read again. Never part of the survey; the reading is the
// same with or without it.
struct TimeSentenceMemory {
  struct Kept {
    // The bytes that decided the reading: before "*", or up to and with the
    // comma after the last field read; empty when nothing is kept.
    std::array<char, 128> text{};
    std::size_t length = 0;
    bool toend = false;       // the last field read ran to the "*"
    std::size_t timefrom = 0; // the time field: text[timefrom, timeto)
    std::size_t timeto = 0;
    TimeSentence read;
  };
  struct Kinds {
    std::array<Kept, 4> kept{};
    std::size_t next = 0; // the one replaced next
  };
  std::array<Kinds, 4> kept{}; // RMC, GGA, GLL, ZDA
};

// readtimesentence, the same results, quicker for a sentence that repeats
// the last one of its type but for the time.
std::optional<TimeSentence> readtimesentence(std::string_view sentence, std::size_t star, TimeSentenceMemory &memory);

// Takes what a time sentence says: its time names the epoch; a valid one
// moves the survey clock and adds its fix.
void taketimesentence(SignalSurvey &survey, const TimeSentence &sentence);

} // namespace zenitrax
