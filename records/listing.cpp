/*
 * Turns stored records, due items and status entries into rows of text under named columns.
 * RecordsListing works on records already in memory, while EachArchiveRow streams them from the
 * archive and ArchiveListing collects that stream; both ways fill rows through RecordCells under
 * the columns of RecordsColumns. DueOfArchive chooses the records that DueList needs and finds
 * which of the resulting items are altered, for DueListing to mark. Columns and cells are matched
 * by position alone, so a change to one list needs the same change in the other.
 */
#include "records/listing.h"

#include "records/altered.h"
#include "sheets/record_fields.h"
#include "sheets/set_points.h"
#include "sheets/sheet.h"

#include <algorithm>

namespace records {

namespace {

std::string Id(const std::optional<std::int64_t>& id)
{
    return id ? std::to_string(*id) : std::string();
}

// An unset altitude gives an empty cell, which keeps it distinct from a recorded altitude of 0.
std::string Altitude(const std::optional<double>& feet)
{
    return feet ? sheets::FigureText(*feet) : std::string();
}

// A column of a field of the record, headed with the field's label where the label is short
// enough for a column; the instrument's and the test's are headed "Part", "Serial", "Test date".
ListingColumn FieldColumn(std::string sheets::Record::*member)
{
    return {std::string(sheets::LabelOf(member)), "", true};
}

Listing RecordsColumns(bool whole)
{
    // The order here is the order in which RecordCells::Of lays out its cells, and the whole flag
    // must be the same in both calls, or the rows come out longer or shorter than the heading. The
    // columns flagged false hold figures: the record numbers and the altitude.
    Listing listing;
    listing.columns = {{"ID", "", false},
                       {"Signed", "UTC", true},
                       FieldColumn(&sheets::Record::aircraft),
                       {"Kind", "", true},
                       {"Part", "", true},
                       {"Serial", "", true},
                       {"Test date", "", true},
                       {"Verdict", "", true},
                       {"Max altitude", "ft", false},
                       FieldColumn(&sheets::Record::technician),
                       FieldColumn(&sheets::Record::certificate),
                       {"Supersedes", "", false},
                       {"Program", "", true},
                       {"Test set overdue", "", true}};
    if (whole) {
        for (const char* name :
             {"Reason", "SHA-256", "Previous hash", "Chain hash", "Sheet file"}) {
            listing.columns.push_back({name, "", true});
        }
    }
    return listing;
}

// The cells of a record's row, viewed in the record where it holds them as shown and kept here
// where they are made (its number, its altitude, what it supersedes, an altered verdict): read
// over the row before, so that a whole archive's rows are made without a text of their own.
class RecordCells
{
public:
    // The returned views point into the record and into this object's own strings, so they hold
    // only while the record lives and until the next call. A caller that keeps a row must copy its
    // texts.
    const std::vector<std::string_view>& Of(const StoredRecord& record, bool whole, bool altered)
    {
        const KeyFields& key = record.key;
        m_id = std::to_string(record.id);
        m_verdict = altered ? AlteredCell(key.verdict) : key.verdict;
        m_altitude = Altitude(key.maxAltitudeFeet);
        m_supersedes = Id(record.supersedes);
        // The views are taken only after all four member strings are set, since assigning to a
        // string can move its text and leave an earlier view dangling.
        m_cells.assign({m_id, record.signedAt, key.aircraft, key.kind, key.instrumentPart,
                        key.instrumentSerial, key.testDate, m_verdict, m_altitude, key.technician,
                        key.certificate, m_supersedes, record.program,
                        record.testSetOverdueReason});
        if (whole) {
            m_cells.insert(m_cells.end(), {record.reason, record.contentHash, record.previousHash,
                                           record.chainHash, record.sheetFile});
        }
        return m_cells;
    }

private:
    std::string m_id;
    std::string m_verdict;
    std::string m_altitude;
    std::string m_supersedes;
    std::vector<std::string_view> m_cells;
};

} // namespace

Listing RecordsListing(const std::vector<StoredRecord>& stored, bool whole,
                       const std::set<std::int64_t>& altered)
{
    Listing listing = RecordsColumns(whole);
    listing.rows.reserve(stored.size());
    RecordCells cells;
    for (const StoredRecord& record : stored) {
        const std::vector<std::string_view>& row =
            cells.Of(record, whole, altered.count(record.id) != 0);
        // Builds a string from each view, because the next pass overwrites the cells.
        listing.rows.emplace_back(row.begin(), row.end());
    }
    return listing;
}

Listing ArchiveListing(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered)
{
    Listing listing = RecordsColumns(false);
    // The row's views end with the callback, so the texts are copied into the listing here.
    EachArchiveRow(archive, filter, altered, [&](const std::vector<std::string_view>& row) {
        listing.rows.emplace_back(row.begin(), row.end());
    });
    return listing;
}

std::vector<ListingColumn> ArchiveListingColumns()
{
    return RecordsColumns(false).columns;
}

void EachArchiveRow(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered,
                    const std::function<void(const std::vector<std::string_view>&)>& each)
{
    // One check serves the whole walk and is given every listed record in the order the archive
    // delivers them; making it inside the callback would lose whatever it keeps from one record to
    // the next.
    AlteredCheck check;
    RecordCells cells;
    archive.EachListed(filter, [&](const StoredRecord& record) {
        const bool marked = check.Altered(record);
        if (marked) {
            // The id is added before the row is handed on, so the receiver can already find it in
            // the set. Ids the caller had there beforehand stay, as the set is not cleared.
            altered.insert(record.id);
        }
        each(cells.Of(record, false, marked));
    });
}

ArchiveDue DueOfArchive(Archive& archive, const std::string& on, std::optional<long> withinDays)
{
    ArchiveDue due;
    std::set<std::int64_t> altered;
    // The short way reads just the standing records. It is taken when the archive supplies them
    // and all their dates are calendar dates; an empty set passes too and gives an empty due list.
    std::optional<std::vector<StandingRecord>> standing = archive.Standing();
    // A latest test whose date is no calendar date gives way to the one before it, which only
    // the whole archive can tell.
    if (standing && std::all_of(standing->begin(), standing->end(), [](const StandingRecord& s) {
            return sheets::IsCalendarDate(s.record.key.testDate);
        })) {
        std::vector<StoredRecord> records;
        records.reserve(standing->size());
        for (StandingRecord& s : *standing) {
            // Checked before the move below, which empties the record. Each standing record
            // carries the chain hash of the one before it, if there is one, because its neighbour
            // is not in this list.
            if (AlteredAfter(s.record, s.beforeChainHash ? &*s.beforeChainHash : nullptr)) {
                altered.insert(s.record.id);
            }
            records.push_back(std::move(s.record));
        }
        due.items = DueList(records, on, withinDays);
    } else {
        // DueList picks the standing tests itself here, so it needs every record, and the
        // alteration check likewise runs over the complete list.
        const std::vector<StoredRecord> all = archive.List({});
        due.items = DueList(all, on, withinDays);
        altered = AlteredAmong(all);
    }
    // Narrows the ids to the items listed: an altered record that is superseded, or due beyond
    // withinDays, is not reported.
    for (const DueItem& item : due.items) {
        if (altered.count(item.record.id) != 0) {
            due.altered.insert(item.record.id);
        }
    }
    return due;
}

Listing DueListing(const std::vector<DueItem>& items, const std::set<std::int64_t>& altered)
{
    Listing listing;
    listing.columns = {FieldColumn(&sheets::Record::aircraft),
                       {"Serial", "", true},
                       {"Part", "", true},
                       {"Kind", "", true},
                       {"Tested", "", true},
                       {"Record", "", false},
                       {"Due by", "", true},
                       {"Days left", "", false},
                       {"Status", "", true}};
    for (const DueItem& item : items) {
        const KeyFields& key = item.record.key;
        listing.rows.push_back(
            {key.aircraft, key.instrumentSerial, key.instrumentPart, key.kind, key.testDate,
             std::to_string(item.record.id), item.dueDate,
             item.failed ? std::string() : std::to_string(item.daysLeft),
             altered.count(item.record.id) != 0 ? AlteredCell(DueStatus(item)) : DueStatus(item)});
    }
    return listing;
}

std::string CorrectionsText(const StatusEntry& entry)
{
    std::string text;
    // Walks from the standing record back through those it replaced, so entry.corrected must run
    // from newest to oldest. For standing record 4 and corrected records 2 and 1, the first pass
    // pairs 4 with 2 and the second 2 with 1. Each reason comes from the correcting record; with
    // nothing corrected the text is empty.
    const StoredRecord* by = &entry.item.record;
    for (const StoredRecord& older : entry.corrected) {
        text += (text.empty() ? "" : "; ") + std::string("record ") + std::to_string(by->id) +
                " corrects record " + std::to_string(older.id) + " (" + by->reason + ")";
        by = &older;
    }
    return text;
}

std::string TestSetDueText(const StatusEntry& entry)
{
    // An unreadable sheet is answered first, so that no due date is shown or judged for it.
    if (!entry.sheetFault.empty()) {
        return "(the sheet cannot be read)";
    }
    if (!TestSetPastDue(entry)) {
        return entry.testSetDue;
    }
    // A due date of 2025-01-31 with the reason "loan unit late" reads "2025-01-31 (past due at the
    // test: loan unit late)"; without a reason the colon is left out too.
    const std::string& reason = entry.item.record.testSetOverdueReason;
    return entry.testSetDue + " (past due at the test" + (reason.empty() ? "" : ": " + reason) +
           ")";
}

Listing StatusListing(const StatusPage& page)
{
    Listing listing;
    listing.columns = {{"Kind", "", true},         FieldColumn(&sheets::Record::aircraft),
                       {"Serial", "", true},       {"Part", "", true},
                       {"Record", "", false},      {"Verdict", "", true},
                       {"Tested", "", true},       {"Due by", "", true},
                       {"Days left", "", false},   {"Status", "", true},
                       {"Test set due", "", true}, {"Corrections", "", true}};
    for (const StatusEntry& entry : page.entries) {
        const DueItem& item = entry.item;
        const KeyFields& key = item.record.key;
        listing.rows.push_back({key.kind, key.aircraft, key.instrumentSerial, key.instrumentPart,
                                std::to_string(item.record.id),
                                entry.altered ? AlteredCell(key.verdict) : key.verdict,
                                key.testDate, item.dueDate,
                                item.failed ? std::string() : std::to_string(item.daysLeft),
                                entry.altered ? AlteredCell(DueStatus(item)) : DueStatus(item),
                                TestSetDueText(entry), CorrectionsText(entry)});
    }
    return listing;
}

} // namespace records
