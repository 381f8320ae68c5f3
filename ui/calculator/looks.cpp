/*
 * Converts the design's twips and points to pixels and builds the windows' labels and boxes with
 * them. The label makers create a widget owned by the given parent, while the box makers dress one
 * the caller created, so a subclass of the line edit works too. Both set name, place and font
 * through a shared helper, then recolour single palette roles.
 */
#include "ui/calculator/looks.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace ui {

QPoint TwipPoint(int left, int top)
{
    return {Pixels(left), Pixels(top)};
}

// Width and height are rounded on their own, not from the far edges, so boxes of equal design size
// stay equal anywhere: 1305 by 360 twips gives 87 by 24 pixels.
QRect TwipRect(int left, int top, int width, int height)
{
    return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

QFont PixelFont(const QString& family, double points, bool bold)
{
    QFont font(family);
    // With 72 points to the inch, 15.75 points give 21 pixels, 14.25 give 19 and 18 give 24.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

QFont CaptionFont()
{
    return PixelFont(Arial, 15.75, true);
}

QFont UnitFont()
{
    return PixelFont(Arial, 14.25, true);
}

QFont ValueFont()
{
    return PixelFont(CourierNew, 18, true);
}

QFont GreyBoxFont()
{
    return PixelFont(CourierNew, 14.25, true);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // Starting from the current palette keeps the roles set by earlier calls.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft,
                  const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment);
    label->move(topLeft);
    // Comes after the font, which decides the size; a later caption change needs another call.
    label->adjustSize();
    return label;
}

QLabel* MakeCaption(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft)
{
    QLabel* label = MakeLabel(parent, name, caption, topLeft, CaptionFont(), Qt::AlignCenter);
    SetColour(label, QPalette::WindowText, DarkRed);
    return label;
}

QLabel* MakeUnitLabel(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft,
                      Qt::Alignment alignment)
{
    QLabel* label = MakeLabel(parent, name, caption, topLeft, UnitFont(), alignment);
    SetColour(label, QPalette::WindowText, DarkBlue);
    label->setCursor(Qt::SizeVerCursor);
    return label;
}

namespace {

QLineEdit* MakeBox(QLineEdit* box, const QString& name, QRect place, const QFont& font)
{
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFont(font);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

} // namespace

QLineEdit* MakeValueBox(QLineEdit* box, const QString& name, QRect place)
{
    MakeBox(box, name, place, ValueFont());
    SetColour(box, QPalette::Base, Blue);
    SetColour(box, QPalette::Text, PaleYellow);
    return box;
}

QLineEdit* MakeGreyBox(QLineEdit* box, const QString& name, QRect place)
{
    MakeBox(box, name, place, GreyBoxFont());
    SetColour(box, QPalette::Base, LightGrey);
    SetColour(box, QPalette::Text, Black);
    return box;
}

} // namespace ui
