// The test-sheet window's colours, one name each, shared by its tables, its overall verdict and
// its printed report. Light fills behind dark words: the word carries the verdict, the colour
// only helps.
#pragma once

#include "sheets/sheet.h"

#include <QColor>

namespace ui {

inline constexpr QColor PassFill(198, 239, 206);
inline constexpr QColor PassText(0, 97, 0);
inline constexpr QColor FailFill(255, 199, 206);
inline constexpr QColor FailText(156, 0, 6);
inline constexpr QColor IncompleteFill(230, 230, 230);
inline constexpr QColor RefusedFill(255, 235, 156);
// Behind a test uncertainty ratio below the least one: a warning, never a failure.
inline constexpr QColor WarningFill(255, 241, 194);

// The fill and the words of a section's or the sheet's overall verdict.
inline QColor OverallFill(sheets::Overall overall)
{
    return overall == sheets::Overall::Pass   ? PassFill
           : overall == sheets::Overall::Fail ? FailFill
                                              : IncompleteFill;
}
inline QColor OverallText(sheets::Overall overall)
{
    return overall == sheets::Overall::Pass   ? PassText
           : overall == sheets::Overall::Fail ? FailText
                                              : QColor(Qt::black);
}

} // namespace ui
