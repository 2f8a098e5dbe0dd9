/*
 * Builds quality figures by hand and compares the text made of them, character by character where
 * whole reports are checked. The helpers fill in a system's counts and a band's multipath; the
 * tests then cover a full report, reports without figures, and the worst sector where it meets
 * north. No observations are processed, so a failure here points to the wording, rounding,
 * ordering or sector search.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/quality/qualitytext.h"

namespace zenitrax {
namespace {

// Returns the row inside figures, so what the caller writes stays there. The system must have a
// row: for one without, the first row comes back and would take its figures.
SystemQuality &systemof(QualityFigures &figures, GnssSystem system) {
  for (SystemQuality &row : figures.systems)
    if (row.system == system) return row;
  return figures.systems[0];
}

// The figures hold a sum of squares and a count, not an RMS, so the RMS is turned back: 0.414 m
// over 10 points is stored as 0.414 * 0.414 * 10 = 1.71396. A count of 0 stores no points,
// whatever the RMS given.
BandMultipath multipath(GnssSystem system, char digit, double rms, std::uint64_t count) {
  BandMultipath row;
  row.system = system;
  row.band = digit;
  row.abovemask = {rms * rms * static_cast<double>(count), count};
  return row;
}

// Systems come in the table's order and bands by digit, whatever order they
// were met in; figures are rounded as the lines promise.
TEST(QualityText, LinesOfEveryFigure) {
  // The expected text follows from these counts: 978 of 1000 is 97.8 %, 892 of 900 is 99.1 %, and
  // 25680 observations over 12 slips is one per 2140. GLONASS keeps 0 expected above the mask,
  // which must give words instead of a division by zero.
  QualityFigures figures;
  figures.mask = 7.5;
  SystemQuality &gps = systemof(figures, GnssSystem::gps);
  gps.satelliteepochs = 1000;
  gps.expected = 1000;
  gps.observed = 978;
  gps.expectedabovemask = 900;
  gps.observedabovemask = 892;
  gps.phaseobservations = 25680;
  gps.slips = 12;
  SystemQuality &glonass = systemof(figures, GnssSystem::glonass);
  glonass.satelliteepochs = 10;
  glonass.expected = 10;
  glonass.observed = 10;
  glonass.phaseobservations = 10;
  SystemQuality &beidou = systemof(figures, GnssSystem::beidou); // listed, never observed
  beidou.expected = 500;
  // Out of order on purpose; the BeiDou row has no points and must not appear in the line.
  figures.multipath = {multipath(GnssSystem::galileo, '5', 0.3, 10), multipath(GnssSystem::gps, '5', 0.296, 10),
                       multipath(GnssSystem::gps, '1', 0.414, 10),   multipath(GnssSystem::galileo, '1', 0.25, 10),
                       multipath(GnssSystem::gps, '2', 0.52, 10),    multipath(GnssSystem::beidou, '2', 0.7, 0)};
  figures.observedelevation = true;
  figures.lowestelevation = 3.24;
  figures.receivertype = "RECEIVER X";
  figures.receivernumber = "1234";
  figures.antennatype = "ANTENNA Y       NONE";
  // A reflection in the sector from 200 degrees of GPS band 1 at 40 to 45 degrees.
  BandMultipath &l1 = figures.multipath[2];
  // The sky has to be given its cells before they are indexed below.
  l1.sky.resize(kQualitySkyCells);
  for (int column = 0; column < kQualityAzimuthBins; ++column) {
    const bool wall = column * kQualityBinDegrees >= 200 && column * kQualityBinDegrees < 240;
    // Cells run by azimuth within a row of elevation, and row 8 starts at 40 degrees. A cell holds
    // a sum of squares and a count: 40 over 10 points is an RMS of 2 m at the wall, against 1 m
    // elsewhere.
    l1.sky[static_cast<std::size_t>(8 * kQualityAzimuthBins + column)] = {wall ? 40.0 : 10.0, 10};
  }

  EXPECT_EQ(qualitytext(figures),
            "observed_expected: GPS 97.8 % (99.1 % above 7.5 deg), GLONASS 100.0 % (none expected above 7.5 deg)\n"
            "multipath: GPS MP1 0.41 m, MP2 0.52 m, MP5 0.30 m; Galileo MP1 0.25 m, MP5 0.30 m\n"
            "multipath_worst_sector: 200-240 deg\n"
            "slips: GPS 12 (1 per 2140 observations), GLONASS 0 (none in 10 observations)\n"
            "lowest_elevation: 3.2 deg\n"
            "receiver: RECEIVER X, number 1234\n"
            "antenna: ANTENNA Y       NONE\n");
}

// Lines without a figure are still written, with the reason in the figure's place.
TEST(QualityText, LinesSayWhyThereIsNoFigure) {
  EXPECT_EQ(qualitytext(QualityFigures{}),
            "observed_expected: none (no satellite expected by the orbits)\n"
            "multipath: none (no dual-band carrier phase)\n"
            "multipath_worst_sector: none (no multipath figures)\n"
            "slips: none (no carrier phase)\n"
            "lowest_elevation: none (no observation placed by the orbits)\n"
            "receiver: not given\n"
            "antenna: not given\n");
  EXPECT_EQ(noqualitytext(),
            "observed_expected: none (no station file)\n"
            "multipath: none (no station file)\n"
            "multipath_worst_sector: none (no station file)\n"
            "slips: none (no station file)\n"
            "lowest_elevation: none (no station file)\n");
}

// A sector across north is written with its end past 360 folded back; one
// that ends at north ends at 360.
TEST(QualityText, WorstSectorAtNorth) {
  struct Case {
    // An end above 360 stands for a wall across north: 380 is 20 degrees.
    int wallfrom, wallto; // [deg]
    const char *line;
  };
  for (const Case &row :
       {Case{340, 380, "multipath_worst_sector: 340-20 deg"}, Case{320, 360, "multipath_worst_sector: 320-360 deg"},
        Case{0, 40, "multipath_worst_sector: 0-40 deg"}}) {
    SCOPED_TRACE(row.line);
    QualityFigures figures;
    BandMultipath band = multipath(GnssSystem::gps, '1', 0.3, 720);
    band.sky.resize(kQualitySkyCells);
    for (int column = 0; column < kQualityAzimuthBins; ++column) {
      const int azimuth = column * kQualityBinDegrees;
      // The second condition catches the part past north: with an end of 380, azimuth 0 counts
      // since 360 < 380, but 20 does not. With an end of 360 or less it is never true.
      const bool wall = (azimuth >= row.wallfrom && azimuth < row.wallto) || azimuth + 360 < row.wallto;
      band.sky[static_cast<std::size_t>(4 * kQualityAzimuthBins + column)] = {wall ? 25.0 : 5.0, 10};
    }
    figures.multipath.push_back(band);
    EXPECT_EQ(worstsector(figures), row.wallfrom);
    // The line breaks on both sides make the whole line match, so extra text after the sector
    // would fail.
    EXPECT_NE(qualitytext(figures).find(std::string("\n") + row.line + "\n"), std::string::npos);
  }
}

} // namespace
} // namespace zenitrax
