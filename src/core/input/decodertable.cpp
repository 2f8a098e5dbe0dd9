/*
 * Scores the first bytes of a stream with each row's test and picks the row with the highest
 * score, or the last row when every test gives 0.
 */
#include "core/input/decodertable.h"

#include <array>
#include <cassert>

#include "core/input/nmeadecoder.h"
#include "core/input/stationdecoder.h"

namespace zenitrax {
namespace {

constexpr std::array<DecoderRow, 4> kDecoders{{
    {"gzip", recognisesgzip, makegzipdecoder},
    {"RINEX observations", recognisesrinexobservations, makerinexobservationdecoder},
    {"Compact RINEX observations", recognisescompactrinex, makecompactrinexdecoder},
    // The fallback: stays the last row.
    {"NMEA 0183", recognisesnmea, makenmeadecoder},
}};

} // namespace

std::span<const DecoderRow> decodertable() { return kDecoders; }

const DecoderRow &choosedecoder(std::span<const DecoderRow> table, std::string_view first) {
  assert(!table.empty() && "a decoder table holds at least the fallback");
  const DecoderRow *best = &table.back();
  int bestscore = 0;
  for (const DecoderRow &row : table) {
    const int score = row.recognises(first);
    // Strictly greater, so scores of 0, 3, 3, 2 pick the second row.
    if (score > bestscore) {
      best = &row;
      bestscore = score;
    }
  }
  // Refers into the caller's table, whose rows must outlive it.
  return *best;
}

} // namespace zenitrax
