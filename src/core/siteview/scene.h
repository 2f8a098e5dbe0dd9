#pragma once
// A drawing as data: paths, circles, texts and pictures in the order they
// are painted, in logical pixels (y down). The site view's window paints a
// scene with vector calls, so it stays sharp at any scale factor; everything
// about where and in which colour is decided here and tested without a GUI.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/display/bgrimage.h"

namespace zenitrax {

struct ScenePoint {
  double x = 0.0; // [px]
  double y = 0.0; // [px], down
  friend bool operator==(const ScenePoint &, const ScenePoint &) = default;
};

struct SceneRect {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0; // [px]
  bool contains(ScenePoint p) const { return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height; }
  friend bool operator==(const SceneRect &, const SceneRect &) = default;
};

struct Stroke {
  Bgr colour;
  double width = 1.0; // [px]
  bool dashed = false;
};

struct Fill {
  Bgr colour;
  std::uint8_t opacity = 255; // 0 transparent .. 255 opaque
};

// One or more parts; a fill covers what an odd number of closed parts
// encloses, so a ring is two parts.
struct ScenePath {
  std::vector<std::vector<ScenePoint>> parts;
  bool closed = false;
  std::optional<Stroke> stroke;
  std::optional<Fill> fill; // closed paths only
};

struct SceneCircle {
  ScenePoint centre;
  double radius = 0.0; // [px]
  std::optional<Stroke> stroke;
  std::optional<Fill> fill;
};

// Where a text's box sits relative to its point.
enum class TextAnchor { topleft, top, topright, left, centre, right, bottomleft, bottom, bottomright };

struct SceneText {
  std::string text; // UTF-8
  ScenePoint at;
  TextAnchor anchor = TextAnchor::topleft;
  double size = 11.0; // [px] font height
  Bgr colour;
  bool bold = false;
};

// A picture stretched over target, cells kept as sharp-edged rectangles.
struct ScenePicture {
  const BgrImage *picture = nullptr; // owned by the content the scene was built from
  SceneRect target;
};

using SceneItem = std::variant<ScenePath, SceneCircle, SceneText, ScenePicture>;

struct Scene {
  double width = 0.0; // [px]
  double height = 0.0;
  std::vector<SceneItem> items; // painted first to last
};

// The common colours of the site view.
inline constexpr Bgr kInk = grey(40);         // text, rings, outlines
inline constexpr Bgr kFaint = grey(170);      // grid lines, tracks
inline constexpr Bgr kNoData = grey(225);     // cells and sky without reports
inline constexpr Bgr kBackground = grey(250); // the ground of plots and maps

} // namespace zenitrax
