#pragma once

#include <QPixmap>

namespace arvel {

// The program's own pictures, drawn rather than shipped as files.

// The splash picture: an airliner over a great-circle route at dusk, with the
// program's name. `size` is the picture's size in pixels.
QPixmap SplashPicture(const QSize& size);

// The About picture: a compass card with the route arc, 200 x 200 by default.
QPixmap AboutPicture(const QSize& size = QSize(200, 200));

}  // namespace arvel
