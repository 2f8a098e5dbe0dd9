#pragma once
// What one reading of a GSV sentence found, for the signal-aware survey: the
// same blocks the sky grids took, the talker and the signal ID.

#include <array>
#include <string_view>

#include "core/sky/skystate.h"

namespace zenitrax {

struct GsvReading {
  // NMEA's 82 characters leave room for four blocks; a sentence with more
  // than this many is no receiver's and is not taken whole.
  static constexpr int kMaxBlocks = 16;

  std::array<char, 2> talker{};
  int message = 0; // the message number digit
  int count = 0;   // blocks in `blocks`
  std::array<SatEntry, kMaxBlocks> blocks{};
  // Read to its end: every block converted and at most kMaxBlocks of them.
  bool whole = false;
  // The field after the last block (NMEA 4.10 signal ID); empty when the
  // sentence has none. Points into the sentence.
  std::string_view signal;
};

} // namespace zenitrax
