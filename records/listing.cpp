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

// The row of a record, its cells read into row's over what they held.
void FillRecordRow(const StoredRecord& record, bool whole, bool altered,
                   std::vector<std::string>& row)
{
    const KeyFields& key = record.key;
    row.resize(whole ? 19 : 14);
    auto cell = row.begin();
    *cell++ = std::to_string(record.id);
    for (const std::string* text : {&record.signedAt, &key.aircraft, &key.kind, &key.instrumentPart,
                                    &key.instrumentSerial, &key.testDate}) {
        cell++->assign(*text);
    }
    if (altered) {
        *cell++ = AlteredCell(key.verdict);
    } else {
        cell++->assign(key.verdict);
    }
    *cell++ = Altitude(key.maxAltitudeFeet);
    for (const std::string* text : {&key.technician, &key.certificate}) {
        cell++->assign(*text);
    }
    *cell++ = Id(record.supersedes);
    for (const std::string* text : {&record.program, &record.testSetOverdueReason}) {
        cell++->assign(*text);
    }
    if (whole) {
        for (const std::string* text : {&record.reason, &record.contentHash, &record.previousHash,
                                        &record.chainHash, &record.sheetFile}) {
            cell++->assign(*text);
        }
    }
}

std::vector<std::string> RecordRow(const StoredRecord& record, bool whole, bool altered)
{
    std::vector<std::string> row;
    FillRecordRow(record, whole, altered, row);
    return row;
}

} // namespace

Listing RecordsListing(const std::vector<StoredRecord>& stored, bool whole,
                       const std::set<std::int64_t>& altered)
{
    Listing listing = RecordsColumns(whole);
    listing.rows.reserve(stored.size());
    for (const StoredRecord& record : stored) {
        listing.rows.push_back(RecordRow(record, whole, altered.count(record.id) != 0));
    }
    return listing;
}

Listing ArchiveListing(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered)
{
    Listing listing = RecordsColumns(false);
    EachArchiveRow(archive, filter, altered,
                   [&](const std::vector<std::string>& row) { listing.rows.push_back(row); });
    return listing;
}

std::vector<ListingColumn> ArchiveListingColumns()
{
    return RecordsColumns(false).columns;
}

void EachArchiveRow(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered,
                    const std::function<void(const std::vector<std::string>&)>& each)
{
    AlteredCheck check;
    std::vector<std::string> row;
    archive.EachListed(filter, [&](const StoredRecord& record) {
        const bool marked = check.Altered(record);
        if (marked) {
            altered.insert(record.id);
        }
        FillRecordRow(record, false, marked, row);
        each(row);
    });
}

ArchiveDue DueOfArchive(Archive& archive, const std::string& on, std::optional<long> withinDays)
{
    ArchiveDue due;
    std::set<std::int64_t> altered;
    std::optional<std::vector<StandingRecord>> standing = archive.Standing();
    // A latest test whose date is no calendar date gives way to the one before it, which only
    // the whole archive can tell.
    if (standing && std::all_of(standing->begin(), standing->end(), [](const StandingRecord& s) {
            return sheets::IsCalendarDate(s.record.key.testDate);
        })) {
        std::vector<StoredRecord> records;
        records.reserve(standing->size());
        for (StandingRecord& s : *standing) {
            if (AlteredAfter(s.record, s.beforeChainHash ? &*s.beforeChainHash : nullptr)) {
                altered.insert(s.record.id);
            }
            records.push_back(std::move(s.record));
        }
        due.items = DueList(records, on, withinDays);
    } else {
        const std::vector<StoredRecord> all = archive.List({});
        due.items = DueList(all, on, withinDays);
        altered = AlteredAmong(all);
    }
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
    if (!entry.sheetFault.empty()) {
        return "(the sheet cannot be read)";
    }
    if (!TestSetPastDue(entry)) {
        return entry.testSetDue;
    }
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
