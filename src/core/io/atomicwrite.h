#pragma once
// Whole-file output that never leaves a half-written file under the target's name.

#include <cstdint>
#include <string>
#include <string_view>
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

// The same for a file written a piece at a time (a decompressed day of a
// station, far larger than anyone wants in memory): nothing shows under
// path until commit, and a writer dropped before it leaves the previous file
// as it was.
class AtomicFileWriter {
public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter &) = delete;
  AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

  Result open(const std::string &path);
  // The first failure sticks: later writes do nothing and commit returns it.
  Result write(std::string_view bytes);
  Result commit();
  void abandon();

private:
  std::string path_;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
};

} // namespace zenitrax
