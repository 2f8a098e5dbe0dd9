#include "core/siteview/skyplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace zenitrax {
namespace {

constexpr Bgr kSky{255, 252, 249};
constexpr Bgr kBlocked{120, 125, 135};
constexpr Fill kBlockedFill{kBlocked, 150};
constexpr Fill kPartialFill{Bgr{70, 165, 60}, 120};
constexpr Stroke kHorizonStroke{Bgr{30, 30, 175}, 2.0, false};
constexpr Stroke kTrackStroke{kFaint, 1.2, false};
constexpr double kRingLabelSize = 10.0;
constexpr double kMarkerNumberSize = 9.0;
constexpr double kLegendLine = 17.0; // [px] between legend entries

// Azimuth runs where a property holds, as (first, count); one run of 360
// when it holds all round.
std::vector<std::pair<int, int>> runs(const HorizonMarks &marks, bool (*holds)(const HorizonMark &)) {
  std::vector<std::pair<int, int>> found;
  int start = -1;
  for (int a = 0; a < kAzimuthColumns; ++a)
    if (!holds(marks[static_cast<std::size_t>(a)])) start = a;
  if (start < 0) return {{0, kAzimuthColumns}};
  int first = -1;
  for (int step = 1; step <= kAzimuthColumns; ++step) {
    const int a = (start + step) % kAzimuthColumns;
    const bool on = holds(marks[static_cast<std::size_t>(a)]);
    if (on && first < 0) first = a;
    if (!on && first >= 0) {
      found.emplace_back(first, (a - first + kAzimuthColumns) % kAzimuthColumns);
      first = -1;
    }
  }
  return found;
}

const HorizonMark &mark(const HorizonMarks &marks, int azimuth) {
  return marks[static_cast<std::size_t>((azimuth % kAzimuthColumns + kAzimuthColumns) % kAzimuthColumns)];
}

bool blocks(const HorizonMark &m) { return m.known && m.elevation > 0.0; }
bool known(const HorizonMark &m) { return m.known; }
// A band of partial obstruction without a hard horizon starts at the
// receiver's mask, which the mark's elevation then holds.
double lower(const HorizonMark &m) { return m.known || m.partialto ? m.elevation : 0.0; }
bool partial(const HorizonMark &m) { return m.partialto && *m.partialto > lower(m); }

// The area between two elevation curves over a run of azimuths: `upper` at
// each azimuth centre (with the run's half-degree ends), back along `lower`.
template <typename Upper, typename Lower>
std::vector<std::vector<ScenePoint>> band(const PolarFrame &frame, const HorizonMarks &marks, int first, int count,
                                          Upper upper, Lower under) {
  if (count == kAzimuthColumns) {
    std::vector<ScenePoint> top, bottom;
    for (int a = 0; a < kAzimuthColumns; ++a) {
      top.push_back(polarpoint(frame, upper(mark(marks, a)), a));
      bottom.push_back(polarpoint(frame, under(mark(marks, a)), a));
    }
    return {top, bottom};
  }
  std::vector<ScenePoint> outline;
  const int last = first + count - 1;
  outline.push_back(polarpoint(frame, upper(mark(marks, first)), first - 0.5));
  for (int a = first; a <= last; ++a) outline.push_back(polarpoint(frame, upper(mark(marks, a)), a));
  outline.push_back(polarpoint(frame, upper(mark(marks, last)), last + 0.5));
  outline.push_back(polarpoint(frame, under(mark(marks, last)), last + 0.5));
  for (int a = last; a >= first; --a) outline.push_back(polarpoint(frame, under(mark(marks, a)), a));
  outline.push_back(polarpoint(frame, under(mark(marks, first)), first - 0.5));
  return {outline};
}

ScenePath filled(std::vector<std::vector<ScenePoint>> parts, Fill fill) {
  return ScenePath{std::move(parts), true, std::nullopt, fill};
}

std::string degrees(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f\u00b0", decimals, value);
  return text;
}

void addmarker(Scene &scene, MarkerShape shape, ScenePoint at, double radius, std::optional<Bgr> fill) {
  const std::optional<Fill> inside = fill ? std::optional<Fill>(Fill{*fill, 255}) : std::nullopt;
  const Stroke edge = fill ? Stroke{kInk, 1.0, false} : Stroke{grey(70), 1.6, false};
  if (shape == MarkerShape::circle) {
    scene.items.push_back(SceneCircle{at, radius, edge, inside});
    return;
  }
  const bool open = shape == MarkerShape::cross || shape == MarkerShape::plus;
  if (open) {
    // Strokes only: the C/N0 colour goes into a thicker stroke.
    const std::vector<ScenePoint> p = markeroutline(shape, at, radius);
    const Stroke line = fill ? Stroke{*fill, 2.4, false} : edge;
    scene.items.push_back(ScenePath{{{p[0], p[1]}, {p[2], p[3]}}, false, line, std::nullopt});
    return;
  }
  scene.items.push_back(ScenePath{{markeroutline(shape, at, radius)}, true, edge, inside});
}

void addtext(Scene &scene, std::string text, ScenePoint at, TextAnchor anchor, double size = 11.0, bool bold = false) {
  scene.items.push_back(SceneText{std::move(text), at, anchor, size, kInk, bold});
}

void addlegend(Scene &scene, const SkyPlotContent &content, const SkyPlotLayout &layout) {
  const double x = layout.legend.x;
  double y = layout.legend.y;
  const double r = layout.markerradius;
  const auto entry = [&](const std::string &text) {
    addtext(scene, text, {x + 18.0, y + kLegendLine / 2}, TextAnchor::left);
    y += kLegendLine;
  };
  if (!content.systems.empty()) {
    addtext(scene, "Systems", {x, y}, TextAnchor::topleft, 11.0, true);
    y += kLegendLine;
    for (const SystemKey &system : content.systems) {
      addmarker(scene, system.shape, {x + 7.0, y + kLegendLine / 2}, r, grey(200));
      entry(system.name);
    }
    y += kLegendLine / 2;
  }
  const ColourScale scale = cn0scale();
  addtext(scene, scale.title + " [" + scale.unit + "]", {x, y}, TextAnchor::topleft, 11.0, true);
  y += kLegendLine;
  for (auto step = scale.steps.rbegin(); step != scale.steps.rend(); ++step) {
    scene.items.push_back(ScenePath{{{{x + 1, y + 3}, {x + 13, y + 3}, {x + 13, y + 14}, {x + 1, y + 14}}},
                                    true,
                                    Stroke{kInk, 0.6},
                                    Fill{step->colour, 255}});
    entry(step->label);
  }
  addmarker(scene, MarkerShape::circle, {x + 7.0, y + kLegendLine / 2}, r, std::nullopt);
  entry("untracked");
  y += kLegendLine / 2;
  scene.items.push_back(
      ScenePath{{{{x, y + kLegendLine / 2}, {x + 14, y + kLegendLine / 2}}}, false, kHorizonStroke, std::nullopt});
  entry("hard horizon");
  scene.items.push_back(filled({{{x + 1, y + 3}, {x + 13, y + 3}, {x + 13, y + 14}, {x + 1, y + 14}}}, kBlockedFill));
  entry("blocked");
  scene.items.push_back(filled({{{x + 1, y + 3}, {x + 13, y + 3}, {x + 13, y + 14}, {x + 1, y + 14}}}, kPartialFill));
  entry("partly obstructed");
  scene.items.push_back(
      ScenePath{{{{x, y + kLegendLine / 2}, {x + 14, y + kLegendLine / 2}}}, false, kTrackStroke, std::nullopt});
  entry("track, last 30 min");
}

} // namespace

MarkerShape markershape(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  return row != nullptr ? row->marker : MarkerShape::plus;
}

std::vector<ScenePoint> markeroutline(MarkerShape shape, ScenePoint c, double r) {
  const auto polygon = [c](int corners, double radius, double turn) {
    std::vector<ScenePoint> points;
    for (int i = 0; i < corners; ++i) {
      const double t = turn + 2.0 * std::numbers::pi * i / corners;
      points.push_back({c.x + radius * std::sin(t), c.y - radius * std::cos(t)});
    }
    return points;
  };
  switch (shape) {
  case MarkerShape::circle: return {};
  // Areas roughly equal to the circle's, so no system looks more important.
  case MarkerShape::square: return polygon(4, r * 1.25, std::numbers::pi / 4);
  case MarkerShape::triangle: return polygon(3, r * 1.45, 0.0);
  case MarkerShape::diamond: return polygon(4, r * 1.3, 0.0);
  case MarkerShape::invertedtriangle: return polygon(3, r * 1.45, std::numbers::pi);
  case MarkerShape::hexagon: return polygon(6, r * 1.1, 0.0);
  case MarkerShape::cross: {
    const double d = r * 0.9;
    return {{c.x - d, c.y - d}, {c.x + d, c.y + d}, {c.x - d, c.y + d}, {c.x + d, c.y - d}};
  }
  case MarkerShape::plus: return {{c.x - r, c.y}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x, c.y + r}};
  }
  return {};
}

SkyPlotLayout skyplotlayout(double width, double height) {
  SkyPlotLayout layout;
  const double diameter =
      std::max(40.0, std::min(width - kLegendColumn - 2 * kCompassMargin - 8.0, height - 2 * kCompassMargin));
  layout.frame.radius = diameter / 2;
  layout.frame.centre = {kCompassMargin + diameter / 2, std::max(kCompassMargin + diameter / 2, height / 2)};
  layout.legend = {2 * kCompassMargin + diameter + 8.0, kCompassMargin / 2};
  return layout;
}

Scene skyplotscene(const SkyPlotContent &content, double width, double height) {
  const SkyPlotLayout layout = skyplotlayout(width, height);
  const PolarFrame &frame = layout.frame;
  const HorizonMarks &marks = content.horizon;
  Scene scene{width, height, {}};

  scene.items.push_back(SceneCircle{frame.centre, frame.radius, std::nullopt, Fill{kSky, 255}});
  for (const auto &[first, count] : runs(marks, blocks))
    scene.items.push_back(
        filled(band(frame, marks, first, count, lower, [](const HorizonMark &) { return 0.0; }), kBlockedFill));
  for (const auto &[first, count] : runs(marks, partial))
    scene.items.push_back(
        filled(band(
                   frame, marks, first, count, [](const HorizonMark &m) { return *m.partialto; }, lower),
               kPartialFill));

  // Rings at 0, 30 and 60 degrees and the compass cross.
  for (const double e : {0.0, 30.0, 60.0}) {
    const bool horizon = e == 0.0;
    scene.items.push_back(SceneCircle{frame.centre, frame.radius * (90.0 - e) / 90.0,
                                      Stroke{horizon ? kInk : kFaint, horizon ? 1.2 : 0.8, false}, std::nullopt});
  }
  for (const double a : {0.0, 90.0}) {
    scene.items.push_back(ScenePath{{{polarpoint(frame, 0.0, a), polarpoint(frame, 0.0, a + 180.0)}},
                                    false,
                                    Stroke{kFaint, 0.8, true},
                                    std::nullopt});
  }
  for (const double e : {0.0, 30.0, 60.0}) {
    const ScenePoint at = polarpoint(frame, e, 0.0);
    addtext(scene, degrees(e, 0), {at.x + 3.0, at.y + 1.0}, TextAnchor::topleft, kRingLabelSize);
  }
  const double c = 4.0;
  addtext(scene, "N", {frame.centre.x, frame.centre.y - frame.radius - c}, TextAnchor::bottom, 12.0, true);
  addtext(scene, "E", {frame.centre.x + frame.radius + c, frame.centre.y}, TextAnchor::left, 12.0, true);
  addtext(scene, "S", {frame.centre.x, frame.centre.y + frame.radius + c}, TextAnchor::top, 12.0, true);
  addtext(scene, "W", {frame.centre.x - frame.radius - c, frame.centre.y}, TextAnchor::right, 12.0, true);

  for (const auto &[first, count] : runs(marks, known)) {
    std::vector<ScenePoint> line;
    for (int a = first; a < first + count; ++a) line.push_back(polarpoint(frame, mark(marks, a).elevation, a));
    if (count < kAzimuthColumns) {
      line.insert(line.begin(), polarpoint(frame, mark(marks, first).elevation, first - 0.5));
      line.push_back(polarpoint(frame, mark(marks, first + count - 1).elevation, first + count - 0.5));
    }
    scene.items.push_back(ScenePath{{std::move(line)}, count == kAzimuthColumns, kHorizonStroke, std::nullopt});
  }

  for (const TrackSegment &segment : content.tracks) {
    if (segment.size() < 2) continue;
    std::vector<ScenePoint> line;
    for (const SkyDirection &d : segment) line.push_back(polarpoint(frame, d.elevation, d.azimuth));
    scene.items.push_back(ScenePath{{std::move(line)}, false, kTrackStroke, std::nullopt});
  }

  const ColourScale scale = cn0scale();
  for (const PlottedSatellite &satellite : content.satellites) {
    const ScenePoint at = polarpoint(frame, satellite.elevation, satellite.azimuth);
    const std::optional<Bgr> fill = satellite.cn0 > 0 ? std::optional(scalecolour(scale, satellite.cn0)) : std::nullopt;
    addmarker(scene, markershape(satellite.system), at, layout.markerradius, fill);
    addtext(scene, satellite.number, {at.x + layout.markerradius + 1.0, at.y - layout.markerradius + 1.0},
            TextAnchor::bottomleft, kMarkerNumberSize);
  }

  addlegend(scene, content, layout);
  return scene;
}

std::string skyplotreadout(const SkyPlotContent &content, double width, double height, ScenePoint pointer) {
  const SkyPlotLayout layout = skyplotlayout(width, height);
  const std::optional<SkyDirection> direction = polardirection(layout.frame, pointer);
  if (!direction) return "";
  const int azimuth = static_cast<int>(std::lround(direction->azimuth)) % kAzimuthColumns;
  const int elevation = static_cast<int>(std::lround(direction->elevation));
  std::string text = "azimuth " + degrees(azimuth, 0) + ", elevation " + degrees(elevation, 0) + ": ";
  const HorizonMark &m = mark(content.horizon, azimuth);
  if (m.known && elevation < m.elevation) {
    text += "blocked, the horizon is at " + degrees(m.elevation, 1);
  } else if (m.partialto && elevation < *m.partialto) {
    text += "partly obstructed, from " + degrees(lower(m), 1) + " up to " + degrees(*m.partialto, 1);
  } else if (m.known) {
    text += "open sky, the horizon is at " + degrees(m.elevation, 1);
  } else {
    text += "horizon unknown";
  }

  const PlottedSatellite *nearest = nullptr;
  double best = layout.markerradius + 3.0;
  for (const PlottedSatellite &satellite : content.satellites) {
    const ScenePoint at = polarpoint(layout.frame, satellite.elevation, satellite.azimuth);
    const double distance = std::hypot(at.x - pointer.x, at.y - pointer.y);
    if (distance <= best) {
      best = distance;
      nearest = &satellite;
    }
  }
  if (nearest != nullptr)
    text += "; " + nearest->name + ", " +
            (nearest->cn0 > 0 ? std::to_string(nearest->cn0) + " dB-Hz" : std::string("untracked"));
  return text;
}

} // namespace zenitrax
