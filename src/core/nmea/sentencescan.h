#pragma once
// One pass over a sentence that finds where it ends (the next "$"), where its
// first "*" is and the XOR of the bytes between its "$" and that "*": what
// framing and the checksum test would otherwise each scan for again.

#include <cstddef>
#include <cstdint>

namespace zenitrax {

struct SentenceScan {
  const char *end = nullptr;  // the next "$", or the end of the text
  const char *star = nullptr; // the first "*" after the "$", nullptr when none before end
  std::uint8_t xorvalue = 0;  // of the bytes after the "$" up to star (valid when star is set)
};

// start points at a "$" before limit.
SentenceScan scansentence(const char *start, const char *limit);

} // namespace zenitrax
