#pragma once
// Painting of the round sky plots with QPainter.

#include <QImage>

#include "core/display/skyview.h"

namespace zenitrax::app {

// The live sky view: white ground, the horizon and 45-degree circles, each
// satellite's number on white at its corner. Aliased, lines and text alike:
// every pixel is black or white, the small numbers stay crisp, and the plot
// does not depend on how a platform smooths its edges.
void paintskyview(QImage &bitmap, const SkyViewContent &content);

// The About box's small picture: a sky dome over a horizon line.
QImage aboutpicture(int width, int height);

} // namespace zenitrax::app
