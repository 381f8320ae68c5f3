// records add / list / show / due / verify / export: the archive of signed sheets, on the
// SQLite file of this bench or a shop's PostgreSQL database.
#include "cli/command.h"
#include "cli/records_parts.h"
#include "core/number_text.h"
#include "records/altered.h"
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"
#include "records/record_page.h"
#include "records/signing.h"
#include "sheets/set_points.h"
#include "sheets/sheet_file.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

namespace cli {

namespace {

// The fewest digits of a noted chain head that verify takes: the first 8 of a head, written on
// paper, tell it from any other head of a shop's archive.
constexpr std::size_t MinimumHeadDigits = 8;

// Turns a typed record number into an id. The whole text must be one positive decimal number: "12"
// gives 12, while "", "12x", "0" and "-3" throw. The caller passes in what the name of the
// argument at fault, so ID and --supersedes share this check and each is named in its own message.
std::int64_t RecordId(const std::string& text, const std::string& what)
{
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Three checks, since from_chars alone accepts too much. The error code covers text with no
    // leading digits and a number too large for 64 bits; the end pointer covers trailing text, as
    // "12x" parses to 12 and stops at the x; the last test refuses zero and negative numbers.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        throw UsageError(what + " \"" + text + "\" is not a record number (1, 2, 3 ...)");
    }
    return id;
}

using LabelledLines = std::vector<std::pair<std::string, std::string>>;

// Puts the signature's label and value pairs in a two-column table, so that the general table
// renderers can write them. Show uses it for CSV and Markdown, Add for the formats other than
// text, which goes through SigningText.
Table SigningTable(const LabelledLines& lines)
{
    Table table{{{"Field", "", true}, {"Value", "", true}}, {}, {}};
    for (const auto& [label, value] : lines) {
        table.rows.push_back({label, value});
    }
    return table;
}

std::string SigningText(const LabelledLines& lines)
{
    std::string text = "Signed record\n";
    for (const auto& [label, value] : lines) {
        // Pads by the label's length so that the values line up: a label of 10 characters gets 14
        // spaces, and its value begins after 25 characters, colon included. A label may be at most
        // 24 characters long, because the subtraction is unsigned and a longer one would ask for
        // an enormous string.
        text += label + ":" + std::string(24 - label.size(), ' ') + value + "\n";
    }
    return text;
}

// Writes the pairs as a JSON object, in the order given. The indentation is fixed for the place
// where Show puts it, as the value of "signed" one level down: members at four spaces, the closing
// brace at two.
std::string SigningJson(const LabelledLines& lines)
{
    std::string text = "{";
    bool first = true;
    for (const auto& [label, value] : lines) {
        // The separator goes in front of a member rather than behind it, so the last one is left
        // without a trailing comma, which JSON does not allow.
        text += std::string(first ? "\n" : ",\n") + "    " + JsonString(label) + ": " +
                JsonString(value);
        first = false;
    }
    return text + "\n  }";
}

// What a correction changed against the record it replaces, as a table of the output formats.
Table ChangesTable(const records::RecordPage& page)
{
    Table table{{{"What", "", true}, {"Was", "", true}, {"Is", "", true}}, {}, {}};
    for (const sheets::SheetChange& change : page.changes) {
        table.rows.push_back({change.what, change.before, change.after});
    }
    return table;
}

// The record as it was signed: the stored sheet laid out again, with its signature, what is said
// beside it and what a correction changed.
Outcome Show(records::Archive& archive, const RecordsOptions& options)
{
    // The number is checked before the archive is asked for anything. The messages below quote
    // options.id as it was typed.
    const std::int64_t id = RecordId(options.id, "ID");
    std::optional<records::RecordPage> page;
    try {
        page = records::ReadRecordPage(archive, id);
    } catch (const sheets::InputError& e) {
        // The reader's message is wrapped so that it names the record. RunRecords would catch the
        // InputError by itself, with the same exit status, but the user would not learn which
        // record's sheet was meant.
        throw UsageError("record " + options.id + "'s sheet cannot be read: " + e.what());
    }
    // An empty page means that the archive holds no record of this number. From here on the page
    // is dereferenced freely.
    if (!page) {
        throw UsageError("there is no record " + options.id + " in " + archive.Location());
    }
    Outcome outcome;
    // A record with faults is still shown. The faults are joined with "; " into one warning, and
    // the status becomes BrokenChainStatus, so a script notices the alteration even though the
    // output was written as usual.
    if (!page->faults.empty()) {
        std::string said;
        for (const std::string& fault : page->faults) {
            said += (said.empty() ? "" : "; ") + fault;
        }
        outcome.warnings.push_back("record " + options.id + " is ALTERED: " + said);
        outcome.status = BrokenChainStatus;
    }
    // Being superseded is a normal state of a record: it adds a warning but leaves the status as
    // it is.
    if (page->supersededBy) {
        outcome.warnings.push_back("record " + options.id + " is superseded by record " +
                                   std::to_string(*page->supersededBy));
    }
    // Each banner ends in a newline here. CSV and text put this string in front as it stands,
    // Markdown cuts off the last newline, and JSON builds its own list from page->banners.
    std::string bannerText;
    for (const std::string& banner : page->banners) {
        bannerText += banner + "\n";
    }
    // The stored text goes out with no banner or signature added, because its SHA-256 has to
    // remain the document's hash. What there is to say about alteration or correction reaches the
    // user through the warnings gathered above.
    if (options.format == "sheet") {
        outcome.text = page->record.sheetFile;
        return outcome;
    }
    // This branch returns before RenderSheet and FormatNamed are given the format; the show
    // command offers pdf as an addition to the sheet's own formats.
    if (options.format == "pdf") {
        outcome.text = RecordPdf(*page);
        return outcome;
    }
    // The sheet by itself, in the chosen format. The cases below put banners, signature and
    // changes in front of it; in the JSON case it is inserted unquoted as the value of "sheet", so
    // it has to be a complete JSON value there.
    const std::string laid = RenderSheet(page->sheet, page->laid, options.format);
    // These two strings steer the changes section in the cases below. An empty heading means no
    // section at all. If changesSaid is not empty, its sentence takes the place of the table in
    // CSV, Markdown and text, while JSON gives both the sentence and the rows.
    const std::string changesHeading = records::ChangesHeading(*page);
    const std::string changesSaid = records::ChangesSaid(*page);
    if (options.format == "html") {
        outcome.text = records::RecordHtml(*page);
        return outcome;
    }
    std::string changes;
    switch (FormatNamed(options.format)) {
    case Format::Json: {
        std::string marks;
        for (const std::string& banner : page->banners) {
            marks += (marks.empty() ? "" : ", ") + JsonString(banner);
        }
        // The dereference of supersedes below relies on the heading being empty for a record that
        // corrects no other. Keep to that if ChangesHeading is altered, as an empty optional must
        // not be dereferenced.
        if (!changesHeading.empty()) {
            std::string rows;
            for (const sheets::SheetChange& change : page->changes) {
                rows += std::string(rows.empty() ? "\n" : ",\n") +
                        "    {\"what\": " + JsonString(change.what) +
                        ", \"was\": " + JsonString(change.before) +
                        ", \"is\": " + JsonString(change.after) + "}";
            }
            // "said" is left out when there is no sentence, whereas "rows" is present in either
            // case: with no rows it closes at once as [], otherwise the bracket goes on a line of
            // its own.
            changes =
                ",\n  \"changes\": {\"against\": " + std::to_string(*page->record.supersedes) +
                (changesSaid.empty() ? "" : ", \"said\": " + JsonString(changesSaid)) +
                ", \"rows\": [" + rows + (rows.empty() ? "]}" : "\n  ]}");
        }
        // "altered" comes from the same faults that set the exit status above, so the JSON and the
        // status agree.
        outcome.text = "{\n  \"altered\": " + std::string(page->faults.empty() ? "false" : "true") +
                       ",\n  \"banners\": [" + marks +
                       "],\n  \"signed\": " + SigningJson(page->signing) + changes +
                       ",\n  \"sheet\": " + laid + "}\n";
        break;
    }
    case Format::Csv:
        if (!changesHeading.empty()) {
            // A line naming it, then its table, as the sheet's sections are given.
            changes = changesSaid.empty()
                          ? changesHeading + "\n" + Render(ChangesTable(*page), Format::Csv) + "\n"
                          : changesHeading + ": " + changesSaid + "\n\n";
        }
        // The parts are separated by blank lines, so a reader of this output has to expect several
        // tables in one text, not a single CSV table: the banners, the signature, the changes of a
        // correction, then the sheet.
        outcome.text =
            bannerText + Render(SigningTable(page->signing), Format::Csv) + "\n" + changes + laid;
        break;
    case Format::Markdown:
        if (!changesHeading.empty()) {
            changes = "## " + changesHeading + "\n\n" +
                      (changesSaid.empty() ? Render(ChangesTable(*page), Format::Markdown)
                                           : changesSaid + ".\n") +
                      "\n";
        }
        // The last newline is dropped so that the closing ** follows the text directly; Markdown
        // does not end bold after a line break. Several banners share one pair of marks, on lines
        // of their own. The test for an empty string comes first because size() - 1 would wrap
        // round on it.
        outcome.text =
            (bannerText.empty() ? ""
                                : "**" + bannerText.substr(0, bannerText.size() - 1) + "**\n\n") +
            "## Signed record\n\n" + Render(SigningTable(page->signing), Format::Markdown) + "\n" +
            changes + laid;
        break;
    case Format::Text:
        if (!changesHeading.empty()) {
            changes = changesHeading + "\n" +
                      (changesSaid.empty() ? Render(ChangesTable(*page), Format::Text)
                                           : changesSaid + ".\n") +
                      "\n";
        }
        // The blank line after the banners is added only when there are some, so an ordinary
        // record's text begins with its "Signed record" line.
        outcome.text = bannerText + (bannerText.empty() ? "" : "\n") + SigningText(page->signing) +
                       "\n" + changes + laid;
        break;
    }
    return outcome;
}

// Reads the sheet file, builds a signing from its bytes, appends it to the archive and reports the
// stored record. Append is the turning point: a refusal before it leaves the archive without the
// record, and after it the record stands whatever becomes of the output.
Outcome Add(records::Archive& archive, const RecordsOptions& options)
{
    // Opened as binary so that no line ending is translated on the way in. The record's hash is
    // taken over the sheet's bytes, so they have to arrive as they are on disk.
    std::ifstream in(options.sheetFile, std::ios::binary);
    if (!in) {
        throw UsageError("cannot read \"" + options.sheetFile + "\"");
    }
    std::string text;
    // One more byte than a sheet file may hold tells a file too large from one just large enough.
    text.resize(sheets::LargestSheetFileBytes + 1);
    // A file shorter than the buffer sets the stream's fail bit, which is expected here and not
    // tested. gcount tells how many bytes arrived and the text is cut to them, so a file of 900
    // bytes leaves a text of 900 and an empty file an empty text.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    records::Signing signing =
        records::SigningOf(text, options.technician, options.overdueTestSetReason);
    // SigningOf was given neither the superseded record nor the reason, so they are filled in
    // afterwards and CheckSigning looks at the signing with both in place. This has to happen
    // before Append. The command line lets neither option come without the other.
    if (!options.supersedes.empty()) {
        signing.supersedes = RecordId(options.supersedes, "--supersedes");
        signing.reason = options.reason;
        records::CheckSigning(signing);
    }
    const records::StoredRecord record = archive.Append(signing);
    Outcome outcome;
    // Kept ready for RunRecords, which prints it only if the output cannot be delivered. Without
    // it a user who sees the write fail might sign the same sheet again.
    outcome.stored = "the record is stored all the same, as record " + std::to_string(record.id) +
                     " with chain head " + record.chainHash +
                     " (records list shows it): do not sign it again";
    if (archive.Made()) {
        // Said, so that a mistyped --archive is seen at once rather than at the next listing.
        outcome.notes.push_back("made a new archive at " + archive.Location());
    }
    // Text has its own layout with a heading line; the other formats go through the general
    // listing of a table.
    if (options.format == "text") {
        outcome.text = SigningText(records::SigningLines(record));
    } else {
        outcome.text =
            RenderListing(SigningTable(records::SigningLines(record)), FormatNamed(options.format));
    }
    return outcome;
}

// Lists the next test due for the standing records, counted from --on or, if that was left out,
// from today. Records found altered are returned beside the items, and are used twice: to build
// the listing and to mark the outcome.
Outcome Due(records::Archive& archive, const RecordsOptions& options)
{
    const std::string on = options.on.empty() ? Today() : options.on;
    // An empty optional means that no limit was asked for, which differs from a limit of 0 days.
    // That is why the option is kept as text until here: a plain number could not tell "--within
    // 0" from no --within.
    std::optional<long> within;
    if (!options.within.empty()) {
        long days = 0;
        const std::string& typed = options.within;
        const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), days);
        // The same whole-text rule as in RecordId, except that 0 is allowed: "60" is taken, while
        // "60d", "-1" and a number too large for a long are refused.
        if (error != std::errc() || end != typed.data() + typed.size() || days < 0) {
            throw UsageError("--within \"" + typed + "\" is not a number of days (0, 1, 2 ...)");
        }
        within = days;
    }
    const records::ArchiveDue due = records::DueOfArchive(archive, on, within);
    Outcome outcome = Delivered(RenderListing(TableOf(records::DueListing(due.items, due.altered)),
                                              FormatNamed(options.format)));
    MarkAltered(outcome, due.altered);
    return outcome;
}

// The rows packed as they are read: a whole shop's archive held as a row of strings each was
// most of what the command took, in memory and in time. The whole archive's are given room at
// once for as many as the chain head says it holds, a hint only, held to a sane size: the head
// row may have been changed.
Outcome List(records::Archive& archive, const RecordsOptions& options)
{
    const std::vector<Column> columns = ColumnsOf(records::ArchiveListingColumns());
    const records::Filter& filter = options.filter;
    PackedRows rows;
    // Room is set aside only when no filter is in force, because a filter may leave just a few of
    // the archive's rows.
    if (filter.Whole()) {
        constexpr std::int64_t MostReserved = 4000000;
        constexpr std::size_t RowBytes = 128; // a listed row's texts, about
        // The clamp turns a negative last id into 0 and holds a huge one to 4,000,000, so the hint
        // asks for at most 4,000,000 rows of 128 bytes, 512,000,000 bytes of text. A wrong hint
        // does not change what is listed: the rows come from the walk below.
        rows.Reserve(static_cast<std::size_t>(
                         std::clamp<std::int64_t>(archive.Head().lastId, 0, MostReserved)),
                     columns.size(), RowBytes);
    }
    // Filled during the walk below, so it is complete only once EachArchiveRow has returned;
    // MarkAltered must come after it.
    std::set<std::int64_t> altered;
    // A row arrives as string_views, which own no text, so it is added inside the callback and no
    // view is kept for later.
    records::EachArchiveRow(archive, filter, altered,
                            [&](const std::vector<std::string_view>& row) { rows.Add(row); });
    Outcome outcome = Delivered(RenderListing(columns, rows, FormatNamed(options.format)));
    MarkAltered(outcome, altered);
    return outcome;
}

// Checks the form of the noted head, lets records::Verify walk the archive, then words the report
// as JSON or text. An empty --head passes the checks here and goes on as an empty string, so the
// chain is verified without a noted head.
Outcome VerifyArchive(records::Archive& archive, const RecordsOptions& options)
{
    // Works on a lower-case copy, so a head written down in capitals is compared as the same
    // digits; the first message below still quotes what was typed.
    std::string head = options.head;
    for (char& c : head) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can have for bytes beyond ASCII.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A SHA-256 is 32 bytes, hence at most 64 hex digits. The typed text may hold anything at this
    // point, so it goes through OneLine before it is quoted; the later messages can print head
    // directly, since it is known to be hex by then.
    if (head.find_first_not_of("0123456789abcdef") != std::string::npos || head.size() > 64) {
        throw UsageError("--head \"" + records::OneLine(options.head) +
                         "\" is not a chain head: a chain head is 64 hex digits (0-9, a-f)");
    }
    // Seven digits are refused and eight are accepted. The empty string is let through, as it
    // stands for no noted head.
    if (!head.empty() && head.size() < MinimumHeadDigits) {
        throw UsageError("--head \"" + head + "\" is too short to tell one record from another: " +
                         "give at least " + std::to_string(MinimumHeadDigits) + " of its digits");
    }
    const records::VerifyReport report = records::Verify(archive, head);
    // An ambiguous prefix is refused before anything of the report is shown, because it would not
    // say which record the noted head belongs to. A head of 8 digits shared by two records needs
    // more digits, up to the full 64.
    if (report.notedMatches > 1) {
        throw UsageError("--head " + head + " begins the chain hash of " +
                         std::to_string(report.notedMatches) + " records: give more of its digits");
    }
    Outcome outcome;
    // Any finding gives BrokenChainStatus, in both formats. The findings themselves are ordinary
    // output rather than warnings, so they follow --output into its file.
    outcome.status = report.findings.empty() ? 0 : BrokenChainStatus;
    if (options.format == "json") {
        std::string findings;
        for (const std::string& finding : report.findings) {
            findings += (findings.empty() ? "\n    " : ",\n    ") + JsonString(finding);
        }
        // "whole" is true exactly when "findings" is empty. The list is closed as [] in that case,
        // and with its bracket on a new line otherwise.
        outcome.text = "{\n  \"records\": " + std::to_string(report.records) +
                       ",\n  \"head\": " + JsonString(report.head) +
                       ",\n  \"whole\": " + (report.findings.empty() ? "true" : "false") +
                       ",\n  \"findings\": [" + findings + (findings.empty() ? "]" : "\n  ]") +
                       "\n}\n";
        return outcome;
    }
    for (const std::string& finding : report.findings) {
        outcome.text += finding + "\n";
    }
    // The summary comes last, after one line per finding, and is written even when nothing was
    // found: with 12 records and no finding the output is the single line "12 records, the chain
    // is whole; chain head ...".
    outcome.text +=
        std::to_string(report.records) + " records, " +
        (report.findings.empty() ? std::string("the chain is whole")
                                 : std::to_string(report.findings.size()) + " faults found") +
        "; chain head " + report.head + "\n";
    return outcome;
}

// Runs one records command from start to finish: chooses and opens the archive, lets work build an
// Outcome, delivers its text, then prints notes and warnings. Work only returns its text, so a
// command that fails on the way has written nothing to out or to the output file, just one message
// to err.
int RunRecords(const RecordsOptions& options, const std::string& command, bool create,
               const std::function<Outcome(records::Archive&)>& work, std::ostream& out,
               std::ostream& err)
{
    Outcome outcome;
    try {
        // The archive has to stay the first entry, because the location is read back below as
        // inputs.front().
        std::vector<InputFile> inputs = {{"--archive", records::ChosenLocation(options.archive)}};
        if (!options.sheetFile.empty()) {
            inputs.push_back({"SHEET-FILE", options.sheetFile});
        }
        if (!records::IsPostgresLocation(inputs.front().path)) {
            RefuseOutputOverInput(options.file, inputs);
        }
        // The archive belongs to this try block and is destroyed at its end, before anything is
        // delivered. An Outcome therefore has to own its texts and may not refer to the archive.
        const std::unique_ptr<records::Archive> archive =
            records::OpenArchive(inputs.front().path, create);
        outcome = work(*archive);
    } catch (const UsageError& e) {
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    } catch (const sheets::InputError& e) {
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    } catch (const records::CommitUnknown& e) {
        // Not "nothing stored": the record may well be there, and a retry would keep it twice.
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        // Catch clauses are tried in order, so this one has to stay ahead of ArchiveError and
        // std::exception. If one of those took the error, the command would return UsageStatus,
        // which the help describes as nothing stored.
        return WriteFailureStatus;
    } catch (const records::ArchiveError& e) {
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    } catch (const std::exception& e) {
        // The database libraries' own faults (out of memory, a file system error).
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    }
    // Delivery happens outside the try block, after the work is done. For add this means that the
    // record is already in the archive when the output fails, and outcome.stored is then printed
    // to say so.
    const int status = Deliver(outcome.text, options.file, out, err);
    if (status != 0) {
        if (!outcome.stored.empty()) {
            err << "velmora-cli " << command << ": " << outcome.stored << '\n';
        }
        return status;
    }
    // Notes and warnings go to err with the command's name, so the delivered text stays fit to be
    // read by another program. They are skipped when delivery failed, since the function has
    // returned by then.
    for (const std::string& note : outcome.notes) {
        err << "velmora-cli " << command << ": note: " << note << '\n';
    }
    for (const std::string& warning : outcome.warnings) {
        err << "velmora-cli " << command << ": warning: " << warning << '\n';
    }
    // Not necessarily 0: Show and VerifyArchive set BrokenChainStatus on output that was delivered
    // in full.
    return outcome.status;
}

void AddArchiveOption(CLI::App& sub, RecordsOptions& options)
{
    // An archive given as an empty text is refused while the arguments are parsed; CLI11 takes an
    // empty string from a check as acceptance and other text as the error. Leaving the option out
    // is different: options.archive then goes as it is to ChosenLocation, which settles the
    // default.
    sub.add_option("--archive", options.archive,
                   "The archive: an SQLite file's path, a postgresql:// URL or a keyword=value "
                   "connection string (default $VELMORA_ARCHIVE, else the file records.sqlite "
                   "in velmora's data folder)")
        ->type_name("PATH|URL")
        ->check([](const std::string& text) {
            return text.empty() ? std::string("the archive is empty") : std::string();
        });
}

// The names come from the SheetKinds table in its order. The list command uses them both for the
// placeholder in its help and for the values --kind accepts, so the two cannot drift apart.
std::vector<std::string> KindNames()
{
    std::vector<std::string> names;
    for (const sheets::SheetKindFacts& facts : sheets::SheetKinds) {
        names.emplace_back(facts.name);
    }
    return names;
}

// "altimeter, leak or overspeed": the kinds whose records must name what need picks.
std::string KindsNeeding(bool records::RecordNeeds::*need)
{
    std::vector<std::string> names;
    for (const sheets::SheetKindFacts& facts : sheets::SheetKinds) {
        // need is a pointer to a member of RecordNeeds, so one function serves the aircraft and
        // the serial rule. The help is built from the same facts that RecordNeedsOf gives, and a
        // new kind finds its way into the text by itself.
        if (records::RecordNeedsOf(facts.kind).*need) {
            names.emplace_back(facts.name);
        }
    }
    return core::SpokenList(names, "or");
}

// Ends without a full stop on purpose, as the users of this text finish the sentence:
// AddRecordsSub adds either "." or a further case of status 1, and the footer of the records group
// adds ".".
const std::string ArchiveHelp =
    "Archive: --archive PATH names an SQLite file, --archive postgresql://USER@HOST/DATABASE "
    "(postgres://, in any case) or a connection string \"host=HOST dbname=DATABASE "
    "user=USER\" a shop's PostgreSQL database (its password from ~/.pgpass, PGPASSWORD or the "
    "text; messages never show it). Any other text beginning with a scheme (\"file:\", "
    "\"postgresql:/\") is refused: give ./NAME for a file whose name holds ':'. Without "
    "--archive, VELMORA_ARCHIVE names it, else the file velmora/records.sqlite in "
    "$XDG_DATA_HOME (~/.local/share). Only records add makes a new SQLite archive, and says "
    "so; the tables are made on first use; an archive of an earlier velmora is brought up to "
    "date when it is opened (its records stay as they were signed), one of a later velmora is "
    "refused.\n"
    "\n"
    "Exit status: 0 done; 2 bad arguments, or an archive that cannot be read or reached (a "
    "damaged or foreign file, a server out of reach, a refused password, a lost connection), "
    "with one message on standard error and nothing written or stored; 1 the output could not "
    "be written (a record signed is stored all the same, and said so), or the connection was "
    "lost as a record was committed (it may be stored: records list tells)";

// A command of records: its options filled by fill, its work done on the opened archive.
void AddRecordsSub(CLI::App& records, Invocation& invocation, const std::string& name,
                   const std::string& description, bool create,
                   const std::function<std::string(CLI::App&, RecordsOptions&)>& fill,
                   Outcome (*work)(records::Archive&, const RecordsOptions&))
{
    // Everything but invocation is captured by value, so the lambda does not depend on the
    // arguments of this function still existing when it runs. The invocation is held by reference
    // and has to outlive the parsed command.
    AddCommand(records, name, description, [&invocation, name, create, fill, work](CLI::App* sub) {
        // CLI11 keeps references to the option fields and writes to them while parsing, after this
        // lambda has returned. The shared pointer, copied into the callback and from there into
        // invocation.run, keeps the fields alive until the command has run.
        auto options = std::make_shared<RecordsOptions>();
        const std::string help = fill(*sub, *options);
        AddArchiveOption(*sub, *options);
        // The footer can be set only once fill has returned the command's own help. The add
        // command leaves out the sentence on ALTERED records, because it shows the record it has
        // just signed and not one read back for checking.
        sub->footer(
            Wrapped(help + "\n\n" + ArchiveHelp +
                    (name == "add" ? "."
                                   : "; 1 also when a record shown no longer matches its hashes "
                                     "(marked ALTERED).")));
        const std::string command = "records " + name;
        // Parsing a command does no work on an archive. The callback merely notes the command's
        // name and a function to run; the archive is opened when invocation.run is called, through
        // RunRecords.
        sub->callback([options, &invocation, command, create, work] {
            invocation.command = command;
            invocation.run = [options, command, create, work](std::istream&, std::ostream& out,
                                                              std::ostream& err) {
                return RunRecords(
                    *options, command, create,
                    [&](records::Archive& archive) { return work(archive, *options); }, out, err);
            };
        });
    });
}

} // namespace

void AddRecordsCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* group) {
        // Exactly one of the commands below has to be given; "records" by itself is an error of
        // the arguments.
        group->require_subcommand(1);
        // The true is the create argument, and add is the one command that passes it. The others
        // pass false, so a mistyped path to list or show does not leave a new archive behind.
        AddRecordsSub(
            *group, invocation, "add", "Sign a graded sheet file and keep it in the archive", true,
            [](CLI::App& sub, RecordsOptions& options) {
                sub.add_option("SHEET-FILE", options.sheetFile,
                               "The sheet file (velmora-cli sheet --format sheet, or the "
                               "test-sheet window's)")
                    ->required();
                sub.add_option("--technician", options.technician,
                               "Who signs: the sheet's technician (taken into a sheet that names "
                               "none)")
                    ->type_name("NAME")
                    ->required();
                CLI::Option* supersedes =
                    sub.add_option("--supersedes", options.supersedes,
                                   "The record this one corrects; it stays, marked as superseded")
                        ->type_name("ID");
                CLI::Option* reason =
                    sub.add_option("--reason", options.reason, "Why the record is corrected")
                        ->type_name("TEXT");
                // The two options need each other, so either one alone is refused during parsing.
                // Add relies on this: it looks at --supersedes alone and would otherwise drop a
                // lone --reason without a word.
                supersedes->needs(reason);
                reason->needs(supersedes);
                sub.add_option("--overdue-test-set-reason", options.overdueTestSetReason,
                               "Why a test set past its calibration due date at the test was "
                               "used: the record keeps it, and without it such a sheet is not "
                               "signed")
                    ->type_name("TEXT");
                AddFormatOption(sub, options.format, FormatNames());
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "Stores the sheet's canonical bytes, its graded verdict and its key fields "
                    "(aircraft, instrument part and serial, kind, test date, technician, "
                    "certificate, verdict, maximum altitude) and the program that graded it "
                    "(velmora and its version) with the SHA-256 of the bytes and the chain hash "
                    "over the record before, its own hash, its place, its key fields and its "
                    "program. A signed record is never changed: a correction is a new record "
                    "with --supersedes and --reason. Prints the record, its document hash and "
                    "the chain head: note the head elsewhere to check the archive against it "
                    "with records verify --head.\n"
                    "\n"
                    "Refused (status 2): a file that is not a sheet file, a sheet whose verdict "
                    "is INCOMPLETE, one without a test date or dated after today, one naming "
                    "another technician, an " +
                    KindsNeeding(&records::RecordNeeds::aircraft) +
                    " test naming no aircraft, an " + KindsNeeding(&records::RecordNeeds::serial) +
                    " test naming no instrument serial, one naming no certificate, a sheet "
                    "signed already whose record stands, a correction of another aircraft, "
                    "serial or kind, or without a reason.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records add n123ab.velmora-sheet --technician \"J. Smith\"");
            },
            Add);
        AddRecordsSub(
            *group, invocation, "list", "The signed records, oldest first", false,
            [](CLI::App& sub, RecordsOptions& options) {
                // A reference into the shared options, not a copy: the option fields bound below
                // have to be those that List reads later.
                records::Filter& filter = options.filter;
                sub.add_option("--aircraft", filter.aircraft, "Only this aircraft's records")
                    ->type_name("REGISTRATION");
                sub.add_option("--serial", filter.serial,
                               "Only the records of this instrument serial number")
                    ->type_name("SERIAL");
                sub.add_option("--kind", filter.kind, "Only this kind of test")
                    ->type_name([] {
                        // Joins the names with "|" and no leading bar, so two kinds would read as
                        // "altimeter|leak". The lambda is called on the spot, and type_name
                        // receives the finished text.
                        std::string names;
                        for (const std::string& name : KindNames()) {
                            names += (names.empty() ? "" : "|") + name;
                        }
                        return names;
                    }())
                    ->transform(OneOf(KindNames()));
                AddDateOption(sub, "--since", filter.since, "Only tests on or after DATE");
                AddDateOption(sub, "--until", filter.until, "Only tests on or before DATE");
                AddFormatOption(sub, options.format, FormatNames());
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string("One row per record: its number, when it was signed, the "
                                   "key fields, the record it supersedes and the program that "
                                   "graded it (empty for a record signed before archives kept "
                                   "it).\n"
                                   "\n"
                                   "Example:\n"
                                   "  velmora-cli records list --aircraft N123AB --since "
                                   "2024-01-01");
            },
            List);
        AddRecordsSub(
            *group, invocation, "show", "One record as it was signed, with its hashes", false,
            [](CLI::App& sub, RecordsOptions& options) {
                sub.add_option("ID", options.id, "The record's number")->required();
                // Starts from the formats of the sheet command and adds pdf only where MakesPdf()
                // says that it can be made. Show depends on this, as it calls RecordPdf without
                // asking again.
                std::vector<std::string> formats = SheetFormatNames();
                if (MakesPdf()) {
                    formats.push_back("pdf");
                }
                AddFormatOption(sub, options.format, formats);
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "The stored sheet laid out again from the very bytes signed, in any format "
                    "of the sheet command (html: the printable report; pdf: the printed record, "
                    "each page with the record's number, signing time, document hash and chain "
                    "head), with the signature: "
                    "who signed and when, the program that graded it (\"(not recorded)\" for a "
                    "record signed before archives kept it), the document's SHA-256 and the "
                    "chain head at signing. sheet writes the stored sheet file itself, whose "
                    "sha256sum is the document's hash.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records show 12 --format html -o record-12.html");
            },
            Show);
        AddRecordsSub(
            *group, invocation, "due", "When each instrument's next test is due", false,
            [](CLI::App& sub, RecordsOptions& options) {
                // Left empty when not given; Due then takes today's date at the time the command
                // runs.
                AddDateOption(sub, "--on", options.on, "The day to count from (default today)");
                sub.add_option("--within", options.within,
                               "Only tests due within DAYS of that day, the overdue included")
                    ->type_name("DAYS");
                AddFormatOption(sub, options.format, FormatNames());
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                // The number of months follows RecurrenceMonths, but the words around it are
                // fixed. The dates of the example span 24 calendar months, from January 2025 to
                // the last day of January 2027, and the ending "th" suits 24 but not 22, so a
                // change of the constant calls for a change of this text.
                return "For each aircraft, instrument serial and kind, the standing record: the "
                       "latest test that no record supersedes. A FAIL is listed first, as failed "
                       "on its date and not returned to service; a PASS with the day the next "
                       "test is due by, the last day of the " +
                       std::to_string(records::RecurrenceMonths) +
                       "th calendar month after it (a test on 2025-01-10 is due by "
                       "2027-01-31), overdue first, then the soonest due. --within keeps every "
                       "failed and overdue one.\n"
                       "\n"
                       "Example:\n"
                       "  velmora-cli records due --within 60";
            },
            Due);
        AddRecordsSub(
            *group, invocation, "status",
            "The standing status of an aircraft or an instrument, for an inspector", false,
            [](CLI::App& sub, RecordsOptions& options) {
                CLI::Option* aircraft =
                    sub.add_option("--aircraft", options.filter.aircraft, "This aircraft's status")
                        ->type_name("REGISTRATION");
                CLI::Option* serial = sub.add_option("--serial", options.filter.serial,
                                                     "This instrument serial number's status")
                                          ->type_name("SERIAL");
                // At most one of the two may be given: the rows are laid out either for an
                // aircraft or for a serial, as the help below describes.
                aircraft->excludes(serial);
                AddDateOption(sub, "--on", options.on, "The day to count from (default today)");
                // html and pdf are added to a copy of the table formats for this command alone,
                // pdf again only where it can be made.
                std::vector<std::string> formats = FormatNames();
                formats.push_back("html");
                if (MakesPdf()) {
                    formats.push_back("pdf");
                }
                AddFormatOption(sub, options.format, formats);
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "One row for each instrument serial and kind of the aircraft (or each "
                    "aircraft and kind of the serial): the standing record, the latest test "
                    "that no record supersedes, its verdict and test date, the day the next "
                    "test is due by, the test set's calibration due date at the test (said "
                    "when it was past due) and the corrections that led to it. A FAIL stands "
                    "as failed on its date, not returned to service, until a later test passes, "
                    "and is listed first. html is a printable page, pdf the printed one.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records status --aircraft N123AB --format html -o "
                    "n123ab-status.html");
            },
            Status);
        AddRecordsSub(
            *group, invocation, "verify", "Check that no record was changed, moved or removed",
            false,
            [](CLI::App& sub, RecordsOptions& options) {
                sub.add_option("--head", options.head,
                               "A chain head noted elsewhere (printed by records add), whole or "
                               "its first 8 or more hex digits, in any case: it must begin the "
                               "chain hash of one of the records")
                    ->type_name("HASH");
                // Limited to these two because VerifyArchive writes its report itself, without the
                // table renderers, and treats whatever is not "json" as text.
                AddFormatOption(sub, options.format, {"text", "json"});
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "Walks the chain from the first record: each record's sheet against its "
                    "SHA-256, its key fields, program, time and place against its chain hash, and "
                    "its link to the record before; names every record that no longer matches "
                    "and every one missing before the last. Alone it cannot find the newest "
                    "records removed with the chain head's row set back, nor a chain rewritten "
                    "whole: whoever can write the database could do either, so --head checks "
                    "the archive against a head noted elsewhere, which finds both.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records verify --head 9df2f22c");
            },
            VerifyArchive);
        AddRecordsSub(
            *group, invocation, "export", "Every record with its hashes and sheet file", false,
            [](CLI::App& sub, RecordsOptions& options) {
                // Set before the option is added, so that export without --format gives CSV. The
                // choice of formats leaves text out, and with it any other default.
                options.format = "csv";
                AddFormatOption(sub, options.format, {"csv", "json"});
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "The list's columns, then the reason of a correction, the document's "
                    "SHA-256, the previous and the chain hash, and the sheet file's text.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records export --format json -o archive.json");
            },
            [](records::Archive& archive, const RecordsOptions& options) {
                // The records are gathered in memory first, unlike in List, because AlteredAmong
                // and RecordsListing both take them together. Each holds its sheet's text, so the
                // memory used grows with the whole archive. The lambda captures nothing, which is
                // what lets it be passed as the plain function pointer work.
                std::vector<records::StoredRecord> all;
                archive.ForEach(
                    [&](const records::StoredRecord& record) { all.push_back(record); });
                // Worked out before the listing is made, since the listing takes the altered
                // records as an argument; MarkAltered then uses the same set for the outcome.
                const std::set<std::int64_t> altered = records::AlteredAmong(all);
                Outcome outcome =
                    Delivered(RenderListing(TableOf(records::RecordsListing(all, true, altered)),
                                            FormatNamed(options.format)));
                MarkAltered(outcome, altered);
                return outcome;
            });
        group->footer(Wrapped("Run 'velmora-cli records COMMAND --help' for a command's options.\n"
                              "\n" +
                              ArchiveHelp + "."));
    };
    AddCommand(app, "records",
               "The archive of signed sheets: add, list, show, due, status, verify, export", fill);
}

} // namespace cli
