/*
 * Shows a test sheet as one table for each section and reports what is typed in them. Rebuild
 * makes the tables and puts the typed texts back; Refresh rewrites only titles, verdicts and
 * figures, and returns false when the columns have changed and the tables must be rebuilt. m_slots
 * holds the reading cells in sheet order, the path Enter takes from table to table. m_filling is
 * raised while cells are written from here, so that such writes are not reported as typing.
 * m_lastFocused is the index in m_views of the table that holds the user's place, or -1.
 */
#include "ui/sheet_window/tables.h"

#include "sheets/layout.h"
#include "ui/calculator/accessibility.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/text.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

// Enter in a reading's editor commits the text and asks for the next reading; what is typed
// in an editor is reported at every key, before it is entered.
class ReadingDelegate : public QStyledItemDelegate
{
public:
    using Typing = std::function<void(const QModelIndex&, const QString&)>;

    ReadingDelegate(QObject* parent, std::function<void()> onEnter, Typing onTyping)
        : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter)),
          m_onTyping(std::move(onTyping))
    {}

    // Connects the usual editor to the typing callback when it is a line edit; an editor of
    // another kind is returned unconnected.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The lambda outlives this call, so it keeps a persistent index, which follows its
            // cell and turns invalid if the cell goes. textEdited comes only from the user's
            // typing, so filling the editor with the cell's old text reports nothing.
            const QPersistentModelIndex at(index);
            const Typing onTyping = m_onTyping;
            connect(line, &QLineEdit::textEdited, line,
                    [onTyping, at](const QString& text) { onTyping(at, text); });
        }
        return editor;
    }

protected:
    // The order matters: commitData puts the text into the cell, which sends ReadingTyped, so a
    // refusal made in answer to it is already known when m_onEnter looks for the next reading.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(watched);
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor != nullptr) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_onEnter();
                // The key is used up here; passed on, the base class would handle Enter a second
                // time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
    Typing m_onTyping;
};

// Empty when the section has no test points, which CellName takes as a sign to leave this part
// out.
QString PointWords(const sheets::ReadingKey& key, const sheets::Sheet& sheet)
{
    if (key.point.empty()) {
        return {};
    }
    return Text(key.point) + QLatin1Char(' ') + SpokenUnit(sheets::PointUnit(sheet, key.test));
}

// Joins section title, point and column with commas. Without a point the name has two parts, not
// an empty one in the middle.
QString CellName(const sheets::ReadingKey& key, const sheets::Sheet& sheet, const QString& what)
{
    QString name = Text(std::string(sheets::SectionTitle(key.test)));
    const QString point = PointWords(key, sheet);
    if (!point.isEmpty()) {
        name += QStringLiteral(", ") + point;
    }
    return name + QStringLiteral(", ") + what;
}

// Only the first letter is made small, so "Pressure to set" becomes "pressure to set" inside the
// longer cell name. The test for an empty name guards the access to name[0].
QString ColumnWords(const sheets::LaidColumn& column)
{
    if (sheets::ReadingOf(column.id) == 1) {
        return QStringLiteral("reading");
    }
    if (sheets::ReadingOf(column.id) == 2) {
        return QStringLiteral("second reading");
    }
    QString name = Text(column.name);
    if (!name.isEmpty()) {
        name[0] = name[0].toLower();
    }
    return name;
}

// Any key starts an edit, so a reading can be typed straight onto the selected cell. Read-only
// tables have no trigger but can still be selected and walked through.
QAbstractItemView::EditTriggers EditTriggers(bool readOnly)
{
    if (readOnly) {
        return QAbstractItemView::NoEditTriggers;
    }
    return QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
           QAbstractItemView::EditKeyPressed;
}

// Called again on the same item at every refresh, so each case has to undo the one before.
void ShowVerdict(QTableWidgetItem* item, sheets::Verdict verdict)
{
    item->setText(Text(std::string(sheets::VerdictWord(verdict))));
    switch (verdict) {
    case sheets::Verdict::Pass:
        item->setBackground(PassFill);
        item->setForeground(PassText);
        break;
    case sheets::Verdict::Fail:
        item->setBackground(FailFill);
        item->setForeground(FailText);
        break;
    case sheets::Verdict::None:
        // Empty values, not white and black, give the cell back the table's own colours when a
        // verdict is withdrawn.
        item->setData(Qt::BackgroundRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
        break;
    }
}

// A column's name on two lines when that makes it narrower ("Pressure to set" as "Pressure" over
// "to set"), so that a table of many columns fits the width of a laptop's screen. A word of one
// or two letters ("Tolerance \u00b1") stays on the line of the word before it.
QString TwoLines(const QString& name)
{
    qsizetype best = -1;
    qsizetype widest = name.size();
    for (qsizetype at = name.indexOf(QLatin1Char(' ')); at >= 0;
         at = name.indexOf(QLatin1Char(' '), at + 1)) {
        const qsizetype rest = name.size() - at - 1;
        if (rest <= 2) {
            continue;
        }
        // Strictly less, so of two breaks equally wide the earlier one stays.
        if (std::max(at, rest) < widest) {
            widest = std::max(at, rest);
            best = at;
        }
    }
    return best < 0 ? name : name.left(best) + QLatin1Char('\n') + name.mid(best + 1);
}

// The cell of row in the column id of section; empty when the section has no such column.
std::string CellOf(const sheets::LaidSection& section, const sheets::LaidRow& row,
                   sheets::ColumnId id)
{
    // Bounded by both lists, so a row with fewer cells than there are columns gives an empty text.
    for (std::size_t c = 0; c < section.columns.size() && c < row.cells.size(); ++c) {
        if (section.columns[c].id == id) {
            return row.cells[c];
        }
    }
    return {};
}

} // namespace

// Gives a slot the words its cell has for a screen reader. Any which other than 1 is called the
// second reading.
QString SlotName(const ReadingSlot& slot, const sheets::Sheet& sheet)
{
    return CellName(slot.key, sheet,
                    slot.which == 1 ? QStringLiteral("reading") : QStringLiteral("second reading"));
}

SheetTables::SheetTables(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void SheetTables::Clear()
{
    // Later: a table may be clearing itself from inside one of its own signals.
    for (SectionView& view : m_views) {
        for (QWidget* widget :
             {static_cast<QWidget*>(view.title), static_cast<QWidget*>(view.message),
              static_cast<QWidget*>(view.table)}) {
            // The widgets live on until the event loop deletes them, but the handlers connected
            // here find their section by index. A late signal would reach a section that is gone
            // or another one now at that index, so signals and event filter are cut first.
            widget->disconnect(this);
            widget->removeEventFilter(this);
            if (widget == view.table) {
                view.table->itemDelegate()->disconnect(this);
            }
            m_layout->removeWidget(widget);
            // Hidden at once, so the old tables do not stand beside the new ones while they wait
            // to be deleted.
            widget->hide();
            widget->deleteLater();
        }
    }
    m_views.clear();
    m_slots.clear();
    // The index would otherwise point into an empty list, and FocusedSlot uses it without a
    // further check.
    m_lastFocused = -1;
}

// Makes all tables anew, then puts in the typed texts, then the figures. Nothing in the old tables
// is read, so typed must hold every text that is to survive, including refused ones.
void SheetTables::Rebuild(const sheets::Sheet& graded, const std::vector<ReadingText>& typed)
{
    // Raised before the first cell is written, or putting the typed texts back would send
    // ReadingTyped for each of them.
    m_filling = true;
    Clear();
    const sheets::LaidSheet laid = sheets::LayOutForm(graded);
    for (const sheets::LaidSection& section : laid.sections) {
        m_views.push_back(MakeView(section, graded));
        // The handlers keep this index and not a reference: m_views still grows in this loop, and
        // growing may move its elements. The reference below is used only within this pass.
        const int index = static_cast<int>(m_views.size()) - 1;
        const SectionView& view = m_views.back();
        // The table is the delegate's parent and deletes it; setItemDelegate alone does not take
        // it over.
        auto* delegate = new ReadingDelegate(
            view.table, [this, index] { Advance(m_views[static_cast<std::size_t>(index)]); },
            [this, index, table = view.table](const QModelIndex& at, const QString& text) {
                // An editor outliving its table's view (the tables being made anew) is no
                // reading of the sheet's.
                const auto which = static_cast<std::size_t>(index);
                if (which >= m_views.size() || m_views[which].table != table) {
                    return;
                }
                // An index that has become invalid gives row and column -1, for which SlotAt finds
                // no reading.
                if (const auto slot = SlotAt(m_views[which], at.row(), at.column())) {
                    Q_EMIT ReadingEditing(*slot, text);
                }
            });
        view.table->setItemDelegate(delegate);
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, &SheetTables::EditorClosed);
        connect(view.table, &ReadingTable::EnterPressed, this,
                [this, index] { Advance(m_views[static_cast<std::size_t>(index)]); });
        connect(view.table, &QTableWidget::itemChanged, this,
                [this, index](QTableWidgetItem* item) {
                    if (m_filling) {
                        return;
                    }
                    const SectionView& changed = m_views[static_cast<std::size_t>(index)];
                    if (const auto slot = SlotAt(changed, item->row(), item->column())) {
                        Q_EMIT ReadingTyped(*slot, item->text());
                    }
                });
        // The place is noted here as well as on focus, since the current cell can move while the
        // focus stays in the table.
        connect(view.table, &QTableWidget::currentCellChanged, this, [this, index] {
            m_lastFocused = index;
            ClearOtherSelections();
            Q_EMIT FocusedRowChanged();
        });
        view.table->installEventFilter(this);
        m_layout->addWidget(view.title);
        m_layout->addWidget(view.message);
        m_layout->addWidget(view.table);
        // Shown now, not when the layout gets round to it: a hidden table takes no focus, so
        // a reading typed just after an Open would go nowhere.
        view.title->show();
        view.table->show();
    }
    // Done once all tables stand. A reading whose cell is not in this layout is passed over.
    for (const ReadingText& reading : typed) {
        if (QTableWidgetItem* item = ItemOf(reading.slot)) {
            item->setText(reading.text);
        }
    }
    m_filling = false;
    // Uses the layout the tables were just made from, so the columns agree and the result can be
    // ignored.
    ShowFigures(laid);
}

// Builds title, message line and table for one section, and adds its reading cells to m_slots. The
// sections must therefore be made in sheet order, after m_slots has been emptied.
SheetTables::SectionView SheetTables::MakeView(const sheets::LaidSection& section,
                                               const sheets::Sheet& graded)
{
    SectionView view;
    view.test = section.test;
    view.columns = section.columns;
    for (const sheets::LaidRow& row : section.rows) {
        view.points.push_back(row.point);
    }
    const QString name = Text(std::string(sheets::TestName(section.test)));
    view.title = new QLabel(Text(section.title), this);
    view.title->setObjectName(QStringLiteral("title_") + name);
    QFont bold = view.title->font();
    bold.setBold(true);
    // QFontInfo gives the real pixel size even when the font is set in points, where pixelSize()
    // answers -1. Whole-number arithmetic makes 16 into 20 and 13 into 16.
    bold.setPixelSize(QFontInfo(bold).pixelSize() * 5 / 4);
    view.title->setFont(bold);
    view.message = new QLabel(this);
    view.message->setObjectName(QStringLiteral("message_") + name);
    view.message->setWordWrap(true);
    view.message->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold").arg(FailText.name()));
    view.message->hide();
    view.table = new ReadingTable(static_cast<int>(view.points.size()),
                                  static_cast<int>(view.columns.size()), this);
    view.table->setObjectName(QStringLiteral("table_") + name);
    view.table->setAccessibleName(Text(section.title));
    view.table->setEditTriggers(EditTriggers(m_readOnly));
    view.table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tables do not show scroll bars of their own; ShowCell moves the scroll area around them.
    view.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.table->verticalHeader()->hide();
    // Rows no taller than their text, so that more of the sheet fits on a small screen.
    view.table->verticalHeader()->setMinimumSectionSize(0);
    view.table->verticalHeader()->setDefaultSectionSize(view.table->fontMetrics().height() + 8);
    QStringList headers;
    for (const sheets::LaidColumn& column : view.columns) {
        // The unit gets a line to itself: "Pressure to set" with the unit hPa becomes "Pressure",
        // "to set" and "(hPa)" on three lines.
        headers << (column.unit.empty() ? TwoLines(Text(column.name))
                                        : TwoLines(Text(column.name)) + QStringLiteral("\n(") +
                                              Text(column.unit) + QLatin1Char(')'));
    }
    view.table->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < view.points.size(); ++r) {
        const sheets::ReadingKey key{section.test, view.points[r]};
        for (std::size_t c = 0; c < view.columns.size(); ++c) {
            const sheets::LaidColumn& column = view.columns[c];
            auto* item = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (const int which = sheets::ReadingOf(column.id); which != 0) {
                flags |= Qt::ItemIsEditable;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Added row by row and, within a row, from left to right. This is the order that
                // Advance and FirstReadingOf rely on.
                m_slots.push_back({key, which});
            }
            item->setFlags(flags);
            item->setData(Qt::AccessibleTextRole, CellName(key, graded, ColumnWords(column)));
            view.table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    return view;
}

void SheetTables::SetReadOnly(bool readOnly)
{
    // Remembered as well as applied, so that tables made later by Rebuild start in the same mode.
    m_readOnly = readOnly;
    for (const SectionView& view : m_views) {
        view.table->setEditTriggers(EditTriggers(readOnly));
    }
}

bool SheetTables::Refresh(const sheets::Sheet& graded)
{
    return ShowFigures(sheets::LayOutForm(graded));
}

// Writes titles, verdicts and computed figures into the existing tables and leaves reading cells
// alone. Returns whether each section found still has the columns its table was made with; a
// section absent from laid keeps its old text and does not affect the answer.
bool SheetTables::ShowFigures(const sheets::LaidSheet& laid)
{
    m_filling = true;
    bool sameColumns = true;
    for (SectionView& view : m_views) {
        const auto section =
            std::find_if(laid.sections.begin(), laid.sections.end(),
                         [&](const sheets::LaidSection& s) { return s.test == view.test; });
        if (section == laid.sections.end()) {
            continue;
        }
        view.title->setText(
            Text(section->title) +
            (section->hasVerdict
                 ? QStringLiteral(": ") + Text(std::string(sheets::OverallWord(section->overall)))
                 : QString()));
        // Readings change no setting, so the form has the rows it was made with; an applied
        // pressure may bring columns, shown once the tables are made again.
        Q_ASSERT(section->rows.size() == view.points.size());
        // Compares the ids in order and the number of columns too, so an added column at the end
        // counts as a difference. Once false, the answer stays false for the remaining sections.
        sameColumns =
            sameColumns && std::equal(section->columns.begin(), section->columns.end(),
                                      view.columns.begin(), view.columns.end(),
                                      [](const sheets::LaidColumn& a, const sheets::LaidColumn& b) {
                                          return a.id == b.id;
                                      });
        // Held within both row counts, because the assertion above is not there in a release
        // build.
        for (std::size_t r = 0; r < view.points.size() && r < section->rows.size(); ++r) {
            const sheets::LaidRow& row = section->rows[r];
            // Goes by the table's own columns: a column new in laid is not shown, and one missing
            // from it is emptied by CellOf.
            for (std::size_t c = 0; c < view.columns.size(); ++c) {
                const sheets::ColumnId id = view.columns[c].id;
                if (sheets::ReadingOf(id) != 0) {
                    continue; // what was typed stays as typed
                }
                QTableWidgetItem* item = view.table->item(static_cast<int>(r), static_cast<int>(c));
                if (id == sheets::ColumnId::Verdict) {
                    ShowVerdict(item, row.verdict);
                } else {
                    item->setText(Text(CellOf(*section, row, id)));
                }
            }
        }
        // After the texts, whose widths it measures.
        view.table->FitColumns();
    }
    // Lowered outright, not put back to its earlier value, so a caller that is itself filling
    // should come here last, as Rebuild does.
    m_filling = false;
    return sameColumns;
}

void SheetTables::Refuse(const ReadingSlot& slot, const QString& message)
{
    SectionView* view = ViewOf(slot.key.test);
    if (view == nullptr) {
        return;
    }
    // Takes away an earlier refusal of the same slot, so that each slot has at most one message.
    Accept(slot);
    view->refusals.emplace_back(slot, message);
    ShowRefusals(*view);
}

// Can be called for a slot that was not refused; then the marks are only drawn again.
void SheetTables::Accept(const ReadingSlot& slot)
{
    SectionView* view = ViewOf(slot.key.test);
    if (view == nullptr) {
        return;
    }
    std::erase_if(view->refusals, [&](const auto& refusal) { return refusal.first == slot; });
    ShowRefusals(*view);
}

bool SheetTables::IsRefused(const ReadingSlot& slot) const
{
    const SectionView* view = ViewOf(slot.key.test);
    return view != nullptr &&
           std::any_of(view->refusals.begin(), view->refusals.end(),
                       [&](const auto& refusal) { return refusal.first == slot; });
}

// Redraws every mark of the section from its list of refusals. Only reading cells are touched, so
// the verdict colours stay.
void SheetTables::ShowRefusals(SectionView& view)
{
    // Changing a colour or tooltip also sends itemChanged, which would be reported as typing. The
    // earlier value is put back at the end, so this can run in the middle of another filling.
    const bool filling = m_filling;
    m_filling = true;
    // The messages stand in the order of the cells, not in the order they were refused.
    QStringList lines;
    for (int r = 0; r < view.table->rowCount(); ++r) {
        for (int c = 0; c < view.table->columnCount(); ++c) {
            const auto slot = SlotAt(view, r, c);
            if (!slot) {
                continue;
            }
            QTableWidgetItem* item = view.table->item(r, c);
            const auto refusal =
                std::find_if(view.refusals.begin(), view.refusals.end(),
                             [&](const auto& each) { return each.first == *slot; });
            if (refusal == view.refusals.end()) {
                item->setData(Qt::BackgroundRole, QVariant());
                item->setToolTip(QString());
                item->setData(Qt::AccessibleDescriptionRole, QVariant());
            } else {
                item->setBackground(RefusedFill);
                item->setToolTip(refusal->second);
                item->setData(Qt::AccessibleDescriptionRole, refusal->second);
                lines << refusal->second;
            }
        }
    }
    view.message->setText(lines.join(QLatin1Char('\n')));
    view.message->setVisible(!lines.isEmpty());
    m_filling = filling;
}

// Moves the user's place to a reading, in whichever table it lies. Returns false and moves nothing
// when the slot has no cell in the present tables.
bool SheetTables::FocusSlot(const ReadingSlot& slot)
{
    SectionView* view = ViewOf(slot.key.test);
    if (view == nullptr) {
        return false;
    }
    const int row = RowOf(*view, slot.key.point);
    const int column = ColumnOf(*view, slot.which);
    if (row < 0 || column < 0) {
        return false;
    }
    // Focus first, with a reason other than Tab, so that eventFilter does not look for a first
    // reading of its own.
    view->table->setFocus(Qt::OtherFocusReason);
    view->table->setCurrentCell(row, column);
    // Set here too: if the cell was current already and the window is inactive, neither a cell
    // change nor a focus event would note it.
    m_lastFocused = static_cast<int>(view - m_views.data());
    ClearOtherSelections();
    // Scrolls now and again from the timer below. The table is that timer's context, so if it is
    // deleted before then the second call falls away.
    ShowCell(view->table, row, column);
    // Once more when the layout has settled: a sheet just built has no places yet.
    QTimer::singleShot(0, view->table,
                       [this, table = view->table, row, column] { ShowCell(table, row, column); });
    Q_EMIT FocusedRowChanged();
    return true;
}

// Looks upwards for the nearest scroll area and does nothing when the tables are not inside one.
void SheetTables::ShowCell(QTableWidget* table, int row, int column)
{
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            const QRect cell = table->visualItemRect(table->item(row, column));
            // The cell's rectangle is in the coordinates of the table's viewport, while
            // ensureVisible wants those of the widget being scrolled.
            const QPoint centre = table->viewport()->mapTo(scroll->widget(), cell.center());
            // The last two values are margins around the centre: a cell 24 high asks for 72 above
            // and below, so that about two neighbouring rows on either side can be seen too.
            scroll->ensureVisible(centre.x(), centre.y(), cell.width(), cell.height() * 3);
            return;
        }
    }
}

// None before a table has been visited, and none when the current cell is a figure or verdict.
std::optional<ReadingSlot> SheetTables::FocusedSlot() const
{
    if (m_lastFocused < 0) {
        return std::nullopt;
    }
    const SectionView& view = m_views[static_cast<std::size_t>(m_lastFocused)];
    return SlotAt(view, view.table->currentRow(), view.table->currentColumn());
}

// Unlike FocusedSlot it answers for any column, so standing on a verdict still gives the row's
// test and point.
std::optional<sheets::ReadingKey> SheetTables::FocusedRow() const
{
    if (m_lastFocused < 0) {
        return std::nullopt;
    }
    const SectionView& view = m_views[static_cast<std::size_t>(m_lastFocused)];
    const int row = view.table->currentRow();
    if (row < 0 || row >= static_cast<int>(view.points.size())) {
        return std::nullopt;
    }
    return sheets::ReadingKey{view.test, view.points[static_cast<std::size_t>(row)]};
}

QTableWidget* SheetTables::TableOf(sheets::Test test) const
{
    const SectionView* view = ViewOf(test);
    return view == nullptr ? nullptr : view->table;
}

QLabel* SheetTables::MessageOf(sheets::Test test) const
{
    const SectionView* view = ViewOf(test);
    return view == nullptr ? nullptr : view->message;
}

// Null when the section, the point or the reading column is not on show; callers must test for it.
QTableWidgetItem* SheetTables::ItemOf(const ReadingSlot& slot) const
{
    const SectionView* view = ViewOf(slot.key.test);
    if (view == nullptr) {
        return nullptr;
    }
    const int row = RowOf(*view, slot.key.point);
    const int column = ColumnOf(*view, slot.which);
    return row < 0 || column < 0 ? nullptr : view->table->item(row, column);
}

// Watches focus only and passes every event on, so the table handles it as usual.
bool SheetTables::eventFilter(QObject* watched, QEvent* event)
{
    const auto view = std::find_if(m_views.begin(), m_views.end(),
                                   [&](const SectionView& each) { return each.table == watched; });
    if (view == m_views.end()) {
        return QWidget::eventFilter(watched, event);
    }
    ReadingTable* table = view->table;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // A table left on a reading keeps that place when Tab comes back to it; only a current
        // cell that takes no reading is moved from.
        if (tabbed && !SlotAt(*view, table->currentRow(), table->currentColumn())) {
            // Come in by Tab, the focus lands on the first reading (the last, going back).
            const std::optional<ReadingSlot> first =
                FirstReadingOf(*view, reason == Qt::TabFocusReason);
            if (first) {
                table->setCurrentCell(RowOf(*view, first->key.point),
                                      ColumnOf(*view, first->which));
            }
        }
        // Leaving the table cleared its selection but kept its current cell, so the mark is set
        // again here.
        if (table->currentIndex().isValid()) {
            table->selectionModel()->select(table->currentIndex(),
                                            QItemSelectionModel::ClearAndSelect);
        }
        m_lastFocused = static_cast<int>(view - m_views.begin());
        ClearOtherSelections();
        Q_EMIT FocusedRowChanged();
    } else if (event->type() == QEvent::FocusOut) {
        // Only the table being typed in shows where it is; an open editor is still that table.
        const QWidget* now = QApplication::focusWidget();
        if (now == nullptr || !table->isAncestorOf(now)) {
            table->clearSelection();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the mark in one table at a time. With m_lastFocused at -1 it clears them all.
void SheetTables::ClearOtherSelections()
{
    // Not left to the focus alone: a window that is not active gets no focus events.
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (static_cast<int>(i) != m_lastFocused) {
            m_views[i].table->clearSelection();
        }
    }
}

// Searches m_slots from the front, or from the back when first is false, for a slot of this
// section. Empty when the section has no reading cells.
std::optional<ReadingSlot> SheetTables::FirstReadingOf(const SectionView& view, bool first) const
{
    const auto ofView = [&](const ReadingSlot& slot) { return slot.key.test == view.test; };
    if (first) {
        const auto found = std::find_if(m_slots.begin(), m_slots.end(), ofView);
        return found == m_slots.end() ? std::nullopt : std::optional<ReadingSlot>(*found);
    }
    const auto found = std::find_if(m_slots.rbegin(), m_slots.rend(), ofView);
    return found == m_slots.rend() ? std::nullopt : std::optional<ReadingSlot>(*found);
}

// Goes from the table's current reading to the next in m_slots. From the last reading of one
// section that is the first of the next; from the last of the sheet the place stays.
void SheetTables::Advance(const SectionView& view)
{
    const std::optional<ReadingSlot> slot =
        SlotAt(view, view.table->currentRow(), view.table->currentColumn());
    if (!slot || IsRefused(*slot)) {
        return; // a refused text stays where it can be corrected
    }
    const auto at = std::find(m_slots.begin(), m_slots.end(), *slot);
    if (at != m_slots.end() && at + 1 != m_slots.end()) {
        FocusSlot(*(at + 1));
    }
}

const SheetTables::SectionView* SheetTables::ViewOf(sheets::Test test) const
{
    for (const SectionView& view : m_views) {
        if (view.test == test) {
            return &view;
        }
    }
    return nullptr;
}

SheetTables::SectionView* SheetTables::ViewOf(sheets::Test test)
{
    // Leans on the const search and takes the const off again, which is allowed because this
    // object is not const here.
    return const_cast<SectionView*>(std::as_const(*this).ViewOf(test));
}

// Turns a cell into its slot. Positions outside the table, such as the -1 of a table without a
// current cell, and columns that take no reading give nothing.
std::optional<ReadingSlot> SheetTables::SlotAt(const SectionView& view, int row, int column) const
{
    if (row < 0 || column < 0 || row >= static_cast<int>(view.points.size()) ||
        column >= static_cast<int>(view.columns.size())) {
        return std::nullopt;
    }
    const int which = sheets::ReadingOf(view.columns[static_cast<std::size_t>(column)].id);
    if (which == 0) {
        return std::nullopt;
    }
    return ReadingSlot{{view.test, view.points[static_cast<std::size_t>(row)]}, which};
}

// which must be 1 or 2: ReadingOf answers 0 for other columns, so 0 would find the first of those.
int SheetTables::ColumnOf(const SectionView& view, int which) const
{
    for (std::size_t c = 0; c < view.columns.size(); ++c) {
        if (sheets::ReadingOf(view.columns[c].id) == which) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// Compares the text of the points, not their values: "500" does not find a row "500.0". An empty
// point finds the row of a section without points.
int SheetTables::RowOf(const SectionView& view, const std::string& point) const
{
    for (std::size_t r = 0; r < view.points.size(); ++r) {
        if (view.points[r] == point) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

} // namespace ui
