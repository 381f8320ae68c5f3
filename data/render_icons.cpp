// Renders a program's icon for desktop themes, one PNG a size, as DIR/NxN/NAME.png, from the
// same drawing code as the windows, so the menu and the window show the same picture. For
// velmora, 16 pixels is the window's own icon and the larger sizes are the logo's dial, scaled
// smoothly; velmora-sheet's icon is drawn afresh at each size.
// Usage: render_icons DIR NAME SIZE...   (needs a platform; QT_QPA_PLATFORM=offscreen will do)
#include "ui/calculator/pictures.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The pictures are drawn on the window's grey. Outside the dial that grey becomes transparent,
// found by a flood fill from the corners, so grey inside a picture would stay.
QImage WithoutBackground(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    const int width = image.width();
    const int height = image.height();
    std::vector<QPoint> pending = {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1),
                                   QPoint(width - 1, height - 1)};
    while (!pending.empty()) {
        const QPoint point = pending.back();
        pending.pop_back();
        if (!image.rect().contains(point) || image.pixel(point) != background) {
            continue;
        }
        image.setPixel(point, qRgba(0, 0, 0, 0));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            pending.push_back(point + step);
        }
    }
    return image;
}

bool ParseSize(const char* text, int& size)
{
    try {
        std::size_t used = 0;
        size = std::stoi(text, &used);
        return used == std::string(text).size() && size >= 16 && size <= 1024;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::cerr << "usage: render_icons DIR NAME SIZE...\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const bool sheet = name == QStringLiteral("velmora-sheet");
    if (!sheet && name != QStringLiteral("velmora")) {
        std::cerr << "render_icons: no icon named " << argv[2] << '\n';
        return 2;
    }
    const QImage icon = WithoutBackground(ui::IconPicture().toImage());
    const QImage logo = WithoutBackground(ui::LogoPicture().toImage());
    for (int k = 3; k < argc; ++k) {
        int size = 0;
        if (!ParseSize(argv[k], size)) {
            std::cerr << "render_icons: not a size from 16 to 1024: " << argv[k] << '\n';
            return 2;
        }
        QImage image;
        if (sheet) {
            image = ui::SheetIconImage(size);
        } else if (size == icon.width()) {
            image = icon;
        } else {
            image = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        const QString sizeFolder = folder + QStringLiteral("/%1x%1").arg(size);
        const QString file = sizeFolder + QStringLiteral("/%1.png").arg(name);
        if (!QDir().mkpath(sizeFolder) || !image.save(file, "PNG")) {
            std::cerr << "render_icons: cannot write " << file.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
