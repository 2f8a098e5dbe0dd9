#include "products/report/horizonchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/horizon/horizonfiles.h"
#include "core/interpolation/skyprojection.h"
#include "core/sky/angles.h"

namespace zenitrax {
namespace {

// The projection takes pixel index x as the point x, and shows the pixel as
// the square from x to x + 1: its centre lies half a unit further on.
constexpr double kCentre = kProjectionSize / 2.0 + 0.5;
constexpr double kRadius = kProjectionSize / 2.0;
constexpr double kMargin = 18.0;

struct Point {
  double x, y;
};

Point skypoint(double elevation, double azimuth) {
  const double r = kRadius * (1.0 - std::clamp(elevation, 0.0, 90.0) / 90.0);
  return {kCentre + r * std::sin(azimuth * kDeg), kCentre - r * std::cos(azimuth * kDeg)};
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string pointtext(Point p) { return number(p.x) + "," + number(p.y); }

} // namespace

std::string horizonchartsvg(const SiteHorizon &horizon, std::string_view backgroundpng, int pixels) {
  const FilledHorizon filled = fillhorizon(horizon);
  const double box = kProjectionSize + 2 * kMargin;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + std::to_string(pixels) +
                    "\" height=\"" + std::to_string(pixels) + "\" viewBox=\"" + number(-kMargin) + " " +
                    number(-kMargin) + " " + number(box) + " " + number(box) + "\">\n";
  svg += "<title>Estimated horizon over the sky view</title>\n";
  svg += "<rect x=\"" + number(-kMargin) + "\" y=\"" + number(-kMargin) + "\" width=\"" + number(box) + "\" height=\"" +
         number(box) + "\" fill=\"#ffffff\"/>\n";
  if (!backgroundpng.empty())
    svg += "<image x=\"0\" y=\"0\" width=\"" + std::to_string(kProjectionSize) + "\" height=\"" +
           std::to_string(kProjectionSize) +
           "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"" + std::string(backgroundpng) +
           "\"/>\n";

  // The ground: the rim circle with the horizon cut out of it.
  std::string outline;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    outline += a == 0 ? 'M' : 'L';
    outline += pointtext(skypoint(filled.altitude[static_cast<std::size_t>(a)], a));
    outline += ' ';
  }
  outline += 'Z';
  // Two half circles from the top of the rim round to it again.
  std::string arc = "A";
  arc += number(kRadius) + ',' + number(kRadius) + " 0 1,1 ";
  std::string rim = "M";
  rim += pointtext({kCentre, kCentre - kRadius});
  rim += ' ';
  rim += arc + pointtext({kCentre, kCentre + kRadius});
  rim += ' ';
  rim += arc + pointtext({kCentre, kCentre - kRadius});
  rim += " Z";
  svg += "<path d=\"" + rim + " " + outline + "\" fill=\"#3b2a1a\" fill-opacity=\"0.55\" fill-rule=\"evenodd\"/>\n";

  // Elevation rings every 30 degrees and the four directions.
  for (const int elevation : {0, 30, 60}) {
    svg += "<circle cx=\"" + number(kCentre) + "\" cy=\"" + number(kCentre) + "\" r=\"" +
           number(kRadius * (1.0 - elevation / 90.0)) +
           "\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.7\" stroke-width=\"0.6\"/>\n";
    if (elevation > 0)
      svg += "<text x=\"" + number(kCentre + 1.5) + "\" y=\"" +
             number(kCentre - kRadius * (1.0 - elevation / 90.0) - 1.5) +
             "\" font-size=\"7\" fill=\"#ffffff\" font-family=\"sans-serif\">" + std::to_string(elevation) +
             "\xC2\xB0</text>\n";
  }
  const struct {
    const char *name;
    double azimuth;
  } kDirections[] = {{"N", 0}, {"E", 90}, {"S", 180}, {"W", 270}};
  for (const auto &direction : kDirections) {
    const Point p = {kCentre + (kRadius + 9) * std::sin(direction.azimuth * kDeg),
                     kCentre - (kRadius + 9) * std::cos(direction.azimuth * kDeg) + 4};
    svg += "<text x=\"" + number(p.x) + "\" y=\"" + number(p.y) +
           "\" font-size=\"11\" font-family=\"sans-serif\" text-anchor=\"middle\" fill=\"#222222\">" + direction.name +
           "</text>\n";
  }

  // The horizon line, solid where estimated and dashed where filled in.
  for (int a = 0; a < kAzimuthColumns;) {
    const bool estimated = horizon.points[static_cast<std::size_t>(a)].status == HorizonStatus::estimated;
    int end = a;
    while (end + 1 < kAzimuthColumns &&
           (horizon.points[static_cast<std::size_t>(end) + 1].status == HorizonStatus::estimated) == estimated)
      ++end;
    std::string points;
    // Each stretch runs on to the next azimuth so that the line has no gaps.
    for (int b = a; b <= end + 1; ++b)
      points += pointtext(skypoint(filled.altitude[static_cast<std::size_t>(b % kAzimuthColumns)], b)) + " ";
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#ff3030\" stroke-width=\"" +
           std::string(estimated ? "1.6" : "1.0") + "\"" + (estimated ? "" : " stroke-dasharray=\"3,2\"") + "/>\n";
    a = end + 1;
  }
  // Partial obstruction (foliage): a green band from the horizon up to where it reaches.
  for (int a = 0; a < kAzimuthColumns;) {
    if (!horizon.points[static_cast<std::size_t>(a)].partialto) {
      ++a;
      continue;
    }
    int end = a;
    while (end + 1 < kAzimuthColumns && horizon.points[static_cast<std::size_t>(end) + 1].partialto) ++end;
    std::string band;
    for (int b = a; b <= end; ++b)
      band += pointtext(skypoint(*horizon.points[static_cast<std::size_t>(b)].partialto, b)) + " ";
    for (int b = end; b >= a; --b) band += pointtext(skypoint(filled.altitude[static_cast<std::size_t>(b)], b)) + " ";
    svg += "<polygon points=\"" + band +
           "\" fill=\"#2e8b2e\" fill-opacity=\"0.45\" stroke=\"#1f6f1f\" stroke-width=\"0.8\"/>\n";
    a = end + 1;
  }
  svg += "</svg>";
  return svg;
}

} // namespace zenitrax
