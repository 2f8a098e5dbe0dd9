#pragma once
// Taking GSV readings into the signal-aware survey, and the epochs that
// give the combined layer one report per satellite.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/nmea/gsvreading.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

// Takes a GSV reading: every block with a satellite number 1..1023 in its
// system's numbering and an SNR of 0..99 (0 or empty: in view, not tracked)
// is a report of its (system, signal) layer; blocks whose position lies
// outside the grids count without a cell. A reading that is not whole, or
// whose signal ID field is not one hexadecimal digit, is left out entirely.
void takegsv(SignalSurvey &survey, const GsvReading &reading);

// A whole GSV reading whose signal ID was read: what takeblocks takes.
struct GsvBlocks {
  std::array<char, 2> talker{};
  std::uint8_t message = 0;
  std::uint8_t signal = kUnspecifiedSignal;
  int count = 0; // 0..GsvReading::kMaxBlocks
  std::array<SignalBlock, GsvReading::kMaxBlocks> blocks;
};
// The reading as takeblocks takes it; false when takegsv would leave it out.
bool gsvblocks(const GsvReading &reading, GsvBlocks &out);

// Where the last sentences found their layers and the epoch's held reports:
// a stream's next sentence nearly always goes to the same places. Never part
// of the survey; every hint is checked against the survey before it is used,
// so a stale one (the survey loaded, reset or fed elsewhere) costs only a
// search, and the survey comes out the same with or without hints.
struct IntakeHints {
  // The layers of the systems up to SBAS by system and signal: indices in
  // SignalSurvey::layers (kNone: not known yet).
  static constexpr std::size_t kSystems = 8;
  static constexpr std::size_t kSignals = 16;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  using SignalIndices = std::array<std::uint32_t, kSignals>;
  std::array<SignalIndices, kSystems> bysignal = [] {
    std::array<SignalIndices, kSystems> none;
    for (SignalIndices &indices : none) indices.fill(kNone);
    return none;
  }();
  // The layers of talkers of no known system, the last few found.
  struct Layer {
    std::uint32_t order = 0xFFFFFFFF; // LayerKey::order(); no layer has this one
    std::uint32_t index = 0;          // in SignalSurvey::layers
  };
  std::array<Layer, 16> layers{};
  std::size_t nextlayer = 0;  // the entry replaced next
  std::size_t heldreport = 0; // in EpochState::reports: after the last one found or added
  std::size_t cycle = 0;      // in EpochState::cycles: the last sentence's
};

// takegsv for a reading gsvblocks accepted.
void takeblocks(SignalSurvey &survey, IntakeHints &hints, const GsvBlocks &reading);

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

// Whether an epoch's held reports are as the reading keeps them: each a
// satellite of its system's numbering with a cell or none and a C/N0 a GSV
// sentence can give, in the order the reading searches them by, no satellite
// twice. What a survey file gives back must be.
bool heldreportsvalid(const std::vector<EpochReport> &reports);

} // namespace zenitrax
