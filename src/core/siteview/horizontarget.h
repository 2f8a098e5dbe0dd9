#pragma once
// Which horizon format a save dialog's answer asks for: the typed name and
// the chosen filter together.

#include <string>
#include <string_view>

#include "core/horizon/horizonformats.h"

namespace zenitrax {

struct HorizonTarget {
  HorizonFormat format = HorizonFormat::csv;
  std::string path; // with the format's extension; a landscape folder ends in "/"
};

// A name that already ends in the chosen filter's extension keeps that
// format (two formats share ".hrz"); else an extension that names one
// format picks it; else the filter's format, its extension added.
HorizonTarget horizontarget(std::string_view typed, HorizonFormat chosen);

} // namespace zenitrax
