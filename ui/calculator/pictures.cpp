#include "ui/calculator/pictures.h"

#include "ui/calculator/looks.h"

#include <QPainter>
#include <QPolygon>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace ui {

namespace {

// The sheet icon's pass tick; the window colours have no green.
constexpr QColor TickGreen(0, 128, 0);

QPoint OnCircle(QPoint centre, double radius, double degreesFromTop)
{
    const double radians = (degreesFromTop - 90.0) * std::numbers::pi / 180.0;
    return centre + QPoint(static_cast<int>(std::lround(radius * std::cos(radians))),
                           static_cast<int>(std::lround(radius * std::sin(radians))));
}

// A needle from the centre towards degreesFromTop, as a thin kite.
QPolygon Needle(QPoint centre, double length, double halfWidth, double degreesFromTop)
{
    return QPolygon({OnCircle(centre, length, degreesFromTop),
                     OnCircle(centre, halfWidth, degreesFromTop + 90.0),
                     OnCircle(centre, halfWidth * 2.0, degreesFromTop + 180.0),
                     OnCircle(centre, halfWidth, degreesFromTop - 90.0)});
}

QPixmap Triangle(bool pointingUp)
{
    QPixmap picture(15, 18);
    picture.fill(LightGrey);
    QPainter painter(&picture);
    painter.setPen(Black);
    painter.setBrush(Black);
    if (pointingUp) {
        painter.drawPolygon(QPolygon({QPoint(7, 5), QPoint(12, 11), QPoint(2, 11)}));
    } else {
        painter.drawPolygon(QPolygon({QPoint(2, 6), QPoint(12, 6), QPoint(7, 12)}));
    }
    return picture;
}

} // namespace

QPixmap LogoPicture()
{
    QPixmap picture(140, 140);
    picture.fill(LightGrey);
    QPainter painter(&picture);
    const QPoint centre(70, 70);

    painter.setPen(Black);
    painter.setBrush(DarkGrey);
    painter.drawEllipse(centre, 66, 66);
    painter.setBrush(Black);
    painter.drawEllipse(centre, 58, 58);

    // Fifty graduations, every fifth long, as on an altimeter's hundreds-of-feet scale.
    for (int k = 0; k < 50; ++k) {
        const double angle = k * 7.2;
        const bool major = k % 5 == 0;
        painter.setPen(QPen(White, major ? 3 : 1));
        painter.drawLine(OnCircle(centre, major ? 46 : 51, angle), OnCircle(centre, 56, angle));
    }

    // The pressure-setting window at three o'clock.
    painter.setPen(Navy);
    painter.setBrush(White);
    painter.drawRect(96, 64, 14, 12);

    painter.setPen(Black);
    painter.setBrush(Yellow);
    painter.drawPolygon(Needle(centre, 30, 6, 300.0));
    painter.setBrush(White);
    painter.drawPolygon(Needle(centre, 50, 4, 35.0));
    painter.setBrush(Red);
    painter.drawEllipse(centre, 5, 5);
    return picture;
}

QPixmap IconPicture()
{
    QPixmap picture(16, 16);
    picture.fill(LightGrey);
    QPainter painter(&picture);
    const QPoint centre(8, 8);
    painter.setPen(DarkGrey);
    painter.setBrush(Black);
    painter.drawEllipse(centre, 7, 7);
    painter.setPen(QPen(Yellow, 2));
    painter.drawLine(centre, OnCircle(centre, 4, 300.0));
    painter.setPen(QPen(White, 1));
    painter.drawLine(centre, OnCircle(centre, 6, 35.0));
    return picture;
}

QPixmap UpTrianglePicture()
{
    return Triangle(true);
}

QPixmap DownTrianglePicture()
{
    return Triangle(false);
}

QImage SheetIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit square, so the proportions hold at every size.
    painter.scale(size / 64.0, size / 64.0);
    const double line = size < 32 ? 64.0 / size : 1.5;

    // The page, its top right corner folded.
    painter.setPen(QPen(Black, line));
    painter.setBrush(White);
    painter.drawPolygon(QPolygonF(
        {QPointF(10, 3), QPointF(44, 3), QPointF(55, 14), QPointF(55, 61), QPointF(10, 61)}));
    painter.setBrush(LightGrey);
    painter.drawPolygon(QPolygonF({QPointF(44, 3), QPointF(44, 14), QPointF(55, 14)}));

    // The dial at the head of the page.
    const QPointF centre(24, 17);
    painter.setBrush(Black);
    painter.drawEllipse(centre, 9, 9);
    painter.setPen(QPen(White, line));
    painter.drawLine(centre, centre + QPointF(4.5, -5.5));
    painter.setPen(QPen(Yellow, line * 1.5));
    painter.drawLine(centre, centre + QPointF(-4, -3));

    // Three graded rows: a rule, and at its end a tick for a pass or a cross for a fail.
    for (int row = 0; row < 3; ++row) {
        const double y = 35 + row * 9.0;
        painter.setPen(QPen(DarkGrey, line * 1.5));
        painter.drawLine(QPointF(15, y), QPointF(39, y));
        if (row == 1) {
            painter.setPen(QPen(Red, line * 2));
            painter.drawLine(QPointF(44, y - 3), QPointF(50, y + 3));
            painter.drawLine(QPointF(44, y + 3), QPointF(50, y - 3));
        } else {
            painter.setPen(QPen(TickGreen, line * 2));
            painter.drawPolyline(
                QPolygonF({QPointF(43, y), QPointF(46, y + 3), QPointF(51, y - 4)}));
        }
    }
    painter.end();
    return image;
}

} // namespace ui
