#pragma once
// What both stream targets must know of the framing's one cut-dependent rule.

#include <cstddef>
#include <string_view>

#include "core/nmea/framing.h"

namespace zenitrax {

// A tail longer than the framing keeps is dropped at the end of a tick: the
// one place where the cut is allowed to matter, so such inputs are only run,
// not compared.
inline bool hasoverlongsentence(std::string_view stream) {
  std::size_t start = 0;
  while (start < stream.size()) {
    std::size_t next = stream.find('$', start + 1);
    if (next == std::string_view::npos) next = stream.size();
    if (next - start > SentenceStream::kRestLimit) return true;
    start = next;
  }
  return false;
}

} // namespace zenitrax
