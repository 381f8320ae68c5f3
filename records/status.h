// The page an inspector asks for: the standing status of an aircraft or of an instrument
// serial, one row for each instrument and kind, with what the record that decides it says, the
// test set's calibration at the test and the corrections that led to it.
#pragma once

#include "records/archive.h"
#include "records/due.h"

#include <set>
#include <string>
#include <vector>

namespace records {

struct StatusEntry
{
    DueItem item;           // the standing record and its due date, or its failure
    std::string testSetDue; // the calibration due date the sheet gives for its test set
    // The records it corrects, the one it supersedes first, then the one that one superseded.
    std::vector<StoredRecord> corrected;
    std::string sheetFault; // why the standing record's sheet could not be read, if it could not
    bool altered = false;   // it no longer matches its hashes or its place in the chain
};

struct StatusPage
{
    Filter subject; // its aircraft or its serial
    std::string on;
    std::vector<StatusEntry> entries; // in the due list's order: the failed first
    // Whether any record shown (a standing one or a correction) no longer matches.
    bool AnyAltered() const;
    std::set<std::int64_t> altered; // the ids of those
};

// The standing status of subject's aircraft or serial (the other fields are ignored) on the
// day on (YYYY-MM-DD).
StatusPage StandingStatus(Archive& archive, const Filter& subject, const std::string& on);

// "aircraft N123AB" or "instrument serial 4471".
std::string SubjectName(const Filter& subject);

// Whether the test set was past its calibration due date on the day of the test.
bool TestSetPastDue(const StatusEntry& entry);

} // namespace records
