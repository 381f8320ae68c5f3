// The floor for startup_bench: a plain window with the main window's kinds and numbers of
// widgets (7 line edits, 14 push buttons, 16 labels, 1 frame) and none of its logic, colours or
// pictures, ended the same way at its first paint. With --fonts each widget gets the font the
// main window gives it, which separates the cost of those seven faces from the window's own.
#include "bench/startup/first_paint.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstring>

namespace {

QFont Face(const char* family, int pixels, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool fonts = argc > 1 && std::strcmp(argv[1], "--fonts") == 0;
    QWidget window;
    window.setFixedSize(642, 235);
    if (fonts) {
        window.setFont(Face("MS Sans Serif", 13, true));
    }
    for (int k = 0; k < 7; ++k) {
        auto* box = new QLineEdit(&window);
        box->setGeometry(200 + (k % 3) * 147, 81 + (k / 3) * 65, 100, 27);
        if (fonts) {
            box->setFont(Face("Courier New", k < 6 ? 24 : 19, true));
        }
        box->setText(QStringLiteral("0.0000"));
    }
    for (int k = 0; k < 14; ++k) {
        auto* button = new QPushButton(&window);
        button->setGeometry(177 + (k % 6) * 50, 20 + (k / 6) * 65, 19, 27);
    }
    // The main window's label fonts: 7 of 21 pixels, 5 of 19, one of 16, two plain of 13, and
    // one in the window's font.
    const std::array<int, 16> labelPixels = {21, 21, 21, 21, 21, 21, 21, 19,
                                             19, 19, 19, 19, 16, 13, 13, 0};
    for (int k = 0; k < 16; ++k) {
        auto* label = new QLabel(QStringLiteral("Label"), &window);
        label->move(16 + (k % 4) * 40, 144 + (k / 4) * 22);
        const int pixels = labelPixels[static_cast<std::size_t>(k)];
        if (fonts && pixels > 0) {
            label->setFont(Face("Arial", pixels, pixels != 13));
        }
        label->adjustSize();
    }
    auto* frame = new QFrame(&window);
    frame->setGeometry(322, 188, 289, 30);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ExitOnFirstPaint exitOnFirstPaint;
    window.installEventFilter(&exitOnFirstPaint);
    window.show();
    return QApplication::exec();
}
