// The test-sheet window's side of the records archive, without widgets: which archive it signs
// into (the window's setting, else VELMORA_ARCHIVE as for the command line, else this bench's
// file), signing a sheet, a record read back, the history of an aircraft or an instrument and
// the tests coming due. Each call opens the archive afresh, so that a server that went away
// in between is one message, not a stale connection; every fault comes back as text for the
// window to show.
#pragma once

#include "records/archive.h"
#include "records/due.h"
#include "records/record_page.h"
#include "records/status.h"
#include "sheets/document.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace ui {

class SheetStore;

// How far ahead the window's due list looks: the tests coming due in the next two months,
// time enough to book the aircraft in.
inline constexpr long DueSoonDays = 60;

struct SignedSheet
{
    std::optional<records::StoredRecord> record; // without it, error says why
    bool madeArchive = false;                    // the archive was made new for it
    QString error;
};

struct ArchivedSheet
{
    std::optional<records::StoredRecord> record;
    sheets::SheetDocument document;
    QString altered; // what no longer matches its hashes, when anything does
    QString error;
};

// A record as it prints: its sheet, what the signature adds and what is said beside it.
struct PagedRecord
{
    std::optional<records::RecordPage> page; // without it, error says why
    QString error;
};

struct ListedRecords
{
    std::vector<records::StoredRecord> records;
    std::set<std::int64_t> altered; // those that no longer match their hashes
    QString error;
};

struct ListedDue
{
    std::vector<records::DueItem> items;
    std::set<std::int64_t> altered;
    QString error;
};

struct ListedStatus
{
    records::StatusPage page;
    QString error;
};

class SheetArchive
{
public:
    explicit SheetArchive(SheetStore& store) : m_store(store) {}

    // Where the records go, as a path or a URL without its password.
    QString Location() const;
    QString ShownLocation() const;
    // The window's own setting; empty when it follows the default.
    QString Setting() const;
    // Makes location (empty: back to the default) the window's archive. A password is refused:
    // the setting is a plain file, and PostgreSQL reads one from ~/.pgpass or PGPASSWORD.
    // Returns the reason when it is not taken.
    QString SetLocation(const QString& location);

    // Signs document as technician and keeps it; supersedes names the record it corrects, and
    // reason why.
    // overdueReason: why a test set past its calibration at the test was used.
    SignedSheet Sign(const sheets::SheetDocument& document, const QString& technician,
                     std::optional<std::int64_t> supersedes = std::nullopt,
                     const QString& reason = {}, const QString& overdueReason = {});
    ArchivedSheet Find(std::int64_t id);
    PagedRecord Page(std::int64_t id);
    // The records of filter, in order of signing.
    ListedRecords History(const records::Filter& filter);
    // The tests failed, overdue on date (YYYY-MM-DD) or due within DueSoonDays of it, the
    // failed first.
    ListedDue DueSoon(const QString& date);
    // The standing status of subject's aircraft or serial on date.
    ListedStatus Status(const records::Filter& subject, const QString& date);

private:
    SheetStore& m_store;
};

} // namespace ui
