// The tables both back ends keep, and the texts of the queries they share: every value a user
// gives is bound as a parameter, so these texts are the only SQL there is.
#pragma once

#include "records/archive.h"

#include <string>

namespace records::tables {

// The columns a listing reads: the key fields, without the hashes.
inline constexpr const char* ListedColumns =
    "id, signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, technician, "
    "certificate, verdict, max_altitude_feet, supersedes, reason, program";
// The columns of a record, in the order rows are read; the sheet file comes last, when asked.
inline constexpr const char* RecordColumns =
    "id, signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, technician, "
    "certificate, verdict, max_altitude_feet, supersedes, reason, program, content_hash, "
    "previous_hash, chain_hash, test_set_overdue_reason";
inline constexpr int SheetFileColumn = 18;
// The keys of the due list's groups, each group's latest test first, with nothing else: read
// alone, in its order, to find the records that stand, where reading the table meant reading
// every sheet file and sorting every record.
inline constexpr const char* StandingIndex =
    "CREATE INDEX IF NOT EXISTS records_standing ON records (kind, aircraft, instrument_serial, "
    "test_date DESC, id DESC)";

// The WHERE clause of a listing: one condition per filter given, its value the next parameter
// (placeholder(n) spells the nth); values returns the texts to bind, in order.
template <typename Placeholder>
std::string Where(const Filter& filter, Placeholder placeholder, std::vector<std::string>& values)
{
    std::string where;
    const auto condition = [&](const std::string& value, const char* test) {
        if (value.empty()) {
            return;
        }
        values.push_back(value);
        where += (where.empty() ? " WHERE " : " AND ") + std::string(test) +
                 placeholder(static_cast<int>(values.size()));
    };
    condition(filter.aircraft, "aircraft = ");
    condition(filter.serial, "instrument_serial = ");
    condition(filter.kind, "kind = ");
    condition(filter.since, "test_date >= ");
    condition(filter.until, "test_date <= ");
    return where;
}

// The messages both back ends give, each said once.
inline std::string LostHead(const std::string& location)
{
    return location + ": the archive has lost its chain head";
}
inline std::string SchemaMissing(const std::string& location)
{
    return location + ": the archive's schema version is missing";
}
inline std::string SchemaNewer(const std::string& location, int version)
{
    return location + " was written by a newer velmora (records schema " + std::to_string(version) +
           "; this one knows up to " + std::to_string(SchemaVersion) + "): use the newer program";
}
inline std::string SchemaForeign(const std::string& location, int version)
{
    return location + ": the archive's schema version " + std::to_string(version) +
           " is not one velmora wrote";
}
inline std::string NoneToSupersede(const std::string& id)
{
    return "there is no record " + id + " to supersede";
}
inline std::string SupersededAlready(const std::string& id, const std::string& by)
{
    return "record " + id + " is already superseded by record " + by + "; correct that one";
}

// The record in a row of RecordColumns, and the sheet file after them unless listed: one reader
// for both back ends; ReadRecordInto reads it into a record made already, in its place in a
// listing or over the one read before, whose texts keep their room. A row gives Int, Double,
// View and Null of a column as its back end reads them.
template <typename Row> void ReadRecordInto(const Row& row, bool listed, StoredRecord& record)
{
    record.id = row.Int(0);
    record.signedAt.assign(row.View(1));
    KeyFields& key = record.key;
    int column = 2;
    for (std::string* text : {&key.aircraft, &key.instrumentPart, &key.instrumentSerial, &key.kind,
                              &key.testDate, &key.technician, &key.certificate, &key.verdict}) {
        text->assign(row.View(column++));
    }
    key.maxAltitudeFeet = row.Null(10) ? std::nullopt : std::optional<double>(row.Double(10));
    record.supersedes = row.Null(11) ? std::nullopt : std::optional<std::int64_t>(row.Int(11));
    record.reason.assign(row.View(12));
    record.program.assign(row.View(13));
    record.contentHash.assign(row.View(14));
    record.previousHash.assign(row.View(15));
    record.chainHash.assign(row.View(16));
    record.testSetOverdueReason.assign(row.View(17));
    if (listed) {
        record.sheetFile.clear();
    } else {
        record.sheetFile.assign(row.View(SheetFileColumn));
    }
}

template <typename Row> StoredRecord ReadRecord(const Row& row, bool listed)
{
    StoredRecord record;
    ReadRecordInto(row, listed, record);
    return record;
}

} // namespace records::tables
