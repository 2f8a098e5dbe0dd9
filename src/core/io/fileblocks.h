#pragma once
// Reading a file a block at a time, and the names in a folder: what station
// files are read and found with, in constant memory whatever their size.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"

namespace zenitrax {

// Hands the file's bytes to take, a block at a time, in order; take returns
// false to stop early (not a failure). The message names the file.
Result readfileblocks(const std::string &path, const std::function<bool(std::string_view block)> &take);

// The size of a file [bytes]; 0 when it cannot be asked.
std::uint64_t filesize(const std::string &path);

// The names in a folder, without "." and "..", sorted; none when it cannot be read.
std::vector<std::string> foldernames(const std::string &folder);

} // namespace zenitrax
