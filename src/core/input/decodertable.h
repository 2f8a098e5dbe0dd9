#pragma once
// The one table of input formats, one row a decoder, as receiver daemons
// register their protocol drivers: a name, a test of the first bytes of a
// stream, and a maker. A stream's decoder is chosen by what its first bytes
// are, never by the source they came from. A new format is its decoder's
// file and one row in decodertable.cpp, before the NMEA row.
//
// The test returns how surely the bytes are its format:
//   0  not this format
//   1  could be (the right kind of bytes, nothing that marks the format)
//   2  a mark of the format seen (a sentence start, a frame's sync bytes)
//   3  a whole frame checked (its length and checksum hold)
// The highest score wins, the earlier row on a tie; bytes that no row
// claims go to the last row, NMEA.

#include <memory>
#include <span>
#include <string_view>

#include "core/input/decoder.h"

namespace zenitrax {

struct DecoderRow {
  std::string_view name;
  int (*recognises)(std::string_view first); // the first bytes: 0 to 3, see above
  std::unique_ptr<Decoder> (*make)();
};

// The built-in formats, NMEA last.
std::span<const DecoderRow> decodertable();

// The row for a stream that begins with first. table must not be empty.
const DecoderRow &choosedecoder(std::span<const DecoderRow> table, std::string_view first);

} // namespace zenitrax
