// The listings of the archive as tables of texts, written once for the command line and the
// window alike, so that a column cannot be named or filled one way in one and another way in
// the other.
#pragma once

#include "records/archive.h"
#include "records/due.h"
#include "records/status.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct ListingColumn
{
    std::string name;
    std::string unit;
    bool text = true; // words, not figures: strings in JSON even when they read as numbers
};

struct Listing
{
    std::vector<ListingColumn> columns;
    std::vector<std::vector<std::string>> rows; // one text per column
};

// One row per record. The program comes last, so that the columns of earlier listings keep
// their places; a record signed before it was kept has an empty one. whole adds what proves
// each record: the reason of a correction, the hashes and the sheet file.
// A record of altered is marked ALTERED in its verdict.
Listing RecordsListing(const std::vector<StoredRecord>& stored, bool whole,
                       const std::set<std::int64_t>& altered = {});

// The listing (not whole) of the records of filter, read from archive one at a time and each
// checked as AlteredAmong checks them, so that a whole shop's archive is held once, as rows;
// altered receives the ids marked ALTERED.
Listing ArchiveListing(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered);
// The same listing's columns, and its rows given to each one at a time, for a listing kept in a
// form of its own: a row's cells are views that hold until the next row.
std::vector<ListingColumn> ArchiveListingColumns();
void EachArchiveRow(Archive& archive, const Filter& filter, std::set<std::int64_t>& altered,
                    const std::function<void(const std::vector<std::string_view>&)>& each);

// The due list of a whole archive (as DueList has it) and the ids of its standing records that
// no longer match their hashes or their link to the record signed before.
struct ArchiveDue
{
    std::vector<DueItem> items;
    std::set<std::int64_t> altered;
};
ArchiveDue DueOfArchive(Archive& archive, const std::string& on, std::optional<long> withinDays);

// One row per aircraft, instrument serial and kind, the failed first; a standing record of
// altered is marked ALTERED in its status.
Listing DueListing(const std::vector<DueItem>& items, const std::set<std::int64_t>& altered = {});

// The status page's rows.
Listing StatusListing(const StatusPage& page);

// "record 4 corrects record 2 (serial mistyped); record 2 corrects record 1 (...)".
std::string CorrectionsText(const StatusEntry& entry);

// A test set's calibration due date as the status page gives it: past due at the test is said.
std::string TestSetDueText(const StatusEntry& entry);

} // namespace records
