#pragma once
// Whole-file output that never leaves a half-written file under the target's name.

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/result.h"

namespace zenitrax {

// Whether a save to path may go ahead: it names a regular file, a symbolic
// link to one, or nothing yet. A device, a FIFO or a directory is refused.
Result checksavetarget(const std::string &path);

// Writes beside the target and renames over it once complete and on the disk,
// then syncs the folder, so a failed write leaves the previous file as it was
// and a finished one survives a power cut. A symbolic link keeps pointing at
// the replaced file. Temporary files that killed saves left beside the target
// are removed. Messages name path, never a temporary file.
Result writefileatomically(const std::string &path, const std::vector<std::uint8_t> &bytes);

} // namespace zenitrax
