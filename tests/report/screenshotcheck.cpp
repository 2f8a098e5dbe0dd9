// Reads the browser's screenshot of a site report and checks that what only
// a rendered report shows is there: the red horizon line of the SVG chart and
// the palette's light blue of the inline PNG pictures.

#include <cstdio>
#include <cstdlib>

#include "products/png/pngfile.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshotcheck SCREENSHOT.png\n");
    return 2;
  }
  const zenitrax::ValueResult<zenitrax::BgrImage> shot = zenitrax::readpng(argv[1]);
  if (!shot.ok) {
    std::fprintf(stderr, "screenshot unreadable: %s\n", shot.message.c_str());
    return 1;
  }
  long red = 0, blue = 0, white = 0;
  for (int y = 0; y < shot.value.height(); ++y)
    for (int x = 0; x < shot.value.width(); ++x) {
      const zenitrax::Bgr p = shot.value.pixel(x, y);
      if (p.red > 200 && p.green < 90 && p.blue < 90) ++red;
      if (p.blue > 180 && p.blue > p.red + 25 && p.green > 120) ++blue;
      if (p.red > 250 && p.green > 250 && p.blue > 250) ++white;
    }
  const long total = static_cast<long>(shot.value.width()) * shot.value.height();
  std::printf("screenshot %dx%d: %ld horizon-line pixels, %ld palette-blue pixels, %ld%% white\n", shot.value.width(),
              shot.value.height(), red, blue, white * 100 / total);
  // A page whose pictures or chart failed to render would be text on white.
  const bool ok = red >= 300 && blue >= 20000 && white * 100 / total < 95;
  if (!ok) std::fprintf(stderr, "the screenshot lacks the chart or the pictures\n");
  return ok ? 0 : 1;
}
