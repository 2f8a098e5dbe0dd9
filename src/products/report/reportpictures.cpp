#include "products/report/reportpictures.h"

#include <cassert>
#include <cstring>
#include <memory>

#include "core/display/palette.h"
#include "core/display/skyimages.h"
#include "core/interpolation/completeskyline.h"
#include "core/interpolation/skyprojection.h"

namespace zenitrax {

ReportPictures drawreportpictures(const SkyState &sky, bool completion) {
  ReportPictures pictures;
  // The redraw fills skylinevalues of the state it is given: a copy keeps
  // the caller's survey as it was.
  auto copy = std::make_unique<SkyState>(sky);
  auto images = std::make_unique<SkyImages>();
  repaintskyimages(*copy, *images);
  pictures.coverage = images->coverage;
  pictures.skyline = images->skyline;
  if (const auto skyline = completion ? completeskyline(sky) : std::nullopt) {
    const Palette palette = buildpalette();
    BgrImage completed(kAzimuthColumns, kElevationRows);
    drawinterpolated(completed, *skyline, &palette);
    pictures.completed = std::move(completed);
    const ProjectionMap map(kProjectionSize, kProjectionSize);
    BgrImage projection(kProjectionSize, kProjectionSize);
    drawprojection(projection, map, *skyline, &palette);
    pictures.projection = std::move(projection);
  }
  return pictures;
}

BgrImage enlarged(const BgrImage &image, int factor) {
  assert(factor >= 1);
  BgrImage out(image.width() * factor, image.height() * factor);
  for (int y = 0; y < out.height(); ++y) {
    const std::uint8_t *source = image.scanline(y / factor);
    std::uint8_t *target = out.scanline(y);
    for (int x = 0; x < out.width(); ++x) std::memcpy(target + 3 * x, source + 3 * (x / factor), 3);
  }
  return out;
}

} // namespace zenitrax
