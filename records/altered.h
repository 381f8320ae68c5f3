// What a listing or a shown record checks before it is trusted: each record against its own
// hashes and its place in the chain, so that a record changed in the database is marked
// ALTERED wherever it is shown, not only by verify.
#pragma once

#include "records/archive.h"

#include <set>
#include <string>
#include <vector>

namespace records {

// The ids among listed (in order of signing, with their hashes) whose key fields, program, time
// or place no longer match their chain hash, whose sheet (when listed with it) no longer matches
// its hash, or whose link to the record before does not hold where that record is listed too.
std::set<std::int64_t> AlteredAmong(const std::vector<StoredRecord>& listed);

// The same check, one listed record at a time in order of signing, for a listing that is read
// without holding every record.
class AlteredCheck
{
public:
    bool Altered(const StoredRecord& record);

private:
    bool m_any = false;
    std::int64_t m_beforeId = 0;
    std::string m_beforeChainHash;
};

// The check of AlteredCheck for a record whose link is checked against the chain hash of the
// record signed before it, when that record is known (null: it is not).
bool AlteredAfter(const StoredRecord& record, const std::string* beforeChainHash);

// What no longer matches of one record with its sheet: its hashes, its link to the record
// before and the link of the record after (or of the chain head) to it. Empty when it is whole.
std::vector<std::string> RecordFaults(Archive& archive, const StoredRecord& record);

// "ALTERED (reads PASS)": a cell of a record that no longer matches, still saying what the
// database holds but never as if it could be trusted.
std::string AlteredCell(const std::string& cell);

} // namespace records
