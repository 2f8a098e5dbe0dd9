#pragma once
// Whole-file output that never leaves a half-written file under the target's name.

#include <cstdint>
#include <string>
#include <vector>

namespace zenitrax {

struct [[nodiscard]] FileResult {
  bool ok = true;
  std::string message; // for the user when !ok
};

// Writes beside the target and renames over it once complete and flushed, so
// a failed write leaves the previous file as it was.
FileResult writefileatomically(const std::string &path, const std::vector<std::uint8_t> &bytes);

} // namespace zenitrax
