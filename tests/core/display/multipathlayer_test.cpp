#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/display/layerimages.h"
#include "core/display/palette.h"

namespace zenitrax {
namespace {

// A band whose quality cells hold the given RMS [m] over count points.
struct CellRms {
  int elevationbin, azimuthbin;
  double rms;
  std::uint64_t count;
};

BandMultipath bandwith(GnssSystem system, char digit, const std::vector<CellRms> &cells) {
  BandMultipath band;
  band.system = system;
  band.band = digit;
  band.sky.resize(kQualitySkyCells);
  for (const CellRms &cell : cells) {
    SquareSums &sums = band.sky[static_cast<std::size_t>(cell.elevationbin * kQualityAzimuthBins + cell.azimuthbin)];
    sums.sumsquares += cell.rms * cell.rms * static_cast<double>(cell.count);
    sums.count += cell.count;
    band.abovemask.sumsquares += cell.rms * cell.rms * static_cast<double>(cell.count);
    band.abovemask.count += cell.count;
  }
  return band;
}

TEST(MultipathLayer, EachFiveDegreeCellPaintsItsPixelsOnTheReversedScale) {
  const BandMultipath band = bandwith(GnssSystem::gps, '1',
                                      {{2, 3, 0.0, 4},   // 10-15 deg, 15-20 deg: clean
                                       {17, 71, 0.5, 9}, // 85-90 deg (and the zenith line), 355-360 deg
                                       {0, 0, 2.0, 1}}); // beyond the scale's end
  const Palette palette = buildpalette();
  const BgrImage map = drawmultipath(band);
  ASSERT_EQ(map.width(), kAzimuthColumns);
  ASSERT_EQ(map.height(), kElevationRows);
  const struct {
    int azimuth, elevation;
    Bgr colour;
  } pixels[] = {
      {15, 10, palette[255]},     {19, 14, palette[255]},    {17, 12, palette[255]},    // the whole cell
      {14, 10, kNoReportColour},  {20, 10, kNoReportColour}, {15, 15, kNoReportColour}, // its neighbours
      {15, 9, kNoReportColour},                                                         //
      {355, 85, palette[128]},    {359, 89, palette[128]},   {359, 90, palette[128]},   // the zenith line too
      {354, 90, kNoReportColour},                                                       //
      {0, 0, palette[0]},         {4, 4, palette[0]},                                   // 1 m and more
  };
  for (const auto &p : pixels)
    EXPECT_EQ(map.pixel(p.azimuth, 90 - p.elevation), p.colour) << p.azimuth << " deg, " << p.elevation << " deg";

  // A band without a point above the mask has no cells: all black.
  BandMultipath empty;
  EXPECT_EQ(drawmultipath(empty), BgrImage(kAzimuthColumns, kElevationRows, kNoReportColour));
}

TEST(MultipathLayer, OneMapPerBandWithFiguresNamedBySystemAndRinexBand) {
  QualityFigures figures;
  figures.multipath = {bandwith(GnssSystem::galileo, '5', {{4, 4, 0.2, 10}}),
                       bandwith(GnssSystem::gps, '2', {{4, 4, 0.3, 10}}),
                       bandwith(GnssSystem::gps, '1', {{4, 4, 0.1, 10}}),
                       bandwith(GnssSystem::beidou, '7', {}), // below the mask only: no map
                       bandwith(GnssSystem::galileo, '1', {{4, 4, 0.4, 10}})};
  std::vector<std::string> names;
  for (const LayerPicture &picture : drawmultipathpictures(figures)) names.push_back(picture.filename);
  const std::vector<std::string> expected = {"gps-1-mp.png", "gps-2-mp.png", "galileo-1-mp.png", "galileo-5-mp.png"};
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(drawmultipathpictures(QualityFigures{}).empty());
}

TEST(MultipathLayer, TheWholeSkyMapTakesEveryBandsPointsTogether) {
  const Palette palette = buildpalette();
  QualityFigures figures;
  // One cell: 1 point of 1 m and 3 of 0 m, RMS 0.5 m; another only one band has.
  figures.multipath = {bandwith(GnssSystem::gps, '1', {{6, 10, 1.0, 1}}),
                       bandwith(GnssSystem::galileo, '5', {{6, 10, 0.0, 3}, {8, 20, 0.25, 2}})};
  const BgrImage map = drawallmultipath(figures);
  EXPECT_EQ(map.pixel(50, 90 - 30), palette[128]);
  EXPECT_EQ(map.pixel(100, 90 - 40), palette[191]);
  EXPECT_EQ(map.pixel(60, 90 - 30), kNoReportColour);
  EXPECT_EQ(drawallmultipath(QualityFigures{}), BgrImage(kAzimuthColumns, kElevationRows, kNoReportColour));
}

} // namespace
} // namespace zenitrax
