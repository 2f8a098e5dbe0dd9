#pragma once
// Station files read into a survey in the background: each file a stream
// of its own through the survey's door, with the bytes done so far for a
// progress bar and a flag that stops the reading between two blocks.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io/result.h"

namespace zenitrax {

class Survey;

struct StationReadProgress {
  std::atomic<std::uint64_t> done{0}; // [bytes] of the files, as stored
  std::uint64_t total = 0;            // [bytes] of them all, known before the reading starts
  std::atomic<bool> cancel{false};    // set from another thread: the reading stops soon after
};

// The files in order. Stops at the first file that cannot be read or that
// the survey could not read on (the survey keeps what came before it).
Result readstationinputs(Survey &survey, const std::vector<std::string> &files, StationReadProgress &progress);

} // namespace zenitrax
