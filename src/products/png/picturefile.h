#pragma once
// A picture file in the format its name asks for: PNG for a name ending in
// ".png" (any case), the BMP of the window's image export otherwise.

#include <string>

#include "core/display/bgrimage.h"
#include "core/io/result.h"

namespace zenitrax {

bool wantspng(const std::string &path);
Result writepicture(const BgrImage &image, const std::string &path);

} // namespace zenitrax
