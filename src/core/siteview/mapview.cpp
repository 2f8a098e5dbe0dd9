/*
 * Lays the sky map out in a window, builds its picture, horizon lines, labels and legend as scene
 * items, and tells which cell lies under the pointer. mapscene and mapreadout both take their
 * geometry from maplayout, so they must be given the same width and height for the readout to name
 * the cell painted there. Items are appended in painting order, the cells first and the legend
 * last. The scene keeps only a pointer to the map's picture, so the map has to outlive the scene.
 */
#include "core/siteview/mapview.h"

#include <algorithm>
#include <cmath>

namespace zenitrax {
namespace {

constexpr double kLeftMargin = 40.0;   // [px] for the elevation labels
constexpr double kBottomMargin = 34.0; // [px] for the azimuth labels and compass letters
constexpr double kTopMargin = 8.0;
constexpr double kLegendLine = 17.0;
// Cells may be drawn up to this much taller than wide, so the map uses the
// room a window gives it without turning into a thin strip.
constexpr double kTallestCell = 2.0;

constexpr Stroke kHorizonStroke{Bgr{30, 30, 175}, 1.6, false};
constexpr Stroke kPartialStroke{Bgr{40, 120, 30}, 1.4, true};

// Gives the left edge of an azimuth's column; 360 gives the right edge of the map.
double columnx(const SceneRect &cells, double azimuth) { return cells.left + azimuth * cells.width / 360.0; }
// The centre of elevation e's row.
double rowy(const SceneRect &cells, double elevation) {
  // The half row moves from the row's top edge to its middle: elevation 90 lies 0.5 rows below the
  // top, elevation 0 lies 90.5 rows below.
  return cells.top + (kElevationRows - 1 - elevation + 0.5) * cells.height / kElevationRows;
}

void addtext(Scene &scene, std::string text, ScenePoint at, TextAnchor anchor, bool bold = false) {
  scene.items.push_back(SceneText{std::move(text), at, anchor, 11.0, kInk, bold});
}

ScenePath box(double x, double y, Bgr colour) {
  // The box spans y + 3 to y + 14, so its middle, 8.5, matches the label placed at half of the 17
  // px legend line.
  return ScenePath{{{{x + 1, y + 3}, {x + 13, y + 3}, {x + 13, y + 14}, {x + 1, y + 14}}},
                   true,
                   Stroke{kInk, 0.6, false},
                   Fill{colour, 255}};
}

// A line through the azimuth centres wherever the mark gives a value.
template <typename Value>
void addhorizon(Scene &scene, const SceneRect &cells, const HorizonMarks &horizon, Value value, Stroke stroke) {
  std::vector<ScenePoint> line;
  // Ends the current run, so a gap in the marks breaks the line instead of being bridged. An empty
  // run adds nothing.
  const auto flush = [&] {
    if (line.size() >= 2) scene.items.push_back(ScenePath{{line}, false, stroke, std::nullopt});
    line.clear();
  };
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const std::optional<double> e = value(horizon[static_cast<std::size_t>(a)]);
    if (!e) {
      flush();
      continue;
    }
    // A run begins at its first column's left edge, so a single marked azimuth still shows as a
    // line one column wide.
    if (line.empty()) line.push_back({columnx(cells, a), rowy(cells, *e)});
    line.push_back({columnx(cells, a + 0.5), rowy(cells, *e)});
    // The line stays level to the column's right edge and then slopes to the next centre: from
    // elevation 10 to 20 it climbs within half a column.
    line.push_back({columnx(cells, a + 1.0), rowy(cells, *e)});
  }
  // A run that reaches azimuth 360 meets no gap, so it is written out here.
  flush();
}

} // namespace

MapLayout maplayout(double width, double height) {
  MapLayout layout;
  // The lower bounds here and for the height keep both sizes positive, since mapreadout divides by
  // them; in a tiny window the map then reaches past the edge.
  const double w = std::max(90.0, width - kLeftMargin - kScaleColumn - 12.0);
  // The height takes the room left, up to twice the cell width per row: 800 by 500 px gives 618 px
  // of width and, as 458 px exceeds the limit, about 312 px of height.
  const double h =
      std::max(23.0, std::min(height - kTopMargin - kBottomMargin, w * kElevationRows / 360.0 * kTallestCell));
  layout.cells = {kLeftMargin, kTopMargin, w, h};
  layout.scale = {kLeftMargin + w + 12.0, kTopMargin};
  return layout;
}

Scene mapscene(const LayerMap &map, const HorizonMarks &horizon, double width, double height) {
  const MapLayout layout = maplayout(width, height);
  const SceneRect &cells = layout.cells;
  Scene scene{width, height, {}};
  scene.items.push_back(ScenePicture{&map.picture, cells});
  scene.items.push_back(ScenePath{{{{cells.left, cells.top},
                                    {cells.left + cells.width, cells.top},
                                    {cells.left + cells.width, cells.top + cells.height},
                                    {cells.left, cells.top + cells.height}}},
                                  true,
                                  Stroke{kInk, 1.0, false},
                                  std::nullopt});
  // The partial line goes in first, so the hard horizon is painted over it where they meet.
  addhorizon(
      scene, cells, horizon,
      [](const HorizonMark &m) { return m.partialto ? std::optional(*m.partialto) : std::nullopt; }, kPartialStroke);
  addhorizon(
      scene, cells, horizon, [](const HorizonMark &m) { return m.known ? std::optional(m.elevation) : std::nullopt; },
      kHorizonStroke);

  const double bottom = cells.top + cells.height;
  for (const int e : {0, 30, 60, 90}) {
    const double y = rowy(cells, e);
    scene.items.push_back(ScenePath{{{{cells.left - 4, y}, {cells.left, y}}}, false, Stroke{kInk, 1.0}, std::nullopt});
    addtext(scene, std::to_string(e) + "\u00b0", {cells.left - 6, y}, TextAnchor::right);
  }
  // North stands twice because the labels run to 360, where a / 90 is 4.
  const char *compass[] = {"N", "E", "S", "W", "N"};
  for (int a = 0; a <= 360; a += 30) {
    const double x = columnx(cells, a);
    const bool major = a % 90 == 0;
    scene.items.push_back(
        ScenePath{{{{x, bottom}, {x, bottom + (major ? 5.0 : 3.0)}}}, false, Stroke{kInk, 1.0}, std::nullopt});
    if (major) {
      addtext(scene, std::to_string(a) + "\u00b0", {x, bottom + 5}, TextAnchor::top);
      addtext(scene, compass[a / 90], {x, bottom + 19}, TextAnchor::top, true);
    }
  }

  const double x = layout.scale.x;
  double y = layout.scale.y;
  addtext(scene, map.scale.title + (map.scale.unit.empty() ? "" : " [" + map.scale.unit + "]"), {x, y},
          TextAnchor::topleft, true);
  y += kLegendLine;
  // Steps ascend, so walking them backwards puts the highest at the top of the legend.
  for (auto step = map.scale.steps.rbegin(); step != map.scale.steps.rend(); ++step) {
    scene.items.push_back(box(x, y, step->colour));
    addtext(scene, step->label, {x + 18, y + kLegendLine / 2}, TextAnchor::left);
    y += kLegendLine;
  }
  // Obstruction gives every cell a class, so its legend needs no entry for missing data.
  if (map.measure != MapMeasure::obstruction) {
    scene.items.push_back(box(x, y, kNoData));
    const char *none = map.measure == MapMeasure::meancn0     ? "nothing tracked"
                       : map.measure == MapMeasure::multipath ? "no point"
                                                              : "no report";
    addtext(scene, none, {x + 18, y + kLegendLine / 2}, TextAnchor::left);
  }
  return scene;
}

std::string mapreadout(const LayerMap &map, double width, double height, ScenePoint pointer) {
  const SceneRect cells = maplayout(width, height).cells;
  if (!cells.contains(pointer)) return "";
  // contains already shuts out the right and bottom edges; the clamp catches rounding. A pointer
  // 309 px into a 618 px map gives azimuth 180.
  const int azimuth = std::clamp(static_cast<int>((pointer.x - cells.left) * 360.0 / cells.width), 0, 359);
  const int row =
      std::clamp(static_cast<int>((pointer.y - cells.top) * kElevationRows / cells.height), 0, kElevationRows - 1);
  const int elevation = kElevationRows - 1 - row;
  return "azimuth " + std::to_string(azimuth) + "\u00b0, elevation " + std::to_string(elevation) +
         "\u00b0: " + cellvaluetext(map, elevation, azimuth);
}

} // namespace zenitrax
