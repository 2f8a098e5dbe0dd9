#pragma once

#include <string_view>

#include "core/nmea/gsvreading.h"
#include "core/sky/skystate.h"

namespace zenitrax {

// Takes one checked GSV sentence into the satellite table and the sky grids.
// Returns the number of satellite reports added to the grids.
int parsegsv(SkyState &sky, std::string_view sentence);
// The same when the index of the sentence's first "*" is known (npos: none).
int parsegsv(SkyState &sky, std::string_view sentence, std::size_t star);
// The same, also handing what it read to reading (when not null); the grids
// and the satellite table come out exactly as without it.
int parsegsv(SkyState &sky, std::string_view sentence, std::size_t star, GsvReading *reading);

} // namespace zenitrax
