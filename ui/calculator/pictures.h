// The main window's pictures, drawn at start-up in the sixteen standard colours: the logo of a
// stylised altimeter dial, the window icon and the two step-button triangles; and the test-sheet
// program's icon.
#pragma once

#include <QImage>
#include <QPixmap>

namespace ui {

QPixmap LogoPicture();         // 140 x 140
QPixmap IconPicture();         // 16 x 16
QPixmap UpTrianglePicture();   // 15 x 18, black on grey
QPixmap DownTrianglePicture(); // 15 x 18, black on grey

// A sheet of paper with a small dial at its head and graded rows below, size x size on a
// transparent ground: drawn to scale, so every size a desktop theme asks for is sharp.
QImage SheetIconImage(int size);

} // namespace ui
