#include "products/report/sitereport.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>

#include "core/completeness/completeness.h"
#include "core/completeness/completionforecast.h"
#include "core/completeness/siteposition.h"
#include "core/display/layerimages.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonsummary.h"
#include "core/horizon/sitehorizon.h"
#include "core/io/atomicwrite.h"
#include "core/signals/signaltable.h"
#include "core/signals/surveyassessment.h"
#include "core/signals/surveyclock.h"
#include "core/survey/sitefacts.h"
#include "products/png/pngfile.h"
#include "products/report/base64.h"
#include "products/report/horizonchart.h"
#include "products/report/htmltext.h"
#include "products/report/reportpictures.h"
#include "products/report/reportstyle.h"
#include "products/report/stationsection.h"
#include "version.h"

namespace zenitrax {
namespace {

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f\xC2\xA0%%", share * 100.0);
  return text;
}

std::string degreestext(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f\xC2\xB0", value);
  return text;
}

std::string pngdatauri(const BgrImage &image) {
  return "data:image/png;base64," + base64(encodepng(image, PngCompression::fast));
}

// The picture twice its size, as a data: URI, and the <figure> that shows it.
struct Picture {
  std::string uri;
  std::string figure;
};

Picture picture(const BgrImage &image, const std::string &alt, const std::string &caption) {
  const BgrImage big = enlarged(image, 2);
  Picture out{pngdatauri(big), {}};
  out.figure = "<figure><img class=\"px\" width=\"" + std::to_string(big.width()) + "\" height=\"" +
               std::to_string(big.height()) + "\" alt=\"" + alt + "\" src=\"" + out.uri + "\"/><figcaption>" + caption +
               "</figcaption></figure>\n";
  return out;
}

// The day of a dated time [s]; nothing far beyond any receiver's dates (a
// damaged survey file).
std::optional<std::int32_t> dayof(double seconds) {
  if (!(std::fabs(seconds) < 86400.0 * 1e8)) return std::nullopt;
  return static_cast<std::int32_t>(std::floor(seconds / 86400.0));
}

std::string row(const std::string &name, const std::string &value) {
  return "<tr><th scope=\"row\">" + name + "</th><td>" + value + "</td></tr>\n";
}

bool hassignals(const SiteReportInputs &inputs) {
  return inputs.signals != nullptr && inputs.signals->gsvsentences > 0;
}

std::string coordinatetext(double value, const char *positive, const char *negative) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6f\xC2\xB0 %s", std::fabs(value), value < 0 ? negative : positive);
  return text;
}

std::optional<double> latitudeof(const SkyState &sky, const SiteReportInputs &inputs) {
  return sitelatitude(SurveyView{sky, inputs.signals}, inputs.latitude);
}

std::string completenesstext(const SkyState &sky, const SiteReportInputs &inputs) {
  const std::optional<double> latitude = latitudeof(sky, inputs);
  if (!latitude) return "unknown: the survey holds no position (give the site's latitude)";
  const SurveyCompleteness completeness = sitecompleteness(SurveyView{sky, inputs.signals}, *latitude);
  std::string text = percent(completeness.total) + " of the sky the satellites can reach from " +
                     degreestext(std::fabs(*latitude)) + (*latitude < 0 ? " S" : " N");
  if (completeness.assumedgps) {
    text += " (GPS assumed: the survey does not say which systems were received)";
  } else {
    text += " (";
    for (std::size_t i = 0; i < completeness.systems.size(); ++i)
      text += (i > 0 ? ", " : "") + std::string(constellationname(completeness.systems[i].constellation)) + " " +
              percent(completeness.systems[i].share);
    text += ")";
  }
  return text;
}

std::string positiontext(const SkyState &sky, const SiteReportInputs &inputs) {
  if (const auto position = fixedposition(SurveyView{sky, inputs.signals}))
    return coordinatetext(position->latitude, "N", "S") + ", " + coordinatetext(position->longitude, "E", "W") +
           " (median of " + std::to_string(position->fixes) + " fixes; 95\xC2\xA0% within " +
           distancetext(position->spread) + ")";
  if (sky.latitudetext.empty()) return "not in the survey";
  return htmltext(sky.latitudetext) + ", " + htmltext(sky.longitudetext);
}

std::string surveytable(const SkyState &sky, const SiteReportInputs &inputs, const HorizonSummary &summary,
                        const std::optional<SurveyAssessment> &assessment) {
  // Rows without reports are passed over whole: most rows of a short survey.
  std::int64_t reports = 0;
  int observed = 0;
  for (int e = 0; e < kElevationRows; ++e) {
    if (rowiszero(sky.coveragearray, e)) continue;
    const std::int32_t *const counts = gridrow(sky.coveragearray, e);
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (counts[a] > 0) {
        reports += counts[a];
        ++observed;
      }
  }
  std::string table = "<table>\n";
  if (!inputs.sitename.empty()) table += row("Site", htmltext(inputs.sitename));
  if (!inputs.operatorname.empty()) table += row("Operator", htmltext(inputs.operatorname));
  if (!inputs.antenna.empty()) table += row("Antenna", htmltext(inputs.antenna));
  if (!inputs.notes.empty()) table += row("Notes", htmltext(inputs.notes));
  if (!inputs.inputs.empty()) {
    std::string names;
    for (const std::string &input : inputs.inputs) names += (names.empty() ? "" : ", ") + inputname(input);
    table += row("Survey read from", htmltext(names));
  }
  table += row("Position", positiontext(sky, inputs));
  if (inputs.signals != nullptr && inputs.signals->clock.started) {
    const SurveyClock &clock = inputs.signals->clock;
    const auto first = dayof(clock.first), last = dayof(clock.last);
    if (clock.dated && first && last)
      table += row("Date", *first == *last ? datetext(*first) : datetext(*first) + " to " + datetext(*last));
    table += row("Time span", timetext(clock.first, clock.dated) + " to " + timetext(clock.last, clock.dated) +
                                  (clock.dated ? "" : " UTC (no date in the sentences)"));
    table += row("Duration", durationtext(clock.covered) + " of receiver time");
  } else if (assessment) {
    table += row("Duration", "about " + durationtext(assessment->duration) + " (the sentences carry no usable times)");
  } else {
    table += row("Time span", "not known: a resume file keeps no times");
  }
  table += row("Satellite reports", std::to_string(reports) + " in " + std::to_string(observed) + " of " +
                                        std::to_string(kCellCount) + " sky cells");
  table += row("SNR bounds", std::to_string(sky.lowestSNR) + " to " + std::to_string(sky.highestSNR) + " dB-Hz");
  table += row("Completeness", completenesstext(sky, inputs));
  if (!assessment || assessment->kind != SurveyKind::moved) {
    table += row("Horizon", std::to_string(summary.estimated) + " of 360 directions estimated, " +
                                std::to_string(summary.upperbound) + " with an upper bound only, " +
                                std::to_string(summary.unknown) + " unknown");
    table +=
        row("Open sky", summary.openskyshare ? percent(*summary.openskyshare) + " of the hemisphere above the horizon"
                                             : std::string("unknown until the horizon is estimated somewhere"));
    if (summary.worst)
      table += row("Worst sector",
                   rangetext(summary.worst->range) + "\xC2\xB0, blocked up to " + degreestext(summary.worst->highest));
    std::string trees;
    for (const Obstruction &partial : summary.partial)
      trees +=
          (trees.empty() ? "" : "; ") + rangetext(partial.range) + "\xC2\xB0 up to " + degreestext(partial.highest);
    if (hassignals(inputs))
      table += row("Trees and other partial obstruction",
                   trees.empty() ? std::string("none found") : trees + " (signals weakened or often lost there)");
  }
  table += row("Program", inputs.program + " " + std::string(ZENITRAX_VERSION));
  return table + "</table>\n";
}

std::string onedecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string signaltable(const SignalSurvey &signals) {
  std::string table =
      "<table>\n<tr><th>System</th><th>Band</th><th>Satellites</th><th>Reports</th><th>Tracked</th>"
      "<th>Mean C/N0</th></tr>\n";
  for (const SystemSummary &system : systemsummaries(signals))
    for (std::size_t i = 0; i < system.bands.size(); ++i) {
      const BandSummary &band = system.bands[i];
      table += "<tr>";
      if (i == 0)
        table += "<td rowspan=\"" + std::to_string(system.bands.size()) + "\">" + htmltext(system.name) + " (" +
                 std::to_string(system.satellites) + ")</td>";
      table += "<td>" + htmltext(band.name) + "</td><td class=\"n\">" + std::to_string(band.satellites) +
               "</td><td class=\"n\">" + std::to_string(band.reports) + "</td><td class=\"n\">" +
               percent(band.trackedshare) + "</td><td class=\"n\">" +
               (band.meancn0 > 0.0 ? onedecimal(band.meancn0) + " dB-Hz" : std::string("&#8211;")) + "</td></tr>\n";
    }
  return table + "</table>\n";
}

std::string sectortable(const HorizonSummary &summary) {
  std::string table =
      "<table>\n<tr><th>Sector</th><th>Azimuths</th><th>Directions estimated</th><th>Lowest</th>"
      "<th>Median</th><th>Highest</th></tr>\n";
  for (const CompassSector &sector : summary.compass) {
    table += "<tr><td>" + std::string(sector.name) + "</td><td>" + rangetext(sector.range) +
             "\xC2\xB0</td><td class=\"n\">" + std::to_string(sector.estimated) + " of 45</td>";
    if (sector.estimated == 0) {
      table += "<td colspan=\"3\">not measured yet</td></tr>\n";
      continue;
    }
    table += "<td class=\"n\">" + degreestext(sector.lowest) + "</td><td class=\"n\">" + degreestext(sector.median) +
             "</td><td class=\"n\">" + degreestext(sector.highest) + "</td></tr>\n";
  }
  return table + "</table>\n";
}

} // namespace

std::string inputname(const std::string &path) {
  if (path == "-") return "standard input";
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

SiteReportText sitereporttext(const SkyState &sky, const SiteReportInputs &inputs) {
  std::optional<SurveyAssessment> assessment;
  if (hassignals(inputs)) assessment = assesssurvey(*inputs.signals);
  SiteReportText text;
  text.moved = assessment && assessment->kind == SurveyKind::moved;
  text.tooshort = assessment && assessment->kind == SurveyKind::tooshort;
  text.horizon = sitehorizon(sky, inputs.signals);
  const HorizonSummary summary = summarisehorizon(text.horizon);
  text.verdict =
      assessment && assessment->kind != SurveyKind::site ? assessmenttext(*assessment) : verdicttext(summary);
  text.surveytable = surveytable(sky, inputs, summary, assessment);
  if (hassignals(inputs)) text.signaltable = signaltable(*inputs.signals);
  text.sectortable = sectortable(summary);
  if (inputs.station != nullptr) text.stationquality = stationqualityhtml(*inputs.station);
  return text;
}

std::string sitereporthtml(const SkyState &sky, const SiteReportInputs &inputs) {
  // The completed pictures are most of a report's work and read only the
  // grids, which nothing here writes: they are drawn on a second core while
  // the horizon and the tables are made. A survey too short for a completed
  // sky picture is told as sitereporttext tells it.
  const bool completion = !(hassignals(inputs) && assesssurvey(*inputs.signals).kind == SurveyKind::tooshort);
  std::future<ReportPictures> drawing = std::async(std::launch::async, drawreportpictures, std::cref(sky), completion);
  const SiteReportText text = sitereporttext(sky, inputs);
  const ReportPictures pictures = drawing.get();
  assert(text.tooshort == !completion);

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<title>GNSS antenna site report";
  if (!inputs.sitename.empty()) html += ": " + htmltext(inputs.sitename);
  html += "</title>\n<style>";
  html += kReportStyle;
  html += "</style>\n</head>\n<body>\n<h1>GNSS antenna site report";
  if (!inputs.sitename.empty()) html += ": " + htmltext(inputs.sitename);
  html += "</h1>\n";
  html += "<p class=\"verdict\">" + htmltext(text.verdict) + "</p>\n";

  html += "<h2>Survey</h2>\n" + text.surveytable;
  if (!text.signaltable.empty()) html += "<h2>Satellite systems and bands</h2>\n" + text.signaltable;
  if (inputs.station != nullptr) {
    html += "<h2>Station quality</h2>\n" + text.stationquality;
    html += picture(drawallmultipath(stationfigures(*inputs.station)), "multipath sky map",
                    "Code multipath: the RMS above the mask of every system and band in each 5\xC2\xB0 cell of "
                    "the sky, azimuth 0 to 359\xC2\xB0 from left to right, the zenith at the top, in the colour "
                    "palette (light blue: 0\xC2\xA0m, darker down to black-brown at 1\xC2\xA0m or more; black: "
                    "no point).")
                .figure;
  }

  std::string figures = picture(pictures.coverage, "coverage",
                                "Coverage: how often satellites were reported in each cell (brighter: more often), "
                                "azimuth 0 to 359\xC2\xB0 from left to right, the zenith at the top; red: the "
                                "satellites of the last cycle.")
                            .figure;
  figures += picture(pictures.skyline, "skyline",
                     "Skyline: the average signal strength in each observed cell (darker: weaker); the dark shapes "
                     "along the bottom are what blocks the sky.")
                 .figure;
  std::string background;
  if (text.tooshort) {
    figures += "<p>No completed sky picture: the survey is too short to fill in the cells never observed.</p>\n";
  } else if (pictures.completed && pictures.projection) {
    figures += picture(*pictures.completed, "completed skyline",
                       "Completed skyline: the cells never observed filled in from their neighbours and smoothed, "
                       "in the colour palette (dark: weak or no signal, light blue: strong).")
                   .figure;
    const Picture projection = picture(*pictures.projection, "sky projection",
                                       "The completed skyline as a round view of the sky: zenith in the centre, "
                                       "north up, east right.");
    figures += projection.figure;
    background = projection.uri;
  } else {
    figures += "<p>The skyline could not be completed yet: too few cells have been observed.</p>\n";
  }

  if (text.moved) {
    html +=
        "<h2>Horizon</h2>\n<p>No horizon is drawn: the antenna moved during the survey, so no direction of the "
        "sky can be told open or blocked.</p>\n";
  } else {
    html += "<h2>Horizon</h2>\n<div class=\"charts\">\n<figure>";
    html += horizonchartsvg(text.horizon, background, 480);
    html +=
        "<figcaption>The horizon estimated from where signals were lost (red, dashed where filled in between "
        "measured directions) over the completed sky view; the ground below it is shaded, and green marks where "
        "trees or other partial obstruction weaken signals above it.</figcaption></figure>\n";
    html += "<div>\n" + text.sectortable + "</div>\n</div>\n";
  }
  html += "<h2>Pictures</h2>\n" + figures;

  html += "<footer>Made by " + inputs.program + " " + std::string(ZENITRAX_VERSION) +
          " from the survey's sky grids and signal reports. Azimuths in degrees clockwise from north, elevations "
          "in degrees above the horizon.</footer>\n</body>\n</html>\n";
  return html;
}

Result writesitereport(const SkyState &sky, const SiteReportInputs &inputs, const std::string &path) {
  const std::string html = sitereporthtml(sky, inputs);
  return writefileatomically(path, std::vector<std::uint8_t>(html.begin(), html.end()));
}

} // namespace zenitrax
