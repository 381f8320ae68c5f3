// The strip above the test-sheet window's tables, always in view whatever the scroll: the
// pressure to set for the focused point in large type, that point's target and tolerance beside
// it, and the sheet's overall verdict as a word in its colour.
#pragma once

#include "sheets/sheet.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

namespace ui {

class SheetPointPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SheetPointPanel(QWidget* parent = nullptr);

    // The point of key on the graded sheet; a dash when there is none.
    void ShowPoint(const sheets::Sheet& sheet, const std::optional<sheets::ReadingKey>& key);
    void ShowOverall(sheets::Overall overall);
    // Controls of the point's own, beside its detail (the controller's moves of a row).
    void AddControls(QWidget* controls);

private:
    QBoxLayout* m_beside = nullptr; // the detail and the point's controls under it
    QLabel* m_pressureToSet;
    QLabel* m_pointDetail;
    QLabel* m_overall;
};

} // namespace ui
