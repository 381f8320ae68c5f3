// How both windows look. The design places the controls in twips and sizes the texts in points,
// both for a screen of 96 dots per inch; here they become pixels, so that a window keeps every
// control and every text in its place whatever the screen's dpi. The palette, the fonts and the
// makers of the labels and boxes that the two windows share live here, so they cannot drift apart.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ui {

// 15 twips make a pixel at 96 dots per inch; the design's values go to the nearest pixel.
constexpr int Pixels(int twips)
{
    return (twips + 7) / 15;
}

QPoint TwipPoint(int left, int top);
QRect TwipRect(int left, int top, int width, int height);

// Every colour of the windows and their pictures. The pictures keep to those of the sixteen
// standard colours (all but DarkBlue, DarkRed and PaleYellow) and draw without anti-aliasing, so
// that every pixel is one of them.
inline constexpr QColor Black(0, 0, 0);
inline constexpr QColor White(255, 255, 255);
inline constexpr QColor LightGrey(192, 192, 192);
inline constexpr QColor DarkGrey(128, 128, 128);
inline constexpr QColor Blue(0, 0, 255);
inline constexpr QColor DarkBlue(0, 0, 192);
inline constexpr QColor Navy(0, 0, 128);
inline constexpr QColor Red(255, 0, 0);
inline constexpr QColor DarkRed(192, 0, 0);
inline constexpr QColor Yellow(255, 255, 0);
inline constexpr QColor PaleYellow(255, 255, 128);

inline const QString Arial = QStringLiteral("Arial");
inline const QString CourierNew = QStringLiteral("Courier New");
inline const QString MsSansSerif = QStringLiteral("MS Sans Serif");

// A design font with the pixel size its point size has at 96 dots per inch. A point size would
// grow with the screen's dpi and push the text out of its box.
QFont PixelFont(const QString& family, double points, bool bold);

QFont CaptionFont(); // "Arial" 15.75 bold: the captions above the boxes
QFont UnitFont();    // "Arial" 14.25 bold: the unit labels
QFont ValueFont();   // "Courier New" 18 bold: the blue boxes
QFont GreyBoxFont(); // "Courier New" 14.25 bold: the grey boxes

// For every state of the widget: a box that is disabled only so that it takes no input must stay
// as readable as an enabled one.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// A label sized to its caption, from the design's top-left corner; it draws no background.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft,
                  const QFont& font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The dark red caption of a parameter, centred.
QLabel* MakeCaption(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft);
// A dark blue unit label; its pointer, the vertical double arrow, says that it cycles.
QLabel* MakeUnitLabel(QWidget* parent, const QString& name, const QString& caption, QPoint topLeft,
                      Qt::Alignment alignment);

// These give a new box, of whatever kind, its name, place and look, and return it. Both kinds
// are right-aligned.
// Pale yellow on blue: the values.
QLineEdit* MakeValueBox(QLineEdit* box, const QString& name, QRect place);
// Black on light grey: the increment and the delta window's references.
QLineEdit* MakeGreyBox(QLineEdit* box, const QString& name, QRect place);

} // namespace ui
