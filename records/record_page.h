// A signed record as every front end shows and prints it: the stored sheet laid out again,
// what the signature adds, what is said beside it (ALTERED, SUPERSEDED BY RECORD M), what a
// correction changed against the record it replaces, and, for a record that did not pass, the
// statement that it does not support return to service in place of the lines to approve it.
// Written once, so that the command line's formats, its PDF and the window's print agree.
#pragma once

#include "records/archive.h"
#include "sheets/changes.h"
#include "sheets/layout.h"
#include "sheets/sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace records {

struct RecordPage
{
    StoredRecord record;
    sheets::Sheet sheet;
    // The sheet laid out; one that did not pass has no lines to approve it for service and
    // says why in its alerts.
    sheets::LaidSheet laid;
    std::vector<std::string> faults; // what no longer matches; empty for a whole record
    std::optional<std::int64_t> supersededBy;
    // "ALTERED: ...", "SUPERSEDED BY RECORD 7: ...": at the head of every showing.
    std::vector<std::string> banners;
    // Who signed, when, with which program, and the hashes that prove it unchanged.
    std::vector<std::pair<std::string, std::string>> signing;
    // Against the record it supersedes; changesFault says why they could not be made out.
    std::vector<sheets::SheetChange> changes;
    std::string changesFault;

    bool SupportsReturnToService() const { return sheet.overall == sheets::Overall::Pass; }
};

// The record id of archive as shown, checked against its hashes and the chain; nullopt when
// there is no such record. Throws sheets::InputError when its sheet cannot be read, and
// ArchiveError.
std::optional<RecordPage> ReadRecordPage(Archive& archive, std::int64_t id);

// What the signature adds to a sheet: who, when, which program's tolerances graded it, and the
// hashes that prove it unchanged, as labelled lines.
std::vector<std::pair<std::string, std::string>> SigningLines(const StoredRecord& record);

// "Changes against record 4"; empty for a record that corrects none.
std::string ChangesHeading(const RecordPage& page);
// What stands for the changes when there are none to list: why they cannot be made out, or that
// the sheet reads as the record it replaces; empty when there are changes.
std::string ChangesSaid(const RecordPage& page);

// The printable page of the record: the sheet's report with the banners at its top, and what
// a correction changed and what the signature adds at its end.
std::string RecordHtml(const RecordPage& page);

// "This record does not support return to service: its verdict is FAIL."
std::string NoReturnToService(sheets::Overall overall);

// What every printed page of the record repeats, one line each: the record and when it was
// signed, the document's hash, the chain head at signing.
std::vector<std::string> PageHeadLines(const StoredRecord& record);

} // namespace records
