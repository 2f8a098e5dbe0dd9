/*
 * Shows a scene without keeping it: each paint and each pointer move calls the builder or the
 * read-out anew with the current size, so after a change of data update() is enough.
 */
#include "app/scenewidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/scenepainter.h"

namespace zenitrax::app {

SceneWidget::SceneWidget(Builder builder, Readout readout, QWidget *parent)
    : QWidget(parent), builder_(std::move(builder)), readout_(std::move(readout)) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  // Holds because paintEvent() fills the whole widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Scene SceneWidget::scene() const { return builder_(width(), height()); }

QString SceneWidget::readout(QPointF position) const {
  return QString::fromStdString(readout_(width(), height(), {position.x(), position.y()}));
}

void SceneWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kBackground.red, kBackground.green, kBackground.blue));
  paintscene(painter, scene());
}

void SceneWidget::mouseMoveEvent(QMouseEvent *event) {
  emit readoutchanged(readout(event->position()));
  event->accept();
}

void SceneWidget::leaveEvent(QEvent *) { emit readoutchanged(QString()); }

} // namespace zenitrax::app
