#include <memory>

#include <gtest/gtest.h>

#include "core/display/layerimages.h"
#include "core/display/palette.h"

namespace zenitrax {
namespace {

TEST(LayerImages, CellsLandWhereTheCoveragePictureHasThem) {
  auto layer = std::make_unique<SignalLayer>();
  const auto cell = static_cast<std::size_t>(cellindex(10, 20));
  layer->inview.cell(cell) = 4;
  layer->tracked.cell(cell) = 2;
  layer->cn0sum.cell(cell) = 2 * 55; // the top of the scale
  const auto top = static_cast<std::size_t>(cellindex(90, 359));
  layer->inview.cell(top) = 3;
  const Palette palette = buildpalette();

  const BgrImage share = drawtrackedshare(*layer);
  ASSERT_EQ(share.width(), kAzimuthColumns);
  ASSERT_EQ(share.height(), kElevationRows);
  EXPECT_EQ(share.pixel(20, 90 - 10), palette[128]);
  EXPECT_EQ(share.pixel(359, 0), palette[0]); // in view, never tracked
  EXPECT_EQ(share.pixel(21, 90 - 10), kNoReportColour);

  const BgrImage cn0 = drawmeancn0(*layer);
  EXPECT_EQ(cn0.pixel(20, 90 - 10), palette[255]);
  EXPECT_EQ(cn0.pixel(359, 0), kNoReportColour); // nothing tracked there
}

TEST(LayerImages, ObstructionMapFollowsTheHorizon) {
  SiteHorizon horizon;
  horizon.points[5] = {HorizonStatus::estimated, 10.5, 100, 20.5};
  horizon.points[7] = {HorizonStatus::upperbound, 15.5, 100};
  horizon.points[8] = {HorizonStatus::estimated, 0.0, 100};
  const BgrImage map = drawobstruction(horizon);
  const struct {
    int a, e;
    Bgr colour;
  } rows[] = {{5, 10, kBlockedColour}, {5, 11, kPartialColour}, {5, 20, kPartialColour}, {5, 21, kOpenColour},
              {6, 50, kUnknownColour}, {7, 15, kUnknownColour}, {7, 16, kOpenColour},    {8, 0, kOpenColour}};
  for (const auto &row : rows) EXPECT_EQ(map.pixel(row.a, 90 - row.e), row.colour) << row.a << " " << row.e;
}

TEST(LayerImages, FileNames) {
  EXPECT_EQ(layerslug({GnssSystem::gps, {}, 1}), "gps-l1-c-a");
  EXPECT_EQ(layerslug({GnssSystem::beidou, {}, 7}), "beidou-b2a-b");
  EXPECT_EQ(layerslug({GnssSystem::all, {}, 0}), "all");
  EXPECT_EQ(layerslug({GnssSystem::other, {'G', 'X'}, 3}), "talker-gx-signal-3");
  EXPECT_EQ(layerslug({GnssSystem::other, {'/', '.'}, 0}), "talker-unspecified"); // nothing of a path
  auto signals = std::make_unique<SignalSurvey>();
  layerfor(*signals, {GnssSystem::galileo, {}, 7});
  const std::vector<LayerPicture> pictures = drawlayerpictures(*signals, SiteHorizon{});
  ASSERT_EQ(pictures.size(), 5u);
  EXPECT_EQ(pictures[0].filename, "all-tracked.png");
  EXPECT_EQ(pictures[3].filename, "galileo-e1-cn0.png");
  EXPECT_EQ(pictures[4].filename, "obstruction.png");
}

} // namespace
} // namespace zenitrax
