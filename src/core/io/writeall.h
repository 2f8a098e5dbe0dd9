#pragma once
// "Write all of this buffer", in one place: write() may take less than it is
// given, and a signal may interrupt it.

#include <cstddef>
#include <string_view>

namespace zenitrax {

struct WriteAll {
  std::size_t written = 0; // bytes that reached the descriptor, failed or not
  int error = 0;           // 0 when all of them did; else the errno of the failure
};

// Writes until all of bytes are written or a write fails. A write that a
// signal interrupts is made again, unless giveup (when given) returns true:
// then the result is EINTR, which lets a stop signal end a blocked write.
WriteAll writeall(int fd, std::string_view bytes, bool (*giveup)() = nullptr);

} // namespace zenitrax
