// Archived records beside the test-sheet window: the history of an aircraft or of an
// instrument serial, or the tests coming due. Not modal, so that the technician can keep it
// open while working on a sheet; a record opened from it shows in the window, read-only.
#pragma once

#include "records/archive.h"
#include "records/due.h"
#include "records/listing.h"
#include "records/status.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {

class SheetRecordsView : public QDialog
{
    Q_OBJECT
public:
    explicit SheetRecordsView(QWidget* parent = nullptr);

    // The records in order of signing, each with the record that corrects it, if listed.
    // A record of altered shows ALTERED in its verdict.
    void ShowHistory(const QString& title, const std::vector<records::StoredRecord>& records,
                     const std::set<std::int64_t>& altered = {});
    // The failed and the overdue first, as the list comes.
    void ShowDue(const QString& title, const std::vector<records::DueItem>& items,
                 const std::set<std::int64_t>& altered = {});
    // The standing status of an aircraft or an instrument: the command line's status page.
    void ShowStatus(const QString& title, const records::StatusPage& page);

    QTableWidget* Table() const { return m_table; }
    // The record of the row selected, if any.
    std::optional<std::int64_t> SelectedRecord() const;

Q_SIGNALS:
    void OpenRecord(std::int64_t id);

private:
    // listing's rows, one per item, their status in red where an aircraft may not fly.
    void ShowListing(const QString& title, const records::Listing& listing,
                     const std::vector<records::DueItem>& items,
                     const std::set<std::int64_t>& altered);
    void Fill(const QString& title, const QStringList& headers,
              const std::vector<std::pair<std::int64_t, QStringList>>& rows);
    void OpenSelected();

    QLabel* m_title;
    QTableWidget* m_table;
    QPushButton* m_open;
};

} // namespace ui
