#include "products/report/comparereport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "core/horizon/horizonfiles.h"
#include "core/sky/angles.h"
#include "products/png/pngfile.h"
#include "products/report/base64.h"
#include "products/report/htmltext.h"
#include "products/report/reportpictures.h"
#include "products/report/reportstyle.h"

namespace zenitrax {
namespace {

constexpr double kRadius = 150.0; // [px] of the chart's horizon circle
constexpr double kMargin = 20.0;

void append(std::string &out, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) out.append(part);
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Zenith in the centre, the horizon circle at the rim, north up, east right.
std::string skypoint(double elevation, double azimuth) {
  const double r = kRadius * (1.0 - std::clamp(elevation, 0.0, 90.0) / 90.0);
  const double angle = azimuth * kDeg;
  return number(kRadius + r * std::sin(angle)) + "," + number(kRadius - r * std::cos(angle));
}

std::string horizonline(const SiteHorizon &horizon) {
  const FilledHorizon filled = fillhorizon(horizon);
  std::string points;
  for (int a = 0; a <= kAzimuthColumns; ++a)
    append(points, {a == 0 ? "" : " ", skypoint(filled.altitude[static_cast<std::size_t>(a % kAzimuthColumns)], a)});
  return points;
}

std::string polarchart(const SiteHorizon &before, const SiteHorizon &after) {
  const double box = 2 * (kRadius + kMargin);
  std::string svg;
  append(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"", number(box), "\" height=\"",
               number(box), "\" viewBox=\"", number(-kMargin), " ", number(-kMargin), " ", number(box), " ",
               number(box), "\">\n<title>The horizon before and after</title>\n"});
  for (const int elevation : {0, 30, 60})
    append(svg, {"<circle cx=\"", number(kRadius), "\" cy=\"", number(kRadius), "\" r=\"",
                 number(kRadius * (1.0 - elevation / 90.0)),
                 "\" fill=\"none\" stroke=\"#bbbbbb\" stroke-width=\"0.8\"/>\n"});
  const struct {
    const char *name;
    double azimuth;
  } directions[] = {{"N", 0}, {"E", 90}, {"S", 180}, {"W", 270}};
  for (const auto &direction : directions) {
    const double angle = direction.azimuth * kDeg;
    append(svg, {"<text x=\"", number(kRadius + (kRadius + 11) * std::sin(angle)), "\" y=\"",
                 number(kRadius - (kRadius + 11) * std::cos(angle) + 4),
                 "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#444444\">", direction.name, "</text>\n"});
  }
  // After first and wider, so that before stays visible where they agree.
  append(svg,
         {"<polyline points=\"", horizonline(after), "\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"3\"/>\n"});
  append(svg, {"<polyline points=\"", horizonline(before),
               "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\"/>\n"});
  svg += "</svg>\n";
  return svg;
}

// The name of a source without the folders of the machine it was read on.
std::string filename(const std::string &path) { return std::filesystem::path(path).filename().string(); }

} // namespace

std::string comparereporthtml(const SiteHorizon &before, const SiteHorizon &after, const SurveyComparison &comparison,
                              const CompareSources &sources) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<title>GNSS antenna site: what changed</title>\n<style>";
  html += kReportStyle;
  html += "</style>\n</head>\n<body>\n<h1>GNSS antenna site: what changed</h1>\n";
  append(html, {"<p>Before: ", htmltext(filename(sources.before)), ". After: ", htmltext(filename(sources.after)),
                ".</p>\n"});
  if (comparison.sectors.empty()) {
    html += "<p class=\"verdict\">No significant change of the horizon.</p>\n";
  } else {
    html += "<ul class=\"verdict\">\n";
    for (const ChangedSector &sector : comparison.sectors)
      append(html, {"<li>", htmltext(sectorwords(sector)), "</li>\n"});
    html += "</ul>\n";
  }
  html +=
      "<p>A change counts where both surveys saw the sky between the two horizons, one blocked and the other open; "
      "a difference where either survey's satellites did not pass is not counted.</p>\n";
  html += "<h2>The horizon before and after</h2>\n<figure>\n";
  html += polarchart(before, after);
  html +=
      "<figcaption>Zenith in the centre, north up, east right, rings at 0, 30 and 60 degrees; before dashed blue, "
      "after solid red. Azimuths without an estimate are filled in from their neighbours.</figcaption>\n</figure>\n";
  html += "<h2>Changed cells</h2>\n<figure>\n";
  append(html,
         {"<img class=\"px\" width=\"720\" height=\"182\" alt=\"Map of changed cells\" src=\"data:image/png;base64,",
          base64(encodepng(enlarged(changemap(comparison), 2), PngCompression::fast)), "\"/>\n"});
  html +=
      "<figcaption>Elevation 90 at the top, 0 at the bottom; azimuth 0 (north) at the left edge to 359 at the right. "
      "Red: blocked now, open before. Green: open now, blocked before. Light grey: the same in both surveys. Dark "
      "grey: not seen in both.</figcaption>\n</figure>\n";
  html += "<footer>Written by zenitrax-cli compare.</footer>\n</body>\n</html>\n";
  return html;
}

Result writecomparereport(const SiteHorizon &before, const SiteHorizon &after, const SurveyComparison &comparison,
                          const CompareSources &sources, const std::string &path) {
  const std::string html = comparereporthtml(before, after, comparison, sources);
  return writefileatomically(path, {html.begin(), html.end()});
}

} // namespace zenitrax
