/*
 * Lists archived records in a table dialog, either as a history with its corrections or as tests
 * coming due. ShowHistory and ShowDue turn their input into rows of text, each paired with its
 * record's number, and Fill replaces the whole table with them. The number travels in the cells as
 * user data, so a selection leads back to its record without parsing the shown text. OpenSelected
 * only emits that number as OpenRecord; whoever is connected does the opening.
 */
#include "ui/sheet_records_view.h"

#include "ui/sheet_looks.h"
#include "ui/sheet_text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace ui {

namespace {

QString Id(std::int64_t id)
{
    return QString::number(id);
}

} // namespace

SheetRecordsView::SheetRecordsView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("recordsView"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("recordsTitle"));
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("recordsTable"));
    // The cells are for reading, and a click takes a whole row, one at a time, so a selection
    // stands for one record.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // An action button neither accepts nor rejects the dialog, so its click is connected directly
    // and the list stays open.
    m_open = buttons->addButton(QStringLiteral("&Open Record"), QDialogButtonBox::ActionRole);
    m_open->setObjectName(QStringLiteral("openRecord"));
    layout->addWidget(buttons);
    // Hidden, not destroyed: the same dialog can be filled and shown again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_open, &QPushButton::clicked, this, &SheetRecordsView::OpenSelected);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &SheetRecordsView::OpenSelected);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_open->setEnabled(SelectedRecord().has_value()); });
    resize(900, 420);
}

// Works in two passes, since a correction may stand before or after the record it corrects. If
// record 7 supersedes 4, the first pass notes correctedBy[4] = 7; the second writes "corrects
// record 4" with the reason on row 7 and "superseded by record 7" on row 4.
void SheetRecordsView::ShowHistory(const QString& title,
                                   const std::vector<records::StoredRecord>& records)
{
    std::map<std::int64_t, std::int64_t> correctedBy;
    for (const records::StoredRecord& record : records) {
        if (record.supersedes) {
            // If two records in the list supersede the same one, the later in the list is the one
            // named.
            correctedBy[*record.supersedes] = record.id;
        }
    }
    std::vector<std::pair<std::int64_t, QStringList>> rows;
    for (const records::StoredRecord& record : records) {
        const records::KeyFields& key = record.key;
        QStringList notes;
        if (record.supersedes) {
            notes << QStringLiteral("corrects record ") + Id(*record.supersedes) +
                         QStringLiteral(": ") + Text(record.reason);
        }
        if (const auto later = correctedBy.find(record.id); later != correctedBy.end()) {
            notes << QStringLiteral("superseded by record ") + Id(later->second);
        }
        rows.push_back({record.id,
                        {Id(record.id), Text(key.testDate), Text(key.kind), Text(key.aircraft),
                         Text(key.instrumentPart), Text(key.instrumentSerial), Text(key.verdict),
                         Text(key.technician), Text(record.signedAt), Text(record.program),
                         notes.join(QStringLiteral("; "))}});
    }
    Fill(title,
         {QStringLiteral("Record"), QStringLiteral("Tested"), QStringLiteral("Kind"),
          QStringLiteral("Aircraft"), QStringLiteral("Part"), QStringLiteral("Serial"),
          QStringLiteral("Verdict"), QStringLiteral("Technician"), QStringLiteral("Signed (UTC)"),
          QStringLiteral("Graded by"), QStringLiteral("Notes")},
         rows);
}

void SheetRecordsView::ShowDue(const QString& title, const std::vector<records::DueItem>& items)
{
    std::vector<std::pair<std::int64_t, QStringList>> rows;
    for (const records::DueItem& item : items) {
        const records::KeyFields& key = item.record.key;
        // A test due today has 0 days left and still reads "due"; from -1 on it is "OVERDUE".
        rows.push_back({item.record.id,
                        {Text(key.aircraft), Text(key.instrumentSerial), Text(key.instrumentPart),
                         Text(key.kind), Text(key.testDate), Id(item.record.id), Text(item.dueDate),
                         QString::number(item.daysLeft),
                         item.daysLeft < 0 ? QStringLiteral("OVERDUE") : QStringLiteral("due")}});
    }
    Fill(title,
         {QStringLiteral("Aircraft"), QStringLiteral("Serial"), QStringLiteral("Part"),
          QStringLiteral("Kind"), QStringLiteral("Tested"), QStringLiteral("Record"),
          QStringLiteral("Due by"), QStringLiteral("Days left"), QStringLiteral("Status")},
         rows);
    // Row numbers index items directly, which holds because Fill keeps the given order and the
    // table does not sort. Turning sorting on would colour the wrong rows.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (items[static_cast<std::size_t>(row)].daysLeft < 0) {
            // The status is the last column; a column added after it would take the colour
            // instead.
            m_table->item(row, m_table->columnCount() - 1)->setForeground(FailText);
        }
    }
}

// Each row needs one text per header, in the headers' order, since the headers alone set the
// number of columns.
void SheetRecordsView::Fill(const QString& title, const QStringList& headers,
                            const std::vector<std::pair<std::int64_t, QStringList>>& rows)
{
    setWindowTitle(title);
    m_title->setText(rows.empty() ? title + QStringLiteral(": none in the archive.")
                                  : title + QLatin1Char(':'));
    // Deletes the old cells and headers but keeps the table's size, so both counts are set anew
    // below.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto& [id, cells] = rows[static_cast<std::size_t>(row)];
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Stored as a 64-bit value, which SelectedRecord reads back with toLongLong without
            // loss.
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A fresh list starts with nothing selected, and the button is set here rather than left to a
    // selection signal.
    m_open->setEnabled(false);
}

// A selected row yields one item per column, all with the same number, so the first is enough.
std::optional<std::int64_t> SheetRecordsView::SelectedRecord() const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return selected.front()->data(Qt::UserRole).toLongLong();
}

void SheetRecordsView::OpenSelected()
{
    if (const std::optional<std::int64_t> id = SelectedRecord()) {
        Q_EMIT OpenRecord(*id);
    }
}

} // namespace ui
