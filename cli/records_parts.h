// What the records commands share across their files: the options, what a command gives, and
// the archive's listings as tables.
#pragma once

#include "cli/output.h"
#include "records/archive.h"
#include "records/listing.h"
#include "records/record_page.h"
#include "records/status.h"

#include <set>
#include <string>
#include <vector>

namespace cli {

// verify found records that no longer match.
inline constexpr int BrokenChainStatus = 1;

struct RecordsOptions
{
    std::string archive;
    std::string format = "text";
    std::string file;
    // add
    std::string sheetFile;
    std::string technician;
    std::string supersedes;
    std::string reason;
    std::string overdueTestSetReason;
    // list; status takes its aircraft or serial
    records::Filter filter;
    // show
    std::string id;
    // due
    std::string on;
    std::string within;
    // verify
    std::string head;
};

// What a command gives: the text to deliver and the status once it is delivered.
struct Outcome
{
    std::string text;
    int status = 0;
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
    // Said when the text cannot be delivered although the work was done: a record signed.
    std::string stored;
};

// The outcome of a command that only gives text.
inline Outcome Delivered(std::string text)
{
    Outcome outcome;
    outcome.text = std::move(text);
    return outcome;
}

// table in format; CSV as RFC 4180 has it (lines ending CR LF), with every text cell a
// spreadsheet would take for a formula made inert by a leading apostrophe.
std::string RenderListing(const Table& table, Format format);
std::string RenderListing(const std::vector<Column>& columns, const PackedRows& rows,
                          Format format);

// Marks outcome as showing the records altered, when there are any: status 1 and a warning
// naming them.
void MarkAltered(Outcome& outcome, const std::set<std::int64_t>& altered);

// A listing of records/ as a table of the output formats.
// listing's rows taken over, not copied: a listing may hold a whole archive.
Table TableOf(records::Listing listing);
std::vector<Column> ColumnsOf(const std::vector<records::ListingColumn>& columns);

// records status: the standing status page of an aircraft or an instrument serial.
Outcome Status(records::Archive& archive, const RecordsOptions& options);

// The printed record and status page as PDF bytes. Throws UsageError where this velmora-cli was
// built without the windows' page layout.
std::string RecordPdf(const records::RecordPage& page);
std::string StatusPdf(const records::StatusPage& page, const std::string& heading,
                      const std::vector<std::string>& lines,
                      const std::vector<std::string>& notices);
// Whether RecordPdf and StatusPdf make PDFs.
bool MakesPdf();

} // namespace cli
