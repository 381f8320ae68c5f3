/*
 * Turns archived records, due items or a status page into rows of text and shows them in the one
 * table of a dialog. The three public Show methods end in Fill, which replaces whatever was there;
 * the due list and the status page go through ShowListing, which also colours their status cells.
 * Each cell carries its row's record id, so a selected row leads back to its record. The button
 * and a double click both emit OpenRecord with that id, and the receiver does the opening.
 */
#include "ui/sheet_window/records_view.h"

#include "records/altered.h"
#include "records/listing.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/text.h"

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
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, so SelectedRecord has a single id to give.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_open = buttons->addButton(QStringLiteral("&Open Record"), QDialogButtonBox::ActionRole);
    m_open->setObjectName(QStringLiteral("openRecord"));
    layout->addWidget(buttons);
    // Close hides the dialog and does not delete it, so whoever made it can fill and show it
    // again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_open, &QPushButton::clicked, this, &SheetRecordsView::OpenSelected);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &SheetRecordsView::OpenSelected);
    // The button follows the selection and can be pressed only while a row is selected.
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_open->setEnabled(SelectedRecord().has_value()); });
    resize(900, 420);
}

// Gathers the notes that need the whole list first, then writes one row for each record in the
// order given.
void SheetRecordsView::ShowHistory(const QString& title,
                                   const std::vector<records::StoredRecord>& records,
                                   const std::set<std::int64_t>& altered)
{
    // From a corrected record to its correction: record 12 with supersedes 9 stores 12 under 9,
    // and row 9 then says "superseded by record 12". If two listed records supersede the same one,
    // the later in the list is named.
    std::map<std::int64_t, std::int64_t> correctedBy;
    for (const records::StoredRecord& record : records) {
        if (record.supersedes) {
            correctedBy[*record.supersedes] = record.id;
        }
    }
    // The record that stands for each instrument and kind, as the due list decides it.
    std::map<std::int64_t, QString> standing;
    // Only the record id and the failed flag of an item are used here; its days left are not read.
    for (const records::DueItem& item : records::DueList(records, "0000-01-01", std::nullopt)) {
        standing[item.record.id] = item.failed ? QStringLiteral("standing: FAILED, not returned "
                                                                "to service")
                                               : QStringLiteral("standing");
    }
    std::vector<std::pair<std::int64_t, QStringList>> rows;
    for (const records::StoredRecord& record : records) {
        const records::KeyFields& key = record.key;
        // A record can earn several notes, joined below as in "corrects record 9: wrong serial;
        // standing". With none the cell is empty.
        QStringList notes;
        if (record.supersedes) {
            notes << QStringLiteral("corrects record ") + Id(*record.supersedes) +
                         QStringLiteral(": ") + Text(record.reason);
        }
        if (const auto later = correctedBy.find(record.id); later != correctedBy.end()) {
            notes << QStringLiteral("superseded by record ") + Id(later->second);
        }
        if (const auto stands = standing.find(record.id); stands != standing.end()) {
            notes << stands->second;
        }
        // The eleven cells stand in the order of the eleven headers given to Fill; a new column
        // needs its place in both.
        rows.push_back(
            {record.id,
             {Id(record.id), Text(key.testDate), Text(key.kind), Text(key.aircraft),
              Text(key.instrumentPart), Text(key.instrumentSerial),
              Text(altered.count(record.id) != 0 ? records::AlteredCell(key.verdict) : key.verdict),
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

void SheetRecordsView::ShowDue(const QString& title, const std::vector<records::DueItem>& items,
                               const std::set<std::int64_t>& altered)
{
    ShowListing(title, records::DueListing(items, altered), items, altered);
}

void SheetRecordsView::ShowStatus(const QString& title, const records::StatusPage& page)
{
    // Kept in the order of the entries, because ShowListing pairs items with rows by index.
    std::vector<records::DueItem> items;
    for (const records::StatusEntry& entry : page.entries) {
        items.push_back(entry.item);
    }
    ShowListing(title, records::StatusListing(page), items, page.altered);
}

// Row n of the listing must belong to item n, and there must be at least as many items as rows:
// the indexes are not checked.
void SheetRecordsView::ShowListing(const QString& title, const records::Listing& listing,
                                   const std::vector<records::DueItem>& items,
                                   const std::set<std::int64_t>& altered)
{
    QStringList headers;
    // Stays -1 when no column has the name "Status", and then no cell is coloured.
    int status = -1;
    for (const records::ListingColumn& column : listing.columns) {
        if (column.name == "Status") {
            // The header is not added yet, so the size is this column's index: with two headers
            // before it, 2.
            status = static_cast<int>(headers.size());
        }
        headers << Text(column.name);
    }
    std::vector<std::pair<std::int64_t, QStringList>> rows;
    for (std::size_t row = 0; row < listing.rows.size(); ++row) {
        QStringList cells;
        for (const std::string& cell : listing.rows[row]) {
            cells << Text(cell);
        }
        rows.push_back({items[row].record.id, cells});
    }
    // The colours come after this, since Fill makes new items.
    Fill(title, headers, rows);
    // What stops an aircraft flying stands out.
    for (int row = 0; row < m_table->rowCount() && status >= 0; ++row) {
        const records::DueItem& item = items[static_cast<std::size_t>(row)];
        // A test due today has daysLeft 0 and keeps the plain colour; from -1 on it is red.
        if (item.failed || item.daysLeft < 0 || altered.count(item.record.id) != 0) {
            m_table->item(row, status)->setForeground(FailText);
        }
    }
}

void SheetRecordsView::Fill(const QString& title, const QStringList& headers,
                            const std::vector<std::pair<std::int64_t, QStringList>>& rows)
{
    setWindowTitle(title);
    m_title->setText(rows.empty() ? title + QStringLiteral(": none in the archive.")
                                  : title + QLatin1Char(':'));
    // Takes away the old cells and headers but not the rows and columns, so both counts are set
    // again. The column count must come before the labels, since labels beyond it are dropped.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto& [id, cells] = rows[static_cast<std::size_t>(row)];
        for (int column = 0; column < cells.size(); ++column) {
            // The table owns the item once setItem has it, and deletes it when it is cleared or
            // replaced.
            auto* item = new QTableWidgetItem(cells[column]);
            // Every cell gets the id, so it does not matter which cell of a selected row is asked.
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Nothing is selected in a table just filled, so there is nothing to open yet.
    m_open->setEnabled(false);
}

// The selected items belong to one row and share its id, so the first will do.
std::optional<std::int64_t> SheetRecordsView::SelectedRecord() const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return selected.front()->data(Qt::UserRole).toLongLong();
}

// A double click can arrive without a selected row; then no signal is sent.
void SheetRecordsView::OpenSelected()
{
    if (const std::optional<std::int64_t> id = SelectedRecord()) {
        Q_EMIT OpenRecord(*id);
    }
}

} // namespace ui
