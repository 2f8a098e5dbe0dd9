#pragma once
// The site's position as numbers, read back from the position texts that
// GLL sentences leave ("N48° 07.0385'", degree sign byte 0xB0).

#include <optional>
#include <string_view>

namespace zenitrax {

// [deg], north positive; nothing when the text is empty or not of that form.
std::optional<double> latitudefromtext(std::string_view text);
// [deg], east positive.
std::optional<double> longitudefromtext(std::string_view text);

} // namespace zenitrax
