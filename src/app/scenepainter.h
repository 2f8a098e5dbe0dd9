#pragma once
// Paints a core scene with QPainter: vector paths, circles and text, and
// pictures stretched with sharp cell edges, so a scene is as crisp at a
// scale factor of 2 as at 1.

#include <QPainter>

#include "core/siteview/scene.h"

namespace zenitrax::app {

void paintscene(QPainter &painter, const Scene &scene);

} // namespace zenitrax::app
