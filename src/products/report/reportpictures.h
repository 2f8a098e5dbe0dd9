#pragma once
// The pictures of a site report, drawn from the grids exactly as the CLI's
// picture options draw them, then enlarged by whole pixels.

#include <optional>

#include "core/display/bgrimage.h"
#include "core/sky/skystate.h"

namespace zenitrax {

struct ReportPictures {
  BgrImage coverage;                  // 360 x 91, red marks included
  BgrImage skyline;                   // 360 x 91
  std::optional<BgrImage> completed;  // 360 x 91 in the palette; none when the fill cannot complete
  std::optional<BgrImage> projection; // 200 x 200 in the palette
};

// Without `completion`, only the coverage and the skyline: the completion is
// most of the work, and a survey too short for it shows none.
ReportPictures drawreportpictures(const SkyState &sky, bool completion = true);

// Each pixel becomes a factor x factor block: larger, never smoothed.
BgrImage enlarged(const BgrImage &image, int factor);

} // namespace zenitrax
