/*
 * Checks how report counts in a signal survey become a coloured map of the sky and a text for each
 * cell. The fixture writes counts into two layers, drawlayermap turns one layer and one measure
 * into a picture with its scale, and the tests compare pixels and cell texts with values worked
 * out from those counts. The obstruction measure takes its cells from a separate grid of classes
 * instead.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/siteview/layermap.h"

namespace zenitrax {
namespace {

// Overwrites the three counters of one cell rather than adding to them. cn0sum is a total over the
// tracked reports, so the mean divides by tracked: 120 over 3 gives 40 dB-Hz, not 120 over 4.
void put(SignalLayer &layer, int e, int a, std::uint32_t inview, std::uint32_t tracked, std::uint64_t cn0sum) {
  const auto cell = static_cast<std::size_t>(cellindex(e, a));
  layer.inview.cell(cell) = inview;
  layer.tracked.cell(cell) = tracked;
  layer.cn0sum.cell(cell) = cn0sum;
}

// GoogleTest builds a new fixture for each test, so counts written in one test cannot reach
// another.
class LayerMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    put(layerfor(*survey, l1), 90, 0, 4, 3, 120); // 75 %, 40 dB-Hz, top-left corner
    put(layerfor(*survey, l1), 0, 359, 2, 0, 0);  // 0 %, nothing tracked, bottom-right corner
    put(layerfor(*survey, l1), 45, 180, 150, 150, 150 * 47);
    put(survey->combined, 10, 20, 1, 1, 33);
  }
  std::unique_ptr<SignalSurvey> survey = std::make_unique<SignalSurvey>();
  const LayerKey l1{GnssSystem::gps, {}, 1};
};

TEST_F(LayerMapTest, EachMeasureColoursItsCellsWhereTheCoveragePictureHasThem) {
  struct Row {
    MapMeasure measure;
    int elevation, azimuth;
    double value; // in the scale's unit; < 0: no value, drawn as no data
    const char *text;
  };
  // Zero tracked of two reports is a real share of 0 % and gets a colour, while the mean C/N0 of
  // the same cell has nothing to divide by and counts as no data.
  const Row rows[] = {
      {MapMeasure::trackedshare, 90, 0, 75.0, "tracked 75 % of 4 reports"},
      {MapMeasure::trackedshare, 0, 359, 0.0, "tracked 0 % of 2 reports"},
      {MapMeasure::trackedshare, 30, 30, -1, "no report"},
      {MapMeasure::meancn0, 90, 0, 40.0, "mean C/N0 40.0 dB-Hz over 3 tracked reports"},
      {MapMeasure::meancn0, 0, 359, -1, "no tracked report"},
      {MapMeasure::meancn0, 45, 180, 47.0, "mean C/N0 47.0 dB-Hz over 150 tracked reports"},
      {MapMeasure::coverage, 45, 180, 150.0, "150 reports in view"},
      {MapMeasure::coverage, 0, 359, 2.0, "2 reports in view"},
      {MapMeasure::coverage, 1, 1, -1, "no report"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    const LayerMap map = drawlayermap(*survey, l1, row.measure, nullptr);
    ASSERT_EQ(map.picture.width(), 360);
    ASSERT_EQ(map.picture.height(), 91);
    // Azimuth is the column and the rows run down from the zenith, so elevation 90 is row 0 and
    // elevation 0 is row 90.
    const Bgr shown = map.picture.pixel(row.azimuth, 90 - row.elevation);
    EXPECT_EQ(shown, row.value < 0 ? kNoData : scalecolour(map.scale, row.value));
    EXPECT_EQ(cellvaluetext(map, row.elevation, row.azimuth), row.text);
  }
}

TEST_F(LayerMapTest, TheCombinedLayerAMissingLayerAndTheObstructionClasses) {
  // A default key selects the combined layer. SetUp fills that layer by hand, so it holds only the
  // cell at 10, 20 and nothing from the GPS layer.
  const LayerMap combined = drawlayermap(*survey, LayerKey{}, MapMeasure::coverage, nullptr);
  EXPECT_EQ(cellvaluetext(combined, 10, 20), "1 report in view");
  EXPECT_EQ(cellvaluetext(combined, 90, 0), "no report") << "the combined layer, not GPS L1's";

  const LayerMap missing =
      drawlayermap(*survey, LayerKey{GnssSystem::beidou, {}, 1}, MapMeasure::trackedshare, nullptr);
  for (int y = 0; y < 91; ++y)
    for (int x = 0; x < 360; ++x) ASSERT_EQ(missing.picture.pixel(x, y), kNoData);

  auto classes = std::make_unique<ObstructionGrid>();
  // The fill settles what untouched cells show: the neighbour at azimuth 101 is expected in the
  // unknown colour below.
  classes->fill(ObstructionClass::unknown);
  (*classes)[static_cast<std::size_t>(cellindex(5, 100))] = ObstructionClass::blocked;
  (*classes)[static_cast<std::size_t>(cellindex(15, 100))] = ObstructionClass::partial;
  (*classes)[static_cast<std::size_t>(cellindex(40, 100))] = ObstructionClass::open;
  const LayerMap obstruction = drawlayermap(*survey, l1, MapMeasure::obstruction, classes.get());
  const ColourScale scale = obstructionscale();
  // Elevations 5, 15 and 40 land on rows 85, 75 and 50. The scale's steps run open, partial,
  // blocked, unknown.
  EXPECT_EQ(obstruction.picture.pixel(100, 85), scale.steps[2].colour);
  EXPECT_EQ(obstruction.picture.pixel(100, 75), scale.steps[1].colour);
  EXPECT_EQ(obstruction.picture.pixel(100, 50), scale.steps[0].colour);
  EXPECT_EQ(obstruction.picture.pixel(101, 50), scale.steps[3].colour);
  EXPECT_EQ(cellvaluetext(obstruction, 5, 100), "blocked");
  EXPECT_EQ(cellvaluetext(obstruction, 15, 100), "partly obstructed");
  EXPECT_EQ(cellvaluetext(obstruction, 40, 100), "open sky");
  // Without a grid even the cell that was open above reads as unknown.
  EXPECT_EQ(cellvaluetext(drawlayermap(*survey, l1, MapMeasure::obstruction, nullptr), 40, 100), "unknown");
}

} // namespace
} // namespace zenitrax
