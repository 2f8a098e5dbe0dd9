#pragma once
// What one reading of a GSV sentence found, for the signal-aware survey: the
// same blocks the sky grids took, packed as they are read, the talker and
// the signal ID.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/sky/skystate.h"

namespace zenitrax {

// One GSV block as the signal-aware survey takes it: six bytes, the range
// checks made once, as the block is read.
struct SignalBlock {
  static constexpr std::uint8_t kNoCell = 0xFF;
  static constexpr std::uint8_t kBadSnr = 0xFF;
  std::uint16_t prn = 0;            // 0 for any number outside 1..65535: no system's satellite
  std::uint16_t azimuth = 0;        // [deg] 0..359 when elevation is not kNoCell
  std::uint8_t elevation = kNoCell; // [deg] 0..90; kNoCell: position unknown or outside the grids
  std::uint8_t snr = kBadSnr;       // [dB-Hz] 0..99 (0: not tracked); kBadSnr: the block is left out
};

inline SignalBlock signalblock(const SatEntry &entry) {
  // Selections rather than branches: a dual-band day has millions of blocks.
  const bool numbered = entry.prn >= 1 && entry.prn <= 0xFFFF;
  const bool incell = entry.positionknown & (static_cast<std::uint32_t>(entry.elevation) <= 90) &
                      (static_cast<std::uint32_t>(entry.azimuth) <= 359);
  const bool snr = static_cast<std::uint32_t>(entry.snr) <= 99;
  SignalBlock block;
  block.prn = static_cast<std::uint16_t>(numbered ? entry.prn : 0);
  block.azimuth = static_cast<std::uint16_t>(incell ? entry.azimuth : 0);
  block.elevation = static_cast<std::uint8_t>(incell ? entry.elevation : SignalBlock::kNoCell);
  block.snr = static_cast<std::uint8_t>(snr ? entry.snr : SignalBlock::kBadSnr);
  return block;
}

struct GsvReading {
  // NMEA's 82 characters leave room for four blocks; a sentence with more
  // than this many is no receiver's and is not taken whole.
  static constexpr int kMaxBlocks = 16;

  std::array<char, 2> talker{};
  int message = 0; // the message number digit
  int count = 0;   // blocks in `blocks`
  std::array<SignalBlock, kMaxBlocks> blocks{};
  // Read to its end: every block converted and at most kMaxBlocks of them.
  bool whole = false;
  // The field after the last block (NMEA 4.10 signal ID); empty when the
  // sentence has none. Points into the sentence.
  std::string_view signal;
};

} // namespace zenitrax
