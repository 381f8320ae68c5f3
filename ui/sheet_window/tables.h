// The sections of a test sheet as tables, one per section, in the order the tests are run.
// Reading cells take typing; every other cell shows the graded sheet's laid-out text. Enter
// moves to the next reading of the whole sheet, Tab and the arrows move as in any table. A text
// that is not a number stays in its cell with a message beside the table until it is corrected.
#pragma once

#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/sheet.h"
#include "ui/sheet_window/reading_table.h"

#include <QTableWidget>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ui {

// One reading of the sheet's cells: the document's own reading place.
using ReadingSlot = sheets::ReadingPlace;

// A reading's cell and the text it shows.
struct ReadingText
{
    ReadingSlot slot;
    QString text;
};

class SheetTables : public QWidget
{
    Q_OBJECT
public:
    explicit SheetTables(QWidget* parent = nullptr);

    // New tables for a newly built sheet, laid out as the form to fill in (a row and a column
    // for every reading it takes), the readings' cells showing typed.
    void Rebuild(const sheets::Sheet& graded, const std::vector<ReadingText>& typed);
    // The graded figures and verdicts; the reading cells keep what was typed. False when the
    // sheet's form has other columns than the tables (a section's first applied pressure
    // brings its applied columns): the tables then need Rebuild to show them.
    bool Refresh(const sheets::Sheet& graded);

    // A signed sheet's tables: readings shown, none typed. Holds for the tables of later
    // rebuilds too, until set back.
    void SetReadOnly(bool readOnly);

    // Refuses the text of a reading cell with message; Accept clears a refusal.
    void Refuse(const ReadingSlot& slot, const QString& message);
    void Accept(const ReadingSlot& slot);
    bool IsRefused(const ReadingSlot& slot) const;

    // The readings in the order they are taken.
    const std::vector<ReadingSlot>& Slots() const { return m_slots; }
    // Gives the cell of slot the focus; false when the sheet has no such reading.
    bool FocusSlot(const ReadingSlot& slot);
    // The reading cell with the focus, or the test and point of the focused row.
    std::optional<ReadingSlot> FocusedSlot() const;
    std::optional<sheets::ReadingKey> FocusedRow() const;

    QTableWidget* TableOf(sheets::Test test) const;
    QLabel* MessageOf(sheets::Test test) const;
    // The cell of slot, for tests and the window.
    QTableWidgetItem* ItemOf(const ReadingSlot& slot) const;

Q_SIGNALS:
    // A reading cell's text was changed by the user.
    void ReadingTyped(const ui::ReadingSlot& slot, const QString& text);
    // The text in a reading's open editor, typed but not entered yet.
    void ReadingEditing(const ui::ReadingSlot& slot, const QString& text);
    // A reading's editor closed, its text entered or given up.
    void EditorClosed();
    // The focus moved to another row; the window shows that point's pressure.
    void FocusedRowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SectionView
    {
        sheets::Test test;
        QLabel* title = nullptr;
        QLabel* message = nullptr;
        ReadingTable* table = nullptr;
        std::vector<sheets::LaidColumn> columns;
        std::vector<std::string> points; // one per table row
        std::vector<std::pair<ReadingSlot, QString>> refusals;
    };

    void Clear();
    // The figures and verdicts of laid, the graded sheet's form, in the cells that are no
    // reading; false when a section of laid has other columns than its table.
    bool ShowFigures(const sheets::LaidSheet& laid);
    // The widgets of one section, with a row per point and a column per column of its form.
    SectionView MakeView(const sheets::LaidSection& section, const sheets::Sheet& graded);
    void Advance(const SectionView& view);
    void ShowCell(QTableWidget* table, int row, int column);
    void ShowRefusals(SectionView& view);
    const SectionView* ViewOf(sheets::Test test) const;
    SectionView* ViewOf(sheets::Test test);
    std::optional<ReadingSlot> SlotAt(const SectionView& view, int row, int column) const;
    // Only the table last focused shows a selection.
    void ClearOtherSelections();
    // The first reading of the view's table, or with first false its last.
    std::optional<ReadingSlot> FirstReadingOf(const SectionView& view, bool first) const;
    int ColumnOf(const SectionView& view, int which) const;
    int RowOf(const SectionView& view, const std::string& point) const;

    QVBoxLayout* m_layout;
    std::vector<SectionView> m_views;
    std::vector<ReadingSlot> m_slots;
    bool m_filling = false;
    bool m_readOnly = false;
    int m_lastFocused = -1; // the view whose table had the focus last
};

// The accessible name of a reading cell: "Scale error, 10000 feet, reading".
QString SlotName(const ReadingSlot& slot, const sheets::Sheet& sheet);

} // namespace ui
