#include "core/interpolation/skyprojection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zenitrax {
namespace {

Bgr colourof(std::uint8_t v, const Palette *palette) { return palette != nullptr ? (*palette)[v] : grey(v); }

// Scaled value of every cell, so each pixel only looks its cell up.
std::vector<std::uint8_t> scaledcells(const CompletedSkyline &skyline) {
  std::vector<std::uint8_t> scaled(skyline.interparray.size());
  const double *const values = skyline.interparray.data();
  std::uint8_t *const out = scaled.data();
  for (std::size_t cell = 0; cell < scaled.size(); ++cell) out[cell] = scaledvalue(values[cell], skyline.maxaverage);
  return scaled;
}

void putpixel(std::uint8_t *pixel, Bgr colour) {
  pixel[0] = colour.blue;
  pixel[1] = colour.green;
  pixel[2] = colour.red;
}

} // namespace

std::uint8_t scaledvalue(double w, double maxaverage) {
  if (maxaverage == 0.0) return 0;
  // Division first, in extended precision; rint is ties-to-even in the
  // default rounding mode.
  const long double v = std::rint(static_cast<long double>(w) / maxaverage * 255);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0L, 255.0L));
}

ProjectedCell projectpixel(int x, int y, int width, int height) {
  const long double cx = static_cast<long double>(width) / 2;
  const long double cy = static_cast<long double>(height) / 2;
  const long double dx = x - cx;
  const long double dy = y - cy;
  // Square root, division by cx, subtraction from 1, times 90, rounding: in
  // this order and in extended precision, which decides the exact
  // half-degree radii (85 gives 13, 95 gives 5).
  const long double r = std::sqrt(dy * dy + dx * dx);
  const auto elevation = static_cast<int>(std::rint((1 - r / cx) * 90));
  int azimuth = 0;
  if (dy == 0) {
    azimuth = dx > 0 ? 90 : 270;
  } else {
    azimuth = static_cast<int>(std::rint(std::atan2(dx, -dy) / std::numbers::pi_v<long double> * 180));
    if (azimuth < 0) azimuth += 360;
    if (azimuth > 359) azimuth -= 360;
  }
  return {elevation, azimuth};
}

namespace {

// A value this close to a rounding tie (n + 0.5) is rounded as the extended
// precision steps round it; anything farther rounds alike in double, whose
// error here stays below 1e-13 degrees.
constexpr double kTieMargin = 1e-9;

bool neartie(double value) { return std::fabs(value - std::floor(value) - 0.5) < kTieMargin; }

// projectpixel's cell of pixel (x, y), or -1 outside the horizon circle,
// worked out in double precision and handed to projectpixel only near a tie.
int projectedcell(int x, int y, int width, int height) {
  const double cx = static_cast<double>(width) / 2;
  const double dx = x - cx;
  const double dy = y - static_cast<double>(height) / 2;
  const double elevation = (1 - std::sqrt(dy * dy + dx * dx) / cx) * 90;
  if (neartie(elevation)) {
    const ProjectedCell cell = projectpixel(x, y, width, height);
    return cell.elevation < 0 ? -1 : cellindex(cell.elevation, cell.azimuth);
  }
  const auto e = static_cast<int>(std::rint(elevation));
  if (e < 0) return -1;
  int azimuth = 0;
  if (dy == 0) {
    azimuth = dx > 0 ? 90 : 270;
  } else {
    const double degrees = std::atan2(dx, -dy) / std::numbers::pi * 180;
    if (neartie(degrees)) return cellindex(e, projectpixel(x, y, width, height).azimuth);
    azimuth = static_cast<int>(std::rint(degrees));
    if (azimuth < 0) azimuth += 360;
    if (azimuth > 359) azimuth -= 360;
  }
  return cellindex(e, azimuth);
}

} // namespace

ProjectionMap::ProjectionMap(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          projectedcell(x, y, width, height);
}

void drawinterpolated(BgrImage &image, const CompletedSkyline &skyline, const Palette *palette) {
  assert(image.width() == kAzimuthColumns && image.height() == kElevationRows);
  const std::vector<std::uint8_t> scaled = scaledcells(skyline);
  assert(scaled.size() == static_cast<std::size_t>(kCellCount));
  // A row of cells to a scan line through plain pointers, both checked above:
  // a check per pixel would cost more than the pixel in the checked builds.
  for (int e = 0; e < kElevationRows; ++e) {
    const std::uint8_t *const values = scaled.data() + cellindex(e, 0);
    std::uint8_t *const line = image.scanline(imageline(e));
    for (int a = 0; a < kAzimuthColumns; ++a) putpixel(line + 3 * a, colourof(values[a], palette));
  }
}

void drawprojection(BgrImage &image, const ProjectionMap &map, const CompletedSkyline &skyline,
                    const Palette *palette) {
  assert(image.width() == map.width() && image.height() == map.height());
  const std::vector<std::uint8_t> scaled = scaledcells(skyline);
  for (int y = 0; y < map.height(); ++y) {
    std::uint8_t *const line = image.scanline(y); // image.width() == map.width() pixels
    for (int x = 0; x < map.width(); ++x) {
      const int cell = map.cellat(x, y);
      const std::uint8_t v = cell < 0 ? 0 : scaled[static_cast<std::size_t>(cell)];
      putpixel(line + 3 * x, colourof(v, palette));
    }
  }
}

} // namespace zenitrax
