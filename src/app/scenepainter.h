#pragma once
// Paints a core scene with QPainter: vector paths, circles and text, and
// pictures stretched with sharp cell edges, so a scene is as crisp at a
// scale factor of 2 as at 1.

#include <QFont>
#include <QPainter>
#include <QRectF>

#include "core/siteview/scene.h"

namespace zenitrax::app {

void paintscene(QPainter &painter, const Scene &scene);

// The font a text of the scene is painted in, and the box it fills [logical px].
QFont scenefont(const SceneText &text);
QRectF scenetextbox(const SceneText &text);

} // namespace zenitrax::app
