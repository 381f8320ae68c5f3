// One section's table in the test-sheet window: how Enter, Tab and its width behave. SheetTables
// fills it and says what its cells hold.
#pragma once

#include <QTableWidget>

#include <vector>

namespace ui {

// A table that reports Enter on a cell that is not being edited, goes by Tab from reading cell
// to reading cell (and on to the next widget after the last), and spreads its columns over its
// whole width.
class ReadingTable : public QTableWidget
{
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

    // The columns at their contents' widths, widened alike to fill the table.
    void FitColumns();

Q_SIGNALS:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void SpreadColumns();

    std::vector<int> m_contentWidths;
};

} // namespace ui
