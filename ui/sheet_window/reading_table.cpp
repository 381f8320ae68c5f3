#include "ui/sheet_window/reading_table.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace ui {

void ReadingTable::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        Q_EMIT EnterPressed();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QModelIndex ReadingTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious) {
        return QTableWidget::moveCursor(action, modifiers);
    }
    // Only readings are typed: Tab passes over the figures, and past the last reading an
    // invalid index lets the focus go on to the next widget.
    const int columns = columnCount();
    const int cells = rowCount() * columns;
    const int step = action == MoveNext ? 1 : -1;
    int at = currentRow() < 0 ? (step > 0 ? -1 : cells)
                              : currentRow() * columns + std::max(currentColumn(), 0);
    for (at += step; at >= 0 && at < cells; at += step) {
        const QTableWidgetItem* cell = item(at / columns, at % columns);
        if (cell != nullptr && (cell->flags() & Qt::ItemIsEditable)) {
            return indexFromItem(cell);
        }
    }
    return {};
}

void ReadingTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the editor of the table's last reading goes on to the next table, as it does from
    // the cell itself.
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    const bool leave = (forward || hint == QAbstractItemDelegate::EditPreviousItem) &&
                       !moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier).isValid();
    QTableWidget::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave) {
        focusNextPrevChild(forward);
    }
}

void ReadingTable::FitColumns()
{
    resizeColumnsToContents();
    m_contentWidths.clear();
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c) {
        m_contentWidths.push_back(columnWidth(c));
        width += columnWidth(c);
    }
    // The whole table in view: the sheet's scroll area scrolls, never a table by itself.
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r) {
        height += rowHeight(r);
    }
    setFixedHeight(height);
    setMinimumWidth(width);
    SpreadColumns();
}

void ReadingTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    SpreadColumns();
}

void ReadingTable::SpreadColumns()
{
    const int columns = static_cast<int>(m_contentWidths.size());
    if (columns == 0 || columns != columnCount()) {
        return;
    }
    int spare = viewport()->width();
    for (const int width : m_contentWidths) {
        spare -= width;
    }
    spare = std::max(spare, 0);
    for (int c = 0; c < columns; ++c) {
        // Alike, the last column taking what division leaves over.
        const int extra =
            c + 1 < columns ? spare / columns : spare - (columns - 1) * (spare / columns);
        setColumnWidth(c, m_contentWidths[static_cast<std::size_t>(c)] + extra);
    }
}

} // namespace ui
