/*
 * Checks the geometry and the hover texts of the sky plot and the layer map without drawing a
 * pixel. The scene functions return lists of shapes, and the tests pick out the ones they want by
 * traits such as radius, corner count, stroke width or fill colour. Expected positions come from
 * the same layout functions that the scenes use, so content, width and height have to match
 * between the layout and the scene or readout being checked. The hover tests go the other way,
 * from a pointer position to a direction or cell and its text.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/siteview/mapview.h"
#include "core/siteview/skyplot.h"

namespace zenitrax {
namespace {

constexpr double kWidth = 560.0;
constexpr double kHeight = 400.0;

PlottedSatellite satellite(GnssSystem system, const char *name, const char *number, double e, double a, int cn0) {
  return {system, name, number, e, a, cn0};
}

// Four satellites far apart in the sky, so a marker can be matched to one of them by position
// alone. GLONASS 5 has a C/N0 of 0, which stands for untracked, and shares its number with GPS 5.
SkyPlotContent fourSystems() {
  SkyPlotContent content;
  content.satellites = {
      satellite(GnssSystem::gps, "GPS 5", "5", 40, 83, 46),
      satellite(GnssSystem::glonass, "GLONASS 5", "5", 20, 200, 0),
      satellite(GnssSystem::galileo, "Galileo 11", "11", 70, 300, 33),
      satellite(GnssSystem::beidou, "BeiDou 30", "30", 10, 10, 27),
  };
  return content;
}

double distance(ScenePoint a, ScenePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The markers of a scene: circles of the marker radius and closed paths
// whose corners surround a satellite's point.
struct FoundMarker {
  ScenePoint centre;
  int corners; // 0 for a circle
  // Empty for a hollow marker.
  std::optional<Fill> fill;
};
std::vector<FoundMarker> markers(const Scene &scene, const SkyPlotLayout &layout) {
  std::vector<FoundMarker> found;
  for (const SceneItem &item : scene.items) {
    // The radii are compared exactly, which works because the scene takes the marker radius from
    // the same layout; a circle of another radius is not counted.
    if (const auto *circle = std::get_if<SceneCircle>(&item); circle && circle->radius == layout.markerradius) {
      found.push_back({circle->centre, 0, circle->fill});
    } else if (const auto *path = std::get_if<ScenePath>(&item);
               path && path->closed && path->parts.size() == 1 && path->parts[0].size() <= 6) {
      // The mean of the corners gives back the satellite's point for a triangle, a square or a
      // diamond centred on it. The limit of six corners keeps long outlines, such as a horizon
      // band, out of the result.
      ScenePoint centre{};
      for (const ScenePoint &p : path->parts[0]) centre = {centre.x + p.x, centre.y + p.y};
      const double n = static_cast<double>(path->parts[0].size());
      found.push_back({{centre.x / n, centre.y / n}, static_cast<int>(n), path->fill});
    }
  }
  return found;
}

TEST(SkyPlot, EverySystemHasItsShapeAndEveryMarkerItsC_N0Colour) {
  const SkyPlotContent content = fourSystems();
  const SkyPlotLayout layout = skyplotlayout(kWidth, kHeight);
  const std::vector<FoundMarker> found = markers(skyplotscene(content, kWidth, kHeight), layout);
  const int corners[] = {0, 4, 3, 4}; // GPS circle, GLONASS square, Galileo triangle, BeiDou diamond
  for (std::size_t i = 0; i < content.satellites.size(); ++i) {
    const PlottedSatellite &s = content.satellites[i];
    SCOPED_TRACE(s.name);
    const ScenePoint at = polarpoint(layout.frame, s.elevation, s.azimuth);
    // Markers are matched by place and not by their order in the scene, so other small shapes
    // elsewhere in it do no harm. The 1.5 units leave room for an outline whose corner mean is
    // slightly off the point.
    const FoundMarker *marker = nullptr;
    for (const FoundMarker &m : found)
      if (distance(m.centre, at) < 1.5) marker = &m;
    // Must be an ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->corners, corners[i]);
    if (s.cn0 > 0) {
      ASSERT_TRUE(marker->fill);
      EXPECT_EQ(marker->fill->colour, scalecolour(cn0scale(), s.cn0));
    } else {
      EXPECT_FALSE(marker->fill) << "hollow when untracked";
    }
  }
  // Square and diamond both have four corners, so the corner count above cannot tell GLONASS from
  // BeiDou. Comparing the outlines does.
  EXPECT_NE(markeroutline(MarkerShape::square, {0, 0}, 5), markeroutline(MarkerShape::diamond, {0, 0}, 5));
}

TEST(SkyPlot, TheHorizonIsALineAndThePartialObstructionABandAboveIt) {
  SkyPlotContent content;
  // The two ranges overlap on purpose: 100 to 109 have only a line, 110 to 119 a line and a band,
  // and 120 to 129 a band with no known horizon below it. The second loop sets only partialto, so
  // the line of the overlap survives.
  for (int a = 100; a <= 119; ++a) content.horizon[static_cast<std::size_t>(a)] = {true, 12.0, std::nullopt};
  for (int a = 110; a <= 129; ++a) content.horizon[static_cast<std::size_t>(a)].partialto = 25.0;
  const Scene scene = skyplotscene(content, kWidth, kHeight);
  const PolarFrame frame = skyplotlayout(kWidth, kHeight).frame;
  // The radius shrinks linearly with elevation, from the full radius at 0 degrees to the centre at
  // 90. Twelve degrees therefore lie at 78/90 of the radius and 25 degrees at 65/90, nearer the
  // centre.
  const double r12 = frame.radius * (90.0 - 12.0) / 90.0;
  const double r25 = frame.radius * (90.0 - 25.0) / 90.0;

  int lines = 0, bands = 0;
  for (const SceneItem &item : scene.items) {
    const auto *path = std::get_if<ScenePath>(&item);
    // Leaves out markers and other short shapes, and paths made of several parts.
    if (path == nullptr || path->parts.size() != 1 || path->parts[0].size() < 10) continue;
    const std::vector<ScenePoint> &points = path->parts[0];
    if (!path->closed && path->stroke && path->stroke->width == 2.0) {
      ++lines; // every point of the line lies on the 12-degree circle, azimuths 99.5..119.5
      // Each column is centred on its whole degree and reaches half a degree to either side. The
      // 20 columns from 100 to 119 give 20 points, and the ends at 99.5 and 119.5 make it 22.
      EXPECT_EQ(points.size(), 22u);
      for (const ScenePoint &p : points) EXPECT_NEAR(distance(p, frame.centre), r12, 1e-9);
      EXPECT_NEAR(polardirection(frame, points.front())->azimuth, 99.5, 1e-9);
      EXPECT_NEAR(polardirection(frame, points.back())->azimuth, 119.5, 1e-9);
    }
    if (path->closed && path->fill && path->fill->colour.green == 165) {
      ++bands; // between 25 degrees and the horizon (12 where known, else the ground)
      for (const ScenePoint &p : points) {
        const auto d = polardirection(frame, p);
        ASSERT_TRUE(d);
        // The band ends half a degree beyond its last column, at 129.5, and lround() takes halves
        // away from zero, hence the upper limit of 130 and not 129.
        const int a = static_cast<int>(std::lround(d->azimuth));
        EXPECT_GE(a, 110);
        EXPECT_LE(a, 130);
        const double r = distance(p, frame.centre);
        const bool top = std::abs(r - r25) < 1e-9;
        // The lower edge steps from the horizon to the rim where the line ends. The threshold of
        // 119.6 lies between that end at 119.5 and the next column centre at 120, so rounding
        // cannot put a point on the wrong side.
        const double lower = d->azimuth < 119.6 ? r12 : frame.radius; // horizon known up to 119.5
        const bool under = std::abs(r - lower) < 1e-9;
        EXPECT_TRUE(top || under) << d->azimuth << " " << d->elevation;
      }
    }
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(bands, 1);

  // All round: one closed line and a ring of blocked sky.
  SkyPlotContent round;
  // With every azimuth known the line has no ends: it is closed and has just one point per column,
  // 360 in all, without the half-degree points of an open line.
  for (HorizonMark &m : round.horizon) m = {true, 5.0, std::nullopt};
  int closedlines = 0;
  for (const SceneItem &item : skyplotscene(round, kWidth, kHeight).items)
    if (const auto *path = std::get_if<ScenePath>(&item);
        path && path->closed && path->stroke && path->stroke->width == 2.0 && path->parts[0].size() == 360)
      ++closedlines;
  EXPECT_EQ(closedlines, 1);
}

TEST(SkyPlot, HoverReadsDirectionHorizonAndTheSatelliteUnderThePointer) {
  SkyPlotContent content = fourSystems();
  // The horizon around GPS 5 has its line at 12 and its band up to 30 degrees, so one stretch of
  // azimuths gives all three answers: 5 degrees is blocked, 20 is partly obstructed and 40 is
  // open.
  for (int a = 80; a <= 90; ++a) content.horizon[static_cast<std::size_t>(a)] = {true, 12.0, 30.0};
  const PolarFrame frame = skyplotlayout(kWidth, kHeight).frame;
  struct Row {
    const char *name;
    ScenePoint pointer;
    const char *text;
  };
  // At the zenith every azimuth meets, and the text settles on 0. The pointer at 20.3 and 200.4
  // shows that directions are given in whole degrees and that a satellite is found from a small
  // distance. An elevation of -3 lies beyond the rim, and there, as on the legend, the text is
  // empty.
  const Row rows[] = {
      {"zenith", frame.centre, "azimuth 0\u00b0, elevation 90\u00b0: horizon unknown"},
      {"on GPS 5", polarpoint(frame, 40, 83),
       "azimuth 83\u00b0, elevation 40\u00b0: open sky, the horizon is at 12.0\u00b0; GPS 5, 46 dB-Hz"},
      {"near GLONASS 5", polarpoint(frame, 20.3, 200.4),
       "azimuth 200\u00b0, elevation 20\u00b0: horizon unknown; GLONASS 5, untracked"},
      {"in the band", polarpoint(frame, 20, 85),
       "azimuth 85\u00b0, elevation 20\u00b0: partly obstructed, from 12.0\u00b0 up to 30.0\u00b0"},
      {"below the horizon", polarpoint(frame, 5, 90),
       "azimuth 90\u00b0, elevation 5\u00b0: blocked, the horizon is at 12.0\u00b0"},
      {"outside the circle", polarpoint(frame, -3, 45), ""},
      {"on the legend", {kWidth - 20, 30}, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(skyplotreadout(content, kWidth, kHeight, row.pointer), row.text);
  }
}

TEST(SkyPlot, ThePlotFitsItsWidgetAtAnySize) {
  // Besides two sizes of equal proportions there is a tall and a flat one, so width and height
  // each get to limit the circle.
  for (const auto &[w, h] : {std::pair{560.0, 400.0}, {1120.0, 800.0}, {300.0, 700.0}, {900.0, 200.0}}) {
    SCOPED_TRACE(w);
    const SkyPlotLayout layout = skyplotlayout(w, h);
    EXPECT_GE(layout.frame.centre.x - layout.frame.radius, kCompassMargin - 1e-9);
    EXPECT_GE(layout.frame.centre.y - layout.frame.radius, kCompassMargin - 1e-9);
    EXPECT_LE(layout.frame.centre.y + layout.frame.radius, h - kCompassMargin + 1e-9);
    EXPECT_LE(layout.legend.x + kLegendColumn, w + 1e-9);
    // Together with the check before it this also bounds the circle on the right: circle and
    // margin end before the legend starts, and the legend ends within the width.
    EXPECT_GT(layout.legend.x, layout.frame.centre.x + layout.frame.radius + kCompassMargin);
  }
}

TEST(MapView, HoverReadsTheCellUnderThePointerAtTheCornersAndInside) {
  auto survey = std::make_unique<SignalSurvey>();
  // Two opposite corners and one inner cell are written straight into the combined grid. A
  // mirrored axis or a shift by one cell would read another cell, and the count of 1 checks the
  // singular "report".
  survey->combined.inview.cell(static_cast<std::size_t>(cellindex(90, 0))) = 7;
  survey->combined.inview.cell(static_cast<std::size_t>(cellindex(0, 359))) = 3;
  survey->combined.inview.cell(static_cast<std::size_t>(cellindex(45, 180))) = 1;
  const LayerMap map = drawlayermap(*survey, LayerKey{}, MapMeasure::coverage, nullptr);
  const double w = 700, h = 260;
  const SceneRect cells = maplayout(w, h).cells;
  // There are 91 rows because the elevations 0 and 90 both have one.
  const double cw = cells.width / 360, ch = cells.height / 91;
  struct Row {
    const char *name;
    ScenePoint pointer;
    const char *text;
  };
  // Rows run downwards from 90 degrees, so 45.5 rows below the top is the middle of row 45, which
  // is elevation 90 - 45 = 45. The corner pointers stay 0.1 inside the edge, well within a cell.
  const Row rows[] = {
      {"top-left", {cells.left + 0.1, cells.top + 0.1}, "azimuth 0\u00b0, elevation 90\u00b0: 7 reports in view"},
      {"bottom-right",
       {cells.left + cells.width - 0.1, cells.top + cells.height - 0.1},
       "azimuth 359\u00b0, elevation 0\u00b0: 3 reports in view"},
      {"middle of a cell",
       {cells.left + 180.5 * cw, cells.top + 45.5 * ch},
       "azimuth 180\u00b0, elevation 45\u00b0: 1 report in view"},
      {"left of the cells", {cells.left - 1, cells.top + 5}, ""},
      {"below the cells", {cells.left + 5, cells.top + cells.height + 1}, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mapreadout(map, w, h, row.pointer), row.text);
  }
  // The picture covers exactly the cells' rectangle.
  HorizonMarks none{};
  const Scene scene = mapscene(map, none, w, h);
  // The picture has to be the first item, so that whatever follows is drawn over it.
  const auto *picture = std::get_if<ScenePicture>(&scene.items.front());
  ASSERT_NE(picture, nullptr);
  // The scene points at the map's own picture and holds no copy, so the map must outlive the
  // scene.
  EXPECT_EQ(picture->picture, &map.picture);
  EXPECT_EQ(picture->target, cells);
  EXPECT_LE(cells.left + cells.width + kScaleColumn, w);
}

} // namespace
} // namespace zenitrax
