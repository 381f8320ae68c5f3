// records add / list / show / due / verify / export: the archive of signed sheets, on the
// SQLite file of this bench or a shop's PostgreSQL database.
#include "cli/command.h"
#include "cli/records_parts.h"
#include "records/altered.h"
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"
#include "records/signing.h"
#include "sheets/html_report.h"
#include "sheets/set_points.h"
#include "sheets/sheet_file.h"

#include <CLI/CLI.hpp>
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

std::int64_t RecordId(const std::string& text, const std::string& what)
{
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        throw UsageError(what + " \"" + text + "\" is not a record number (1, 2, 3 ...)");
    }
    return id;
}

// A record signed before archives kept the program has none; said so where a person reads it.
std::string ProgramShown(const records::StoredRecord& record)
{
    return record.program.empty() ? std::string("(not recorded)") : record.program;
}

// What the signature adds to a sheet: who, when, which program's tolerances graded it, and
// the hashes that prove it unchanged.
std::vector<std::pair<std::string, std::string>> SigningLines(const records::StoredRecord& record)
{
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Record", std::to_string(record.id)}, {"Signed (UTC)", record.signedAt},
        {"Signed by", record.key.technician},  {"Certificate", record.key.certificate},
        {"Verdict", record.key.verdict},       {"Graded by", ProgramShown(record)},
    };
    if (!record.testSetOverdueReason.empty()) {
        lines.push_back({"Test set overdue", record.testSetOverdueReason});
    }
    if (record.supersedes) {
        lines.push_back({"Supersedes", "record " + std::to_string(*record.supersedes)});
        lines.push_back({"Reason", record.reason});
    }
    lines.push_back({"Document SHA-256", record.contentHash});
    lines.push_back({"Chain head at signing", record.chainHash});
    return lines;
}

Table SigningTable(const records::StoredRecord& record)
{
    Table table{{{"Field", "", true}, {"Value", "", true}}, {}, {}};
    for (const auto& [label, value] : SigningLines(record)) {
        table.rows.push_back({label, value});
    }
    return table;
}

std::string SigningText(const records::StoredRecord& record)
{
    std::string text = "Signed record\n";
    for (const auto& [label, value] : SigningLines(record)) {
        text += label + ":" + std::string(24 - label.size(), ' ') + value + "\n";
    }
    return text;
}

std::string SigningJson(const records::StoredRecord& record)
{
    std::string text = "{";
    bool first = true;
    for (const auto& [label, value] : SigningLines(record)) {
        text += std::string(first ? "\n" : ",\n") + "    " + JsonString(label) + ": " +
                JsonString(value);
        first = false;
    }
    return text + "\n  }";
}

// The record as it was signed: the stored sheet laid out again, with its signature.
Outcome Show(records::Archive& archive, const RecordsOptions& options)
{
    const std::int64_t id = RecordId(options.id, "ID");
    const std::optional<records::StoredRecord> record = archive.Find(id);
    if (!record) {
        throw UsageError("there is no record " + options.id + " in " + archive.Location());
    }
    Outcome outcome;
    // Not part of what was signed, so said beside it, in every format: an inspector must know
    // a record that no longer matches, and one that no longer stands.
    std::vector<std::string> banners;
    const std::vector<std::string> faults = records::RecordFaults(archive, *record);
    if (!faults.empty()) {
        std::string said;
        for (const std::string& fault : faults) {
            said += (said.empty() ? "" : "; ") + fault;
        }
        banners.push_back("ALTERED: record " + options.id + " no longer matches: " + said +
                          " (records verify names every change)");
        outcome.warnings.push_back("record " + options.id + " is ALTERED: " + said);
        outcome.status = BrokenChainStatus;
    }
    if (const std::optional<std::int64_t> later = archive.SupersededBy(id)) {
        banners.push_back("SUPERSEDED BY RECORD " + std::to_string(*later) +
                          ": this record no longer stands");
        outcome.warnings.push_back("record " + options.id + " is superseded by record " +
                                   std::to_string(*later));
    }
    std::string bannerText;
    for (const std::string& banner : banners) {
        bannerText += banner + "\n";
    }
    if (options.format == "sheet") {
        outcome.text = record->sheetFile;
        return outcome;
    }
    sheets::Sheet sheet;
    try {
        sheet = sheets::GradedSheet(sheets::ReadSheetFile(record->sheetFile));
    } catch (const sheets::InputError& e) {
        throw UsageError("record " + options.id + "'s sheet cannot be read: " + e.what());
    }
    sheets::LaidSheet laidSheet = sheets::LayOut(sheet);
    if (sheet.overall != sheets::Overall::Pass) {
        // A record that failed is never printed with lines to approve it for service.
        std::erase_if(laidSheet.signatures, [](const sheets::LaidSignature& signature) {
            return signature.role.starts_with("Approved for return to service");
        });
        laidSheet.alerts.push_back("This record does not support return to service: its verdict "
                                   "is " +
                                   std::string(sheets::OverallWord(sheet.overall)) + ".");
    }
    const std::string laid = RenderSheet(sheet, laidSheet, options.format);
    if (options.format == "html") {
        std::string block = "<section class=\"signed\">\n<h2>Signed record</h2>\n<table>\n";
        for (const auto& [label, value] : SigningLines(*record)) {
            block += "<tr><th>" + sheets::Escaped(label) + "</th><td>" + sheets::Escaped(value) +
                     "</td></tr>\n";
        }
        block += "</table>\n</section>\n";
        outcome.text = laid;
        const std::size_t body = outcome.text.rfind("</body>");
        outcome.text.insert(body == std::string::npos ? outcome.text.size() : body, block);
        std::string top;
        for (const std::string& banner : banners) {
            top += "<div style=\"border: 3pt solid #b00000; color: #b00000; font-weight: bold; "
                   "font-size: 14pt; padding: 6pt; margin-bottom: 8pt\">" +
                   sheets::Escaped(banner) + "</div>\n";
        }
        const std::size_t open = outcome.text.find("<body");
        const std::size_t opened = open == std::string::npos ? open : outcome.text.find('>', open);
        outcome.text.insert(opened == std::string::npos ? 0 : opened + 1, "\n" + top);
        return outcome;
    }
    switch (FormatNamed(options.format)) {
    case Format::Json: {
        std::string marks;
        for (const std::string& banner : banners) {
            marks += (marks.empty() ? "" : ", ") + JsonString(banner);
        }
        outcome.text = "{\n  \"altered\": " + std::string(faults.empty() ? "false" : "true") +
                       ",\n  \"banners\": [" + marks + "],\n  \"signed\": " + SigningJson(*record) +
                       ",\n  \"sheet\": " + laid + "}\n";
        break;
    }
    case Format::Csv:
        outcome.text = bannerText + Render(SigningTable(*record), Format::Csv) + "\n" + laid;
        break;
    case Format::Markdown:
        outcome.text =
            (bannerText.empty() ? ""
                                : "**" + bannerText.substr(0, bannerText.size() - 1) + "**\n\n") +
            "## Signed record\n\n" + Render(SigningTable(*record), Format::Markdown) + "\n" + laid;
        break;
    case Format::Text:
        outcome.text =
            bannerText + (bannerText.empty() ? "" : "\n") + SigningText(*record) + "\n" + laid;
        break;
    }
    return outcome;
}

Outcome Add(records::Archive& archive, const RecordsOptions& options)
{
    std::ifstream in(options.sheetFile, std::ios::binary);
    if (!in) {
        throw UsageError("cannot read \"" + options.sheetFile + "\"");
    }
    std::string text;
    // One more byte than a sheet file may hold tells a file too large from one just large enough.
    text.resize(sheets::LargestSheetFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    records::Signing signing =
        records::SigningOf(text, options.technician, options.overdueTestSetReason);
    if (!options.supersedes.empty()) {
        signing.supersedes = RecordId(options.supersedes, "--supersedes");
        signing.reason = options.reason;
        records::CheckSigning(signing);
    }
    const records::StoredRecord record = archive.Append(signing);
    Outcome outcome;
    outcome.stored = "the record is stored all the same, as record " + std::to_string(record.id) +
                     " with chain head " + record.chainHash +
                     " (records list shows it): do not sign it again";
    if (archive.Made()) {
        // Said, so that a mistyped --archive is seen at once rather than at the next listing.
        outcome.notes.push_back("made a new archive at " + archive.Location());
    }
    if (options.format == "text") {
        outcome.text = SigningText(record);
    } else {
        outcome.text = RenderListing(SigningTable(record), FormatNamed(options.format));
    }
    return outcome;
}

Outcome Due(records::Archive& archive, const RecordsOptions& options)
{
    const std::string on = options.on.empty() ? Today() : options.on;
    std::optional<long> within;
    if (!options.within.empty()) {
        long days = 0;
        const std::string& typed = options.within;
        const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), days);
        if (error != std::errc() || end != typed.data() + typed.size() || days < 0) {
            throw UsageError("--within \"" + typed + "\" is not a number of days (0, 1, 2 ...)");
        }
        within = days;
    }
    const std::vector<records::StoredRecord> all = archive.List({});
    const std::vector<records::DueItem> items = records::DueList(all, on, within);
    const std::set<std::int64_t> alteredAll = records::AlteredAmong(all);
    std::set<std::int64_t> altered;
    for (const records::DueItem& item : items) {
        if (alteredAll.count(item.record.id) != 0) {
            altered.insert(item.record.id);
        }
    }
    Outcome outcome = Delivered(
        RenderListing(TableOf(records::DueListing(items, altered)), FormatNamed(options.format)));
    MarkAltered(outcome, altered);
    return outcome;
}

Outcome VerifyArchive(records::Archive& archive, const RecordsOptions& options)
{
    std::string head = options.head;
    for (char& c : head) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (head.find_first_not_of("0123456789abcdef") != std::string::npos || head.size() > 64) {
        throw UsageError("--head \"" + records::OneLine(options.head) +
                         "\" is not a chain head: a chain head is 64 hex digits (0-9, a-f)");
    }
    if (!head.empty() && head.size() < MinimumHeadDigits) {
        throw UsageError("--head \"" + head + "\" is too short to tell one record from another: " +
                         "give at least " + std::to_string(MinimumHeadDigits) + " of its digits");
    }
    const records::VerifyReport report = records::Verify(archive, head);
    if (report.notedMatches > 1) {
        throw UsageError("--head " + head + " begins the chain hash of " +
                         std::to_string(report.notedMatches) + " records: give more of its digits");
    }
    Outcome outcome;
    outcome.status = report.findings.empty() ? 0 : BrokenChainStatus;
    if (options.format == "json") {
        std::string findings;
        for (const std::string& finding : report.findings) {
            findings += (findings.empty() ? "\n    " : ",\n    ") + JsonString(finding);
        }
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
    outcome.text +=
        std::to_string(report.records) + " records, " +
        (report.findings.empty() ? std::string("the chain is whole")
                                 : std::to_string(report.findings.size()) + " faults found") +
        "; chain head " + report.head + "\n";
    return outcome;
}

int RunRecords(const RecordsOptions& options, const std::string& command, bool create,
               const std::function<Outcome(records::Archive&)>& work, std::ostream& out,
               std::ostream& err)
{
    Outcome outcome;
    try {
        std::vector<InputFile> inputs = {{"--archive", records::ChosenLocation(options.archive)}};
        if (!options.sheetFile.empty()) {
            inputs.push_back({"SHEET-FILE", options.sheetFile});
        }
        if (!records::IsPostgresLocation(inputs.front().path)) {
            RefuseOutputOverInput(options.file, inputs);
        }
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
        return WriteFailureStatus;
    } catch (const records::ArchiveError& e) {
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    } catch (const std::exception& e) {
        // The database libraries' own faults (out of memory, a file system error).
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    }
    const int status = Deliver(outcome.text, options.file, out, err);
    if (status != 0) {
        if (!outcome.stored.empty()) {
            err << "velmora-cli " << command << ": " << outcome.stored << '\n';
        }
        return status;
    }
    for (const std::string& note : outcome.notes) {
        err << "velmora-cli " << command << ": note: " << note << '\n';
    }
    for (const std::string& warning : outcome.warnings) {
        err << "velmora-cli " << command << ": warning: " << warning << '\n';
    }
    return outcome.status;
}

void AddArchiveOption(CLI::App& sub, RecordsOptions& options)
{
    sub.add_option("--archive", options.archive,
                   "The archive: an SQLite file's path, a postgresql:// URL or a keyword=value "
                   "connection string (default $VELMORA_ARCHIVE, else the file records.sqlite "
                   "in velmora's data folder)")
        ->type_name("PATH|URL")
        ->check([](const std::string& text) {
            return text.empty() ? std::string("the archive is empty") : std::string();
        });
}

std::vector<std::string> KindNames()
{
    std::vector<std::string> names;
    for (const sheets::SheetKindFacts& facts : sheets::SheetKinds) {
        names.emplace_back(facts.name);
    }
    return names;
}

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
    AddCommand(records, name, description, [&invocation, name, create, fill, work](CLI::App* sub) {
        auto options = std::make_shared<RecordsOptions>();
        const std::string help = fill(*sub, *options);
        AddArchiveOption(*sub, *options);
        sub->footer(
            Wrapped(help + "\n\n" + ArchiveHelp +
                    (name == "add" ? "."
                                   : "; 1 also when a record shown no longer matches its hashes "
                                     "(marked ALTERED).")));
        const std::string command = "records " + name;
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
        group->require_subcommand(1);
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
                    "another technician, an altimeter-system or leak test naming no aircraft, an "
                    "altimeter or airspeed test naming no instrument serial, one naming no "
                    "certificate, a sheet signed already whose record stands, a correction of "
                    "another aircraft, serial or kind, or without a reason.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli records add n123ab.velmora-sheet --technician \"J. Smith\"");
            },
            Add);
        AddRecordsSub(
            *group, invocation, "list", "The signed records, oldest first", false,
            [](CLI::App& sub, RecordsOptions& options) {
                records::Filter& filter = options.filter;
                sub.add_option("--aircraft", filter.aircraft, "Only this aircraft's records")
                    ->type_name("REGISTRATION");
                sub.add_option("--serial", filter.serial,
                               "Only the records of this instrument serial number")
                    ->type_name("SERIAL");
                sub.add_option("--kind", filter.kind, "Only this kind of test")
                    ->type_name("altimeter|leak|airspeed")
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
            [](records::Archive& archive, const RecordsOptions& options) {
                const std::vector<records::StoredRecord> listed = archive.List(options.filter);
                const std::set<std::int64_t> altered = records::AlteredAmong(listed);
                Outcome outcome = Delivered(
                    RenderListing(TableOf(records::RecordsListing(listed, false, altered)),
                                  FormatNamed(options.format)));
                MarkAltered(outcome, altered);
                return outcome;
            });
        AddRecordsSub(
            *group, invocation, "show", "One record as it was signed, with its hashes", false,
            [](CLI::App& sub, RecordsOptions& options) {
                sub.add_option("ID", options.id, "The record's number")->required();
                AddFormatOption(sub, options.format, SheetFormatNames());
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "The stored sheet laid out again from the very bytes signed, in any format "
                    "of the sheet command (html: the printable report), with the signature: "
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
                AddDateOption(sub, "--on", options.on, "The day to count from (default today)");
                sub.add_option("--within", options.within,
                               "Only tests due within DAYS of that day, the overdue included")
                    ->type_name("DAYS");
                AddFormatOption(sub, options.format, FormatNames());
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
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
                aircraft->excludes(serial);
                AddDateOption(sub, "--on", options.on, "The day to count from (default today)");
                std::vector<std::string> formats = FormatNames();
                formats.push_back("html");
                AddFormatOption(sub, options.format, formats);
                AddOutputFileOption(sub, options.file, "the whole command succeeded");
                return std::string(
                    "One row for each instrument serial and kind of the aircraft (or each "
                    "aircraft and kind of the serial): the standing record, the latest test "
                    "that no record supersedes, its verdict and test date, the day the next "
                    "test is due by, the test set's calibration due date at the test (said "
                    "when it was past due) and the corrections that led to it. A FAIL stands "
                    "as failed on its date, not returned to service, until a later test passes, "
                    "and is listed first. html is a printable page.\n"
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
                std::vector<records::StoredRecord> all;
                archive.ForEach(
                    [&](const records::StoredRecord& record) { all.push_back(record); });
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
