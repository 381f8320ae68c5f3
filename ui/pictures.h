// The main window's pictures, drawn at start-up in the sixteen standard colours: the logo of a
// stylised altimeter dial, the window icon and the two step-button triangles.
#pragma once

#include <QPixmap>

namespace ui {

QPixmap LogoPicture();         // 140 x 140
QPixmap IconPicture();         // 16 x 16
QPixmap UpTrianglePicture();   // 15 x 18, black on grey
QPixmap DownTrianglePicture(); // 15 x 18, black on grey

} // namespace ui
