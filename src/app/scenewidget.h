#pragma once
// A widget that shows a scene built for its current size and tells what
// lies under the pointer; the builder and the read-out come from the core.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "core/siteview/scene.h"

namespace zenitrax::app {

class SceneWidget : public QWidget {
  Q_OBJECT
public:
  using Builder = std::function<Scene(double width, double height)>;
  using Readout = std::function<std::string(double width, double height, ScenePoint pointer)>;

  SceneWidget(Builder builder, Readout readout, QWidget *parent = nullptr);

  // The scene as the next paint draws it.
  Scene scene() const;
  // The read-out at a point of the widget [logical px].
  QString readout(QPointF position) const;

signals:
  void readoutchanged(const QString &text);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  Builder builder_;
  Readout readout_;
};

} // namespace zenitrax::app
