#include "app/scenepainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include "app/formlayout.h"

namespace zenitrax::app {
namespace {

QColor colour(Bgr c, std::uint8_t opacity = 255) { return QColor(c.red, c.green, c.blue, opacity); }

void usestroke(QPainter &painter, const std::optional<Stroke> &stroke) {
  if (!stroke) {
    painter.setPen(Qt::NoPen);
    return;
  }
  QPen pen(colour(stroke->colour), stroke->width);
  pen.setStyle(stroke->dashed ? Qt::DashLine : Qt::SolidLine);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
}

void usefill(QPainter &painter, const std::optional<Fill> &fill) {
  painter.setBrush(fill ? QBrush(colour(fill->colour, fill->opacity)) : QBrush(Qt::NoBrush));
}

QPointF point(ScenePoint p) { return {p.x, p.y}; }

void paint(QPainter &painter, const ScenePath &item) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const std::vector<ScenePoint> &part : item.parts) {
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

void paint(QPainter &painter, const SceneText &item) {
  painter.setFont(scenefont(item));
  painter.setPen(colour(item.colour));
  painter.drawText(scenetextbox(item), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
}

void paint(QPainter &painter, const ScenePicture &item) {
  if (item.picture == nullptr || item.picture->width() == 0) return;
  const BgrImage &picture = *item.picture;
  // The core's rows are blue-green-red without padding: shown without a copy.
  const QImage image(picture.bytes().data(), picture.width(), picture.height(), picture.stride(),
                     QImage::Format_BGR888);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(item.target.left, item.target.top, item.target.width, item.target.height), image);
}

} // namespace

QFont scenefont(const SceneText &text) {
  QFont font(kFontFamily);
  font.setPixelSize(std::max(1, static_cast<int>(text.size + 0.5)));
  font.setBold(text.bold);
  return font;
}

QRectF scenetextbox(const SceneText &item) {
  const QString text = QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
  const QFontMetricsF metrics(scenefont(item));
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

void paintscene(QPainter &painter, const Scene &scene) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const SceneItem &item : scene.items) std::visit([&painter](const auto &i) { paint(painter, i); }, item);
}

} // namespace zenitrax::app
