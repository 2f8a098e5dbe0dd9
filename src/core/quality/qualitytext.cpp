/*
 * Renders quality figures as "key: value" lines, one function to a line, which qualitytext joins
 * in a fixed order with a newline after each. Where there is nothing to report a function still
 * returns its key, with "none" or "not given", so the set of lines does not vary. noqualitytext
 * repeats the first five keys for the case without a station file, so a renamed key has to be
 * changed in both places.
 */
#include "core/quality/qualitytext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace zenitrax {
namespace {

template <typename... Values>
std::string format(const char *pattern, Values... values) {
  // Holds 127 characters and the terminator. snprintf returns the length it wanted, or a negative
  // number on error, so the clamp cuts longer text to 127 and turns an error into an empty string.
  std::array<char, 128> text{};
  const int length = std::snprintf(text.data(), text.size(), pattern, values...);
  return {text.data(), static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()) - 1))};
}

// whole must not be zero; observedline checks both of its divisors before calling.
double percent(std::uint64_t part, std::uint64_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

std::string observedline(const QualityFigures &figures) {
  std::string line;
  for (const SystemQuality &system : figures.systems) {
    if (system.expected == 0 || system.satelliteepochs == 0) continue;
    line += line.empty() ? " " : ", ";
    line += systemrow(system.system)->name;
    line += format(" %.1f %%", percent(system.observed, system.expected));
    // 950 of 1000 observed, and 780 of 800 above a 10 degree mask, reads "95.0 % (97.5 % above 10
    // deg)".
    line += system.expectedabovemask == 0
                ? format(" (none expected above %g deg)", figures.mask)
                : format(" (%.1f %% above %g deg)", percent(system.observedabovemask, system.expectedabovemask),
                         figures.mask);
  }
  return "observed_expected:" + (line.empty() ? std::string(" none (no satellite expected by the orbits)") : line);
}

std::string multipathline(const QualityFigures &figures) {
  std::string line;
  for (const SystemRow &row : kSystems) {
    // Pointers into figures, sorted in place of the figures themselves, which stay const. Sorting
    // by band digit makes the text independent of the order in figures.multipath.
    std::vector<const BandMultipath *> bands;
    for (const BandMultipath &band : figures.multipath)
      if (band.system == row.system && band.abovemask.count > 0) bands.push_back(&band);
    if (bands.empty()) continue;
    std::sort(bands.begin(), bands.end(),
              [](const BandMultipath *a, const BandMultipath *b) { return a->band < b->band; });
    line += line.empty() ? " " : "; ";
    line += row.name;
    for (std::size_t b = 0; b < bands.size(); ++b)
      line += format("%s MP%c %.2f m", b == 0 ? "" : ",", bands[b]->band, rootmeansquare(bands[b]->abovemask));
  }
  return "multipath:" + (line.empty() ? std::string(" none (no dual-band carrier phase)") : line);
}

std::string sectorline(const QualityFigures &figures) {
  const int start = worstsector(figures);
  // A negative start means that there is no worst sector.
  if (start < 0) return "multipath_worst_sector: none (no multipath figures)";
  const int end = start + kWorstSectorDegrees;
  // The end wraps past north: were the sector 30 degrees wide, a start of 340 would print 340-10.
  // An end of exactly 360 stays 360.
  return format("multipath_worst_sector: %d-%d deg", start, end > 360 ? end - 360 : end);
}

std::string slipline(const QualityFigures &figures) {
  std::string line;
  for (const SystemQuality &system : figures.systems) {
    if (system.phaseobservations == 0) continue;
    line += line.empty() ? " " : ", ";
    line += systemrow(system.system)->name;
    // %llu needs exactly this type, which the count's own type need not be on every platform.
    const auto observations = static_cast<unsigned long long>(system.phaseobservations);
    // Zero slips get their own wording, since the rate divides by them. 3 slips in 10000
    // observations read "3 (1 per 3333 observations)".
    line += system.slips == 0
                ? format(" 0 (none in %llu observations)", observations)
                : format(" %llu (1 per %.0f observations)", static_cast<unsigned long long>(system.slips),
                         std::round(static_cast<double>(system.phaseobservations) / static_cast<double>(system.slips)));
  }
  return "slips:" + (line.empty() ? std::string(" none (no carrier phase)") : line);
}

std::string lowestline(const QualityFigures &figures) {
  // lowestelevation is only read when this flag says that an observation was placed.
  if (!figures.observedelevation) return "lowest_elevation: none (no observation placed by the orbits)";
  return format("lowest_elevation: %.1f deg", figures.lowestelevation);
}

// "TYPE, number NUMBER, version VERSION", leaving out what the header left blank.
std::string equipmentline(std::string_view key, const std::string &type, const std::string &number,
                          const std::string &version) {
  std::string line;
  // The separator goes in only between parts that are present: a type and a version without a
  // number give "TYPE, version VERSION".
  const auto part = [&](std::string_view label, const std::string &text) {
    if (text.empty()) return;
    if (!line.empty()) line += ", ";
    line += label;
    line += text;
  };
  part("", type);
  part("number ", number);
  part("version ", version);
  return std::string(key) + ": " + (line.empty() ? std::string("not given") : line);
}

} // namespace

std::string qualitytext(const QualityFigures &figures) {
  std::string text;
  // The antenna is passed an empty version, so that part is left out of its line.
  for (const std::string &line :
       {observedline(figures), multipathline(figures), sectorline(figures), slipline(figures), lowestline(figures),
        equipmentline("receiver", figures.receivertype, figures.receivernumber, figures.receiverversion),
        equipmentline("antenna", figures.antennatype, figures.antennanumber, {})}) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string noqualitytext() {
  return "observed_expected: none (no station file)\n"
         "multipath: none (no station file)\n"
         "multipath_worst_sector: none (no station file)\n"
         "slips: none (no station file)\n"
         "lowest_elevation: none (no station file)\n";
}

} // namespace zenitrax
