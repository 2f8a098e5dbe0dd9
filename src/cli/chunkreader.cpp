/*
 * Each open builds a new file source, which stays even when opening fails.
 */
#include "cli/chunkreader.h"

namespace zenitrax::cli {

Result ChunkReader::open(const std::vector<std::string> &paths) {
  source_ = std::make_unique<serial::FileSource>(paths);
  return source_->open();
}

} // namespace zenitrax::cli
