#pragma once
// Windows BMP files of 24-bit pictures: 14-byte file header, 40-byte
// information header, rows bottom-up padded to 4 bytes, no compression.

#include <cstdint>
#include <string>
#include <vector>

#include "core/display/bgrimage.h"
#include "core/io/result.h"

namespace zenitrax {

std::vector<std::uint8_t> encodebmp(const BgrImage &image);
Result writebmp(const BgrImage &image, const std::string &path);

// Accepts exactly the files encodebmp writes; anything else is rejected, and
// the message says why.
ValueResult<BgrImage> decodebmp(const std::vector<std::uint8_t> &bytes);
ValueResult<BgrImage> readbmp(const std::string &path);

} // namespace zenitrax
