#pragma once
// The input door's decoders of station files: RINEX observations, plain or
// Hatanaka-compressed, and gzip around any input at all.

#include <memory>
#include <string_view>

#include "core/input/decoder.h"

namespace zenitrax {

int recognisesrinexobservations(std::string_view first);
std::unique_ptr<Decoder> makerinexobservationdecoder();

int recognisescompactrinex(std::string_view first);
std::unique_ptr<Decoder> makecompactrinexdecoder();

// gzip: the inflated bytes go through a door of their own, so a gzipped
// NMEA log reads as well as a gzipped station file.
int recognisesgzip(std::string_view first);
std::unique_ptr<Decoder> makegzipdecoder();

} // namespace zenitrax
