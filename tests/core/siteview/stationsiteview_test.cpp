// The quality figures of station files in the site view: the multipath
// measure of the layer map and the answers' rows.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/sitehorizon.h"
#include "core/siteview/layermap.h"
#include "core/siteview/siteanswers.h"
#include "core/station/signalcodes.h"

namespace zenitrax {
namespace {

// A band with one quality cell holding count points of the given RMS [m].
BandMultipath bandwith(GnssSystem system, char digit, int elevationbin, int azimuthbin, double rms,
                       std::uint64_t count) {
  // Writes the same sums into the cell, the band's total and the elevation bin, because nothing
  // here derives one from the other. Whoever adds points later has to update all three, as
  // figures() does.
  BandMultipath band;
  band.system = system;
  band.band = digit;
  band.sky.resize(kQualitySkyCells);
  // Sums of squares are stored instead of the RMS, so that cells and bands can be pooled by
  // adding. An RMS of 0.3 over 4 points becomes 0.36, and sqrt(0.36 / 4) gives 0.3 back.
  const SquareSums sums{rms * rms * static_cast<double>(count), count};
  // Elevation bins are the outer index. With bins of five degrees, elevation bin 6 and azimuth bin
  // 20 are the cell from 30 and from 100 degrees.
  band.sky[static_cast<std::size_t>(elevationbin * kQualityAzimuthBins + azimuthbin)] = sums;
  band.abovemask = sums;
  band.elevationbins[static_cast<std::size_t>(elevationbin)] = sums;
  return band;
}

QualityFigures figures() {
  QualityFigures quality;
  // 30-35 deg, 100-105 deg: GPS L1 and L2 and Galileo E1 together; 60-65
  // deg, 200-205 deg: GPS L1 alone.
  quality.multipath = {bandwith(GnssSystem::gps, '1', 6, 20, 0.3, 4), bandwith(GnssSystem::gps, '2', 6, 20, 0.6, 4),
                       bandwith(GnssSystem::galileo, '1', 6, 20, 0.0, 2)};
  // A reference into the vector, valid only as long as no further band is added to it.
  BandMultipath &l1 = quality.multipath.front();
  const SquareSums alone{0.05 * 0.05, 1};
  l1.sky[12 * kQualityAzimuthBins + 40] = alone;
  l1.elevationbins[12] = alone;
  // Added to the total, not assigned: GPS L1 now has 0.36 + 0.0025 = 0.3625 over 5 points, an RMS
  // of 0.27 m.
  l1.abovemask.sumsquares += alone.sumsquares;
  l1.abovemask.count += alone.count;
  // The systems already have their entries, and only the one for GPS is filled. The others keep
  // their defaults and must not appear in the answers.
  for (SystemQuality &system : quality.systems)
    if (system.system == GnssSystem::gps) {
      system.expected = 100, system.observed = 98, system.expectedabovemask = 80, system.observedabovemask = 80;
      system.satelliteepochs = 98, system.phaseobservations = 90, system.slips = 3;
    }
  quality.observedelevation = true;
  quality.lowestelevation = 2.4;
  return quality;
}

TEST(StationSiteView, EveryNmeaSignalOfAStationFileHasItsRinexBand) {
  // The signal is the NMEA number and the band a RINEX digit, and the two seldom agree: GPS signal
  // 5 is band '2' and signal 8 is band '5'. A band of 0, the null character and not the digit '0',
  // means that there is none, as for an unknown signal or for all systems together.
  const struct {
    GnssSystem system;
    std::uint8_t signal;
    char band;
  } cases[] = {
      {GnssSystem::gps, 1, '1'},     {GnssSystem::gps, 5, '2'},     {GnssSystem::gps, 8, '5'},
      {GnssSystem::galileo, 7, '1'}, {GnssSystem::galileo, 1, '5'}, {GnssSystem::galileo, 2, '7'},
      {GnssSystem::galileo, 5, '6'}, {GnssSystem::beidou, 1, '2'},  {GnssSystem::beidou, 11, '7'},
      {GnssSystem::glonass, 3, '2'}, {GnssSystem::sbas, 1, '1'},    {GnssSystem::navic, 2, '9'},
      {GnssSystem::gps, 0, 0},       {GnssSystem::gps, 15, 0},      {GnssSystem::all, 1, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(rinexband(c.system, c.signal), c.band) << systemrow(c.system) << " signal " << int{c.signal};
}

TEST(StationSiteView, MultipathMapShowsTheLayersBandsPerFiveDegreeCell) {
  // The survey stays empty, so whatever the map shows comes from the quality figures alone.
  const auto survey = std::make_unique<SignalSurvey>();
  const QualityFigures quality = figures();
  // The last value is the NMEA signal, which has to be turned into a band first. GPS signal 8
  // leads to band '5', which figures() does not hold, so that layer has no point anywhere.
  const LayerKey gpsl1{GnssSystem::gps, {}, 1}, gpsl5{GnssSystem::gps, {}, 8}, galileoe1{GnssSystem::galileo, {}, 7};
  // Elevations 30 to 34 share a bin and 35 starts the next one. The combined layer pools the sums,
  // 0.36 + 1.44 + 0 over 10 points, which gives sqrt(0.18) = 0.42; averaging the three RMS values
  // would give 0.30.
  const struct {
    LayerKey layer;
    int elevation, azimuth;
    const char *text;
  } cases[] = {
      {gpsl1, 30, 100, "multipath RMS 0.30 m over 4 points of its 5\u00b0 cell"},
      {gpsl1, 34, 104, "multipath RMS 0.30 m over 4 points of its 5\u00b0 cell"}, // the same cell's far corner
      {gpsl1, 35, 100, "no multipath point"},
      {gpsl1, 62, 203, "multipath RMS 0.05 m over 1 point of its 5\u00b0 cell"},
      {galileoe1, 30, 100, "multipath RMS 0.00 m over 2 points of its 5\u00b0 cell"},
      {galileoe1, 62, 203, "no multipath point"},
      {gpsl5, 30, 100, "no multipath point"},
      // the combined layer: every band's points, sqrt((4 * 0.09 + 4 * 0.36) / 10)
      {LayerKey{}, 30, 100, "multipath RMS 0.42 m over 10 points of its 5\u00b0 cell"},
  };
  for (const auto &c : cases) {
    const LayerMap map = drawlayermap(*survey, c.layer, MapMeasure::multipath, nullptr, &quality);
    EXPECT_EQ(cellvaluetext(map, c.elevation, c.azimuth), c.text) << c.elevation << ", " << c.azimuth;
    // Picture rows count down from elevation 90. Text and pixel must agree on which cells have
    // points, and the count decides that, not the RMS: Galileo's 0.00 m over 2 points is a
    // measurement and is drawn.
    const bool drawn = map.picture.pixel(c.azimuth, 90 - c.elevation) != kNoData;
    EXPECT_EQ(drawn, std::string(c.text) != "no multipath point") << c.elevation << ", " << c.azimuth;
  }
  const LayerMap l1 = drawlayermap(*survey, gpsl1, MapMeasure::multipath, nullptr, &quality);
  // Row 60 is elevation 30, and row 28 in the next line is elevation 62.
  EXPECT_EQ(l1.picture.pixel(100, 60), scalecolour(multipathscale(), 0.3));
  EXPECT_EQ(l1.picture.pixel(200, 28), scalecolour(multipathscale(), 0.05));
  EXPECT_NE(scalecolour(multipathscale(), 0.3), scalecolour(multipathscale(), 0.05));
  // Clean is drawn as strong C/N0 is.
  EXPECT_EQ(scalecolour(multipathscale(), 0.0), scalecolour(cn0scale(), 50.0));

  // Which layers offer the measure; without station files none does.
  EXPECT_TRUE(hasmultipath(&quality, gpsl1));
  EXPECT_TRUE(hasmultipath(&quality, galileoe1));
  EXPECT_TRUE(hasmultipath(&quality, LayerKey{}));
  EXPECT_FALSE(hasmultipath(&quality, gpsl5));
  EXPECT_FALSE(hasmultipath(nullptr, LayerKey{}));
  // Without figures the map is still drawn in its full size, with every pixel marked as having no
  // data.
  const LayerMap none = drawlayermap(*survey, gpsl1, MapMeasure::multipath, nullptr, nullptr);
  EXPECT_EQ(none.picture, BgrImage(kAzimuthColumns, kElevationRows, kNoData));
  EXPECT_EQ(measurename(MapMeasure::multipath), "multipath RMS [m]");
}

TEST(StationSiteView, AnswersGainTheQualityRowsAsStatsWordsThem) {
  const auto sky = std::make_unique<SkyState>();
  const auto survey = std::make_unique<SignalSurvey>();
  const SiteHorizon horizon = sitehorizon(*sky, survey.get());
  AnswerForecasts forecasts;
  // Both calls share the forecasts. With an empty survey the completeness only waits for a
  // position, so the first call leaves nothing that would change the rows of the second.
  const std::vector<AnswerRow> plain = siteanswers(*sky, *survey, horizon, forecasts);
  const QualityFigures quality = figures();
  const std::vector<AnswerRow> rows = siteanswers(*sky, *survey, horizon, forecasts, &quality);

  // The same rows first, then the figures'.
  ASSERT_EQ(rows.size(), plain.size() + 5);
  // The size check before this matters: std::equal with three iterators reads as many elements
  // from rows as plain has.
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), rows.begin()));
  std::vector<std::string> added;
  for (auto row = rows.begin() + static_cast<std::ptrdiff_t>(plain.size()); row != rows.end(); ++row)
    added.push_back(row->label + " | " + row->value);
  // Worked from figures(): 98 of 100 is 98.0 %, and 80 of 80 above the mask is 100.0 %. MP1 is
  // sqrt(0.3625 / 5) = 0.27 and MP2 is sqrt(1.44 / 4) = 0.60. 90 phase observations with 3 slips
  // make 1 per 30. The worst sector contains the cell at 100 to 105 degrees.
  const std::vector<std::string> expected = {
      "Observed/expected | GPS 98.0 % (100.0 % above 10 deg)",
      "Multipath | GPS MP1 0.27 m, MP2 0.60 m; Galileo MP1 0.00 m",
      "Worst multipath sector | 70-110 deg",
      "Cycle slips | GPS 3 (1 per 30 observations)",
      "Lowest elevation | 2.4 deg",
  };
  EXPECT_EQ(added, expected);
}

} // namespace
} // namespace zenitrax
