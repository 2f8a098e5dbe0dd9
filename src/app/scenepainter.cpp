/*
 * Draws a Scene item by item in list order, so later items cover earlier ones. paintscene() visits
 * each item and picks the paint() overload for its type; each overload sets the pen, brush, font
 * or hint it relies on, as the painter keeps its state from one item to the next. Fonts and
 * metrics are shared by the texts of one call through SceneFonts. Painting and scenetextbox() both
 * place text through textbox(), so a caller gets the same box that is painted.
 */
#include "app/scenepainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <map>
#include <type_traits>
#include <utility>

#include "app/formlayout.h"

namespace zenitrax::app {
namespace {

QColor colour(Bgr c, std::uint8_t opacity = 255) { return QColor(c.red, c.green, c.blue, opacity); }

// A missing stroke has to set NoPen: left alone, the painter would outline this item with the pen
// of the one before.
void usestroke(QPainter &painter, const std::optional<Stroke> &stroke) {
  if (!stroke) {
    painter.setPen(Qt::NoPen);
    return;
  }
  QPen pen(colour(stroke->colour), stroke->width);
  pen.setStyle(stroke->dashed ? Qt::DashLine : Qt::SolidLine);
  pen.setJoinStyle(Qt::BevelJoin);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
}

void usefill(QPainter &painter, const std::optional<Fill> &fill) {
  painter.setBrush(fill ? QBrush(colour(fill->colour, fill->opacity)) : QBrush(Qt::NoBrush));
}

QPointF point(ScenePoint p) { return {p.x, p.y}; }

// All parts go into one path, so the odd-even rule turns a part inside another into a hole. An
// open path gets no brush, because QPainter would fill it as if its ends were joined.
void paint(QPainter &painter, const ScenePath &item) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const std::vector<ScenePoint> &part : item.parts) {
    // front() needs at least one point.
    if (part.empty()) continue;
    path.moveTo(point(part.front()));
    for (std::size_t i = 1; i < part.size(); ++i) path.lineTo(point(part[i]));
    if (item.closed) path.closeSubpath();
  }
  usestroke(painter, item.stroke);
  usefill(painter, item.closed ? item.fill : std::nullopt);
  painter.drawPath(path);
}

void paint(QPainter &painter, const SceneCircle &item) {
  usestroke(painter, item.stroke);
  usefill(painter, item.fill);
  painter.drawEllipse(point(item.centre), item.radius, item.radius);
}

// The fonts of one scene and their metrics, made once per paint: a scene
// has a few sizes for dozens of texts.
class SceneFonts {
public:
  struct Font {
    QFont font;
    QFontMetricsF metrics;
  };
  // The reference stays good while further fonts are added, as a std::map never moves its entries.
  const Font &of(const SceneText &text) {
    // Sizes are keyed in rounded eighths of a pixel: 12.25 and 12.3 both give 98 and share an
    // entry.
    const std::pair key{static_cast<int>(text.size * 8 + 0.5), text.bold};
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
      const QFont font = scenefont(text);
      found = fonts_.emplace(key, Font{font, QFontMetricsF(font)}).first;
    }
    return found->second;
  }

private:
  std::map<std::pair<int, bool>, Font> fonts_;
};

// The anchor names the point of the box that lies at item.at; the first switch shifts the corner
// sideways, the second upwards. A 40 by 16 box at (100, 50) has its corner at (80, 42) for centre
// and at (60, 34) for bottomright.
QRectF textbox(const SceneText &item, const QString &text, const QFontMetricsF &metrics) {
  const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
  QPointF corner = point(item.at);
  switch (item.anchor) {
  case TextAnchor::topleft:
  case TextAnchor::left:
  case TextAnchor::bottomleft: break;
  case TextAnchor::top:
  case TextAnchor::centre:
  case TextAnchor::bottom: corner.rx() -= size.width() / 2; break;
  case TextAnchor::topright:
  case TextAnchor::right:
  case TextAnchor::bottomright: corner.rx() -= size.width(); break;
  }
  switch (item.anchor) {
  case TextAnchor::topleft:
  case TextAnchor::top:
  case TextAnchor::topright: break;
  case TextAnchor::left:
  case TextAnchor::centre:
  case TextAnchor::right: corner.ry() -= size.height() / 2; break;
  case TextAnchor::bottomleft:
  case TextAnchor::bottom:
  case TextAnchor::bottomright: corner.ry() -= size.height(); break;
  }
  return {corner, size};
}

QString qtext(const SceneText &item) {
  return QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
}

void paint(QPainter &painter, const SceneText &item, SceneFonts &fonts) {
  const SceneFonts::Font &font = fonts.of(item);
  const QString text = qtext(item);
  const QRectF box = textbox(item, text, font.metrics);
  painter.setFont(font.font);
  painter.setPen(colour(item.colour));
  // From the baseline: a line of text needs none of the layout a text box gets.
  painter.drawText(QPointF(box.left(), box.top() + font.metrics.ascent()), text);
}

void paint(QPainter &painter, const ScenePicture &item) {
  if (item.picture == nullptr || item.picture->width() == 0) return;
  // QImage only borrows these bytes, so they must stay in place until drawImage() has returned.
  const BgrImage &picture = *item.picture;
  // The core's rows are blue-green-red without padding: shown without a copy.
  const QImage image(picture.bytes().data(), picture.width(), picture.height(), picture.stride(),
                     QImage::Format_BGR888);
  // With smoothing on, neighbouring cells would blend into each other when stretched.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(item.target.left, item.target.top, item.target.width, item.target.height), image);
}

} // namespace

QFont scenefont(const SceneText &text) {
  QFont font(kFontFamily);
  // Pixel sizes are whole and must be above zero: 11.6 gives 12, and 0.3 rounds to 0 and is raised
  // to 1.
  font.setPixelSize(std::max(1, static_cast<int>(text.size + 0.5)));
  font.setBold(text.bold);
  return font;
}

QRectF scenetextbox(const SceneText &item) { return textbox(item, qtext(item), QFontMetricsF(scenefont(item))); }

void paintscene(QPainter &painter, const Scene &scene) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  SceneFonts fonts;
  for (const SceneItem &item : scene.items)
    std::visit(
        [&](const auto &i) {
          // Only text takes the shared fonts. The choice is made at compile time, so an item type
          // without a paint() overload does not build.
          if constexpr (std::is_same_v<std::decay_t<decltype(i)>, SceneText>) paint(painter, i, fonts);
          else paint(painter, i);
        },
        item);
}

} // namespace zenitrax::app
