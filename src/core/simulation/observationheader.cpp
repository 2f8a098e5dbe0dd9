/*
 * Writes the observation file's header as labelled lines in the order a reader meets them, closing
 * with the end mark. Text comes from three sources: the day's options, the station plans that say
 * which bands are observed, and the satellite list, used for GLONASS only. Both the creation date
 * and the first observation time come from the options' start and not from the computer's clock,
 * so the same input gives the same header.
 */
#include "core/simulation/observationheader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/simulation/rinexfields.h"
#include "core/simulation/stationplan.h"
#include "core/simulation/stationsim.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

// Rooftop leaves the switch by break and shares the final return with any value outside the
// enumerators.
const char *sitename(SimulatedSite site) {
  switch (site) {
  case SimulatedSite::harbour: return "HARBOUR";
  case SimulatedSite::garden: return "GARDEN";
  case SimulatedSite::clearing: return "CLEARING";
  case SimulatedSite::rooftop: break;
  }
  return "ROOFTOP";
}

} // namespace

void appendobservationheader(std::string &out, const StationOptions &options, const EcefVector &position,
                             const std::vector<SimulatedSatellite> &satellites) {
  char line[128];
  appendheaderline(out, "     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE");
  const CalendarTime made = calendarfromseconds(std::round(options.start));
  // The start was rounded to a whole second above, so the cast of the seconds does not cut off a
  // fraction such as 59.9999.
  std::snprintf(line, sizeof line, "%-20s%-20s%04d%02d%02d %02d%02d%02d GPS", "ZENITRAX SIM", "ZENITRAX", made.year,
                made.month, made.day, made.hour, made.minute, static_cast<int>(made.second));
  appendheaderline(out, line, "PGM / RUN BY / DATE");
  appendheaderline(out, sitename(options.site), "MARKER NAME");
  appendheaderline(out, "GEODETIC", "MARKER TYPE");
  appendheaderline(out, "ZENITRAX            ZENITRAX", "OBSERVER / AGENCY");
  std::snprintf(line, sizeof line, "%-20s%-20s%-20s", "1", "ZENITRAX SIM", "1.0");
  appendheaderline(out, line, "REC # / TYPE / VERS");
  std::snprintf(line, sizeof line, "%-20s%-16s%-4s", "1", "ZENITRAX ANT", "NONE");
  appendheaderline(out, line, "ANT # / TYPE");
  std::snprintf(line, sizeof line, "%14.4f%14.4f%14.4f", position[0], position[1], position[2]);
  appendheaderline(out, line, "APPROX POSITION XYZ");
  appendheaderline(out, "        0.0000        0.0000        0.0000", "ANTENNA: DELTA H/E/N");
  for (const StationPlan &plan : stationplans()) {
    std::string types(1, systemrow(plan.system)->letter);
    // Three types per band, which must match the C, L, S loop below. A band with digit 1 and
    // attribute C adds " C1C L1C S1C". The prefix takes 6 characters and each band 12, so four
    // bands fill 54 of the 60 columns RINEX leaves before the label.
    std::snprintf(line, sizeof line, "  %3zu", plan.bands.size() * 3);
    types += line;
    for (const StationBand &band : plan.bands)
      for (const char type : {'C', 'L', 'S'}) {
        types += ' ';
        types += type;
        types += band.digit;
        types += band.attribute;
      }
    appendheaderline(out, types, "SYS / # / OBS TYPES");
  }
  appendheaderline(out, "DBHZ", "SIGNAL STRENGTH UNIT");
  std::snprintf(line, sizeof line, "%10.3f", static_cast<double>(options.interval));
  appendheaderline(out, line, "INTERVAL");
  const CalendarTime first = calendarfromseconds(std::round(options.start));
  std::snprintf(line, sizeof line, "%6d%6d%6d%6d%6d%13.7f     GPS", first.year, first.month, first.day, first.hour,
                first.minute, first.second);
  appendheaderline(out, line, "TIME OF FIRST OBS");
  // A second pass over the same plans, because the phase shift lines form their own block after
  // the types. Only the phase type of each band gets one.
  for (const StationPlan &plan : stationplans())
    for (const StationBand &band : plan.bands) {
      std::snprintf(line, sizeof line, "%c L%c%c  0.00000", systemrow(plan.system)->letter, band.digit, band.attribute);
      appendheaderline(out, line, "SYS / PHASE SHIFT");
    }
  // Eight slots a line, the count on the first.
  std::vector<const SimulatedSatellite *> glonass;
  // The pointers refer into the caller's vector, which stays unchanged here, and keep its order.
  for (const SimulatedSatellite &satellite : satellites)
    if (satellite.system == GnssSystem::glonass) glonass.push_back(&satellite);
  // Each entry is 7 characters wide, so 4 for the count and 8 times 7 fill exactly 60 columns. 24
  // satellites take three lines; without GLONASS no such line is written.
  for (std::size_t i = 0; i < glonass.size(); i += 8) {
    std::string slots;
    // Later lines get four blanks in place of the count, so their slots stay in the same columns.
    if (i == 0) std::snprintf(line, sizeof line, "%3zu ", glonass.size());
    else std::snprintf(line, sizeof line, "    ");
    slots += line;
    for (std::size_t k = i; k < std::min(i + 8, glonass.size()); ++k) {
      std::snprintf(line, sizeof line, "R%02d %2d ", glonass[k]->number, glonass[k]->channel);
      slots += line;
    }
    appendheaderline(out, slots, "GLONASS SLOT / FRQ #");
  }
  appendheaderline(out, " C1C    0.000 C1P    0.000 C2C    0.000 C2P    0.000", "GLONASS COD/PHS/BIS");
  std::snprintf(line, sizeof line, "%6d", leapseconds(options.start));
  appendheaderline(out, line, "LEAP SECONDS");
  appendheaderline(out, "", "END OF HEADER");
}

} // namespace zenitrax
