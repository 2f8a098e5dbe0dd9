/*
 * Turns the quality figures of settled station files into a run of HTML tables and notes.
 * stationqualityhtml asks for the figures once, puts the bands in order once, and hands both to
 * the table builders, whose strings it joins in reading order. A builder with nothing to show
 * returns a sentence or an empty string, so no table stands there with its header alone. Text
 * taken from the survey is escaped where it enters the markup; cell and row paste in what they are
 * given.
 */
#include "products/report/stationsection.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/quality/stationquality.h"
#include "core/survey/stationnotes.h"
#include "products/report/htmltext.h"

namespace zenitrax {
namespace {

// Meant for short pieces only: text beyond 95 bytes is cut. The longest pattern here, the sector
// sentence in multipathtable, takes 72 bytes with two three-digit angles.
template <typename... Values>
std::string format(const char *pattern, Values... values) {
  std::array<char, 96> text{};
  const int length = std::snprintf(text.data(), text.size(), pattern, values...);
  // snprintf returns the length it wanted, not what it wrote, and a negative number on failure.
  // The clamp keeps the read inside the buffer: a wanted 120 becomes 95, a failure becomes an
  // empty string.
  return {text.data(), static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()) - 1))};
}

std::string count(std::uint64_t value) { return std::to_string(value); }

// "9870 of 10000 (98.7 %)"; a dash when nothing was expected.
std::string sharetext(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return "&#8211;";
  return count(part) + " of " + count(whole) +
         format(" (%.1f\xC2\xA0%%)", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
}

// Without points there is no mean to take, so the dash stands in for the figure. Both the band
// totals and the single elevation bins come through here.
std::string metres(const SquareSums &sums) {
  if (sums.count == 0) return "&#8211;";
  return format("%.2f\xC2\xA0m", rootmeansquare(sums));
}

// The text is not escaped, so that the dash entity from sharetext and metres reaches the page as a
// dash.
std::string cell(const std::string &text) { return "<td class=\"n\">" + text + "</td>"; }

std::string systemname(GnssSystem system) { return htmltext(systemrow(system)->name); }

// Bands with any point, systems in the table's order and bands by digit.
std::vector<const BandMultipath *> bandsinorder(const QualityFigures &figures) {
  // The pointers lead into figures.multipath, so the figures must outlive this list and stay
  // unchanged while it is used.
  std::vector<const BandMultipath *> bands;
  for (const SystemRow &row : kSystems) {
    // An index rather than an iterator, because push_back may move the vector's storage.
    const std::size_t first = bands.size();
    for (const BandMultipath &band : figures.multipath) {
      // The sum is only tested against zero, so a point counted both here and in a bin does no
      // harm. A band with points in the bins alone is kept too; multipathtable then shows a dash
      // for its RMS.
      std::uint64_t points = band.abovemask.count;
      for (const SquareSums &bin : band.elevationbins) points += bin.count;
      if (band.system == row.system && points > 0) bands.push_back(&band);
    }
    // Sorts only the bands just added for this system, which leaves the order of the systems
    // before it alone: bands 5 and 1 of one system become 1 and 5.
    std::sort(bands.begin() + static_cast<std::ptrdiff_t>(first), bands.end(),
              [](const BandMultipath *a, const BandMultipath *b) { return a->band < b->band; });
  }
  return bands;
}

std::string observedtable(const QualityFigures &figures) {
  std::string rows;
  for (const SystemQuality &system : figures.systems) {
    // A system that passes may still have nothing expected above the mask; sharetext then puts a
    // dash in that column.
    if (system.expected == 0 || system.satelliteepochs == 0) continue;
    rows += "<tr><td>" + systemname(system.system) + "</td>" + cell(sharetext(system.observed, system.expected)) +
            cell(sharetext(system.observedabovemask, system.expectedabovemask)) + "</tr>\n";
  }
  if (rows.empty()) return "<p>Observed against expected: no satellite expected by the orbits.</p>\n";
  // %g drops needless zeros: a mask of 10 reads "10°", one of 7.5 reads "7.5°".
  return "<table>\n<tr><th>System</th><th>Observed of expected, 0\xC2\xB0 and above</th><th>Above the " +
         format("%g\xC2\xB0", figures.mask) + " mask</th></tr>\n" + rows + "</table>\n";
}

std::string multipathtable(const QualityFigures &figures, const std::vector<const BandMultipath *> &bands) {
  if (bands.empty()) return "<p>Code multipath: none (no dual-band carrier phase).</p>\n";
  std::string table =
      "<table>\n<tr><th>System</th><th>Band</th><th>Multipath RMS above the mask</th><th>Points</th>"
      "<th>Arcs</th></tr>\n";
  for (const BandMultipath *band : bands)
    table += "<tr><td>" + systemname(band->system) + "</td><td>MP" + std::string(1, band->band) + "</td>" +
             cell(metres(band->abovemask)) + cell(count(band->abovemask.count)) + cell(count(band->arcs)) + "</tr>\n";
  table += "</table>\n";
  const int start = worstsector(figures);
  // A negative start means that no sector was found, and the sentence is left out.
  if (start >= 0) {
    const int end = start + kWorstSectorDegrees;
    // A sector may run through north. Were it 30 degrees wide, a start of 350 would give 380,
    // shown as 350–20°; an end of exactly 360 stays 360.
    table += format("<p>The azimuth sector whose multipath stands out most: %d\xE2\x80\x93%d\xC2\xB0.</p>\n", start,
                    end > 360 ? end - 360 : end);
  }
  return table;
}

// Rows of elevation bins with any point, high to low as the sky reads.
std::string elevationtable(const std::vector<const BandMultipath *> &bands) {
  // multipathtable has already said that there is no multipath, so nothing is repeated here.
  if (bands.empty()) return {};
  std::string table = "<table>\n<tr><th>Elevation</th>";
  for (const BandMultipath *band : bands)
    table += "<th>" + systemname(band->system) + " MP" + std::string(1, band->band) + "</th>";
  table += "</tr>\n";
  for (int bin = kQualityElevationBins - 1; bin >= 0; --bin) {
    const auto b = static_cast<std::size_t>(bin);
    // One band with a point is enough to keep the row; the other bands get a dash in it, so the
    // columns stay in line with the header.
    if (std::none_of(bands.begin(), bands.end(),
                     [b](const BandMultipath *band) { return band->elevationbins[b].count > 0; }))
      continue;
    table += format("<tr><td>%d\xE2\x80\x93%d\xC2\xB0</td>", bin * kQualityBinDegrees, (bin + 1) * kQualityBinDegrees);
    for (const BandMultipath *band : bands) table += cell(metres(band->elevationbins[b]));
    table += "</tr>\n";
  }
  return table + "</table>\n";
}

std::string sliptable(const QualityFigures &figures) {
  std::string rows;
  for (const SystemQuality &system : figures.systems) {
    if (system.phaseobservations == 0) continue;
    // Guards the division as well as choosing the word: 12000 observations with 8 slips read "1
    // per 1500".
    const std::string perslip =
        system.slips == 0
            ? std::string("none")
            : format("1 per %.0f", static_cast<double>(system.phaseobservations) / static_cast<double>(system.slips));
    // The cells must keep the order of the header below. The last four are counters of their own;
    // nothing here makes them add up to the slips.
    rows += "<tr><td>" + systemname(system.system) + "</td>" + cell(count(system.slips)) +
            cell(count(system.phaseobservations)) + cell(perslip) + cell(count(system.losslockslips)) +
            cell(count(system.geometryfreeslips)) + cell(count(system.widelaneslips)) +
            cell(count(system.recordedslips)) + "</tr>\n";
  }
  if (rows.empty()) return "<p>Cycle slips: none (no carrier phase).</p>\n";
  return "<table>\n<tr><th>System</th><th>Cycle slips</th><th>Observations</th><th>Observations per slip</th>"
         "<th>Loss of lock</th><th>Geometry-free</th><th>Wide lane</th><th>Slip records</th></tr>\n" +
         rows + "</table>\n";
}

std::string equipment(const std::string &type, const std::string &number, const std::string &version) {
  std::string text;
  // The comma depends on whether any text is there yet, not on which part comes first: with no
  // type, number 12 and version 3 read "number 12, version 3".
  const auto part = [&text](const char *label, const std::string &value) {
    if (value.empty()) return;
    text += (text.empty() ? "" : ", ") + std::string(label) + htmltext(value);
  };
  part("", type);
  part("number ", number);
  part("version ", version);
  return text.empty() ? std::string("not given") : text;
}

// Values arrive escaped, as equipment does it; escaping again here would show entities as text.
std::string row(const std::string &name, const std::string &value) {
  return "<tr><th scope=\"row\">" + name + "</th><td>" + value + "</td></tr>\n";
}

// A note of stationnotes.h as a sentence: "Orbits: every observation placed."
std::string note(std::string line) {
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // An empty line gives no paragraph, and front() below needs at least one character.
  if (line.empty()) return line;
  // Raises plain ASCII letters only; a line that starts with a digit or another sign stays as it
  // is.
  if (line.front() >= 'a' && line.front() <= 'z') line.front() = static_cast<char>(line.front() - 'a' + 'A');
  return "<p>" + htmltext(line) + ".</p>\n";
}

} // namespace

std::string stationqualityhtml(const StationIntake &intake) {
  const QualityFigures figures = stationfigures(intake);
  const std::vector<const BandMultipath *> bands = bandsinorder(figures);
  std::string html =
      observedtable(figures) + multipathtable(figures, bands) + elevationtable(bands) + sliptable(figures);
  html += "<table>\n";
  // The flag decides, not the number: lowestelevation is printed only when an elevation was
  // observed.
  html += row("Lowest elevation observed", figures.observedelevation ? format("%.1f\xC2\xB0", figures.lowestelevation)
                                                                     : std::string("none placed by the orbits"));
  html += row("Receiver", equipment(figures.receivertype, figures.receivernumber, figures.receiverversion));
  html += row("Antenna", equipment(figures.antennatype, figures.antennanumber, {}));
  html += row("Epochs", count(figures.epochs));
  html += "</table>\n";
  html += note(orbitsline(intake));
  html += note(strengthsline(intake));
  return html;
}

} // namespace zenitrax
