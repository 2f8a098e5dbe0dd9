#pragma once
// PNG files of 24-bit pictures through libpng: 8-bit RGB, no interlacing, no
// time or text chunks, so the same picture always gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/display/bgrimage.h"
#include "core/io/result.h"

namespace zenitrax {

// How hard zlib works: files keep the smaller output; pictures made anew for
// every report take the fastest level (about a third larger, made in a
// fraction of the time).
enum class PngCompression { small, fast };

std::vector<std::uint8_t> encodepng(const BgrImage &image, PngCompression compression = PngCompression::small);
Result writepng(const BgrImage &image, const std::string &path);

// Any PNG libpng reads, turned into 8-bit BGR (alpha dropped, grey widened);
// the message says why a file was rejected.
ValueResult<BgrImage> decodepng(const std::vector<std::uint8_t> &bytes);
ValueResult<BgrImage> readpng(const std::string &path);

} // namespace zenitrax
