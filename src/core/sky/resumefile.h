#pragma once
// The resume file: 262,088 bytes of little-endian signed 32-bit integers,
// lowestSNR, highestSNR, coveragearray, SNRarray, no header. Its size is the
// only mark by which it is recognised.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io/result.h"
#include "core/sky/skystate.h"

namespace zenitrax {

inline constexpr std::size_t kResumeFileSize = 8 + 2 * 4 * static_cast<std::size_t>(kCellCount);
inline constexpr std::size_t kResumeCoverageOffset = 8;
inline constexpr std::size_t kResumeSnrOffset = 8 + 4 * static_cast<std::size_t>(kCellCount);

std::vector<std::uint8_t> buildresumeimage(const SkyState &sky);
// The same into a buffer the caller keeps, for a caller that builds many: a
// quarter megabyte made afresh each time costs more in page faults than the
// copy itself.
void buildresumeimage(const SkyState &sky, std::vector<std::uint8_t> &image);

// Replaces bounds and grids from a 262,088-byte image and recomputes
// maxcoverage. Returns false (and changes nothing) for any other size.
bool applyresumeimage(SkyState &sky, const std::vector<std::uint8_t> &image);

// Writes beside the target and renames over it once complete and flushed, so
// a failed save leaves the previous survey file as it was.
Result saveforresume(const SkyState &sky, const std::string &path);

// A load has three outcomes: a file of the wrong size is no resume file, which
// a front end may pass over, while one that cannot be read is a failure.
enum class LoadOutcome { loaded, wrongsize, unreadable };
struct [[nodiscard]] LoadResult : Result {
  LoadOutcome outcome = LoadOutcome::loaded;
};

// A file of the wrong size changes nothing; so does one that cannot be read
// or is no regular file (a FIFO, a device), which is refused without waiting.
LoadResult loadtoresume(SkyState &sky, const std::string &path);

} // namespace zenitrax
