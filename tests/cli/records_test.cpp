// The records commands run in process on an SQLite archive of the test's own: a signed sheet
// comes back byte for byte with the hashes printed at signing, with what a controller applied in
// every format, and what cannot be signed or read is refused with one line and status 2.
#include "core/version.h"
#include "read_through.h"
#include "records/archive.h"
#include "records/chain.h"
#include "records/signing.h"
#include "records_command.h"
#include "sheets/document.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Label:   value" of a signing block.
std::string Line(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label + ":");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t value = text.find_first_not_of(' ', at + label.size() + 1);
    return text.substr(value, text.find('\n', value) - value);
}

TEST_F(RecordsCommand, ShowGivesTheSignedBytesAndTheHashesPrintedAtSigning)
{
    const std::string file = Sheet("leak.velmora-sheet", "12345", 40);
    const CliRun added = Records({"add", file, "--technician", "J. Smith"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string hash = Line(added.out, "Document SHA-256");
    const std::string head = Line(added.out, "Chain head at signing");
    ASSERT_EQ(head.size(), 64u);
    EXPECT_EQ(Line(added.out, "Graded by"), std::string("velmora ") + core::VersionText);

    // The stored bytes are the sheet with the signer taken in, and hash to what was printed.
    const CliRun stored = Records({"show", "1", "--format", "sheet"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(sheets::ReadSheetFile(stored.out).record.technician, "J. Smith");
    EXPECT_EQ(records::Sha256Hex(stored.out), hash);

    for (const std::string format : {"text", "html", "markdown", "csv"}) {
        SCOPED_TRACE(format);
        const CliRun shown = Records({"show", "1", "--format", format});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.out.find(hash), std::string::npos);
        EXPECT_NE(shown.out.find(head), std::string::npos);
        EXPECT_NE(shown.out.find("PASS"), std::string::npos);
        EXPECT_NE(shown.out.find(std::string("velmora ") + core::VersionText), std::string::npos);
    }
    const nlohmann::json json =
        nlohmann::json::parse(Records({"show", "1", "--format", "json"}).out);
    EXPECT_EQ(json["signed"]["Chain head at signing"], head);
    EXPECT_EQ(json["sheet"]["verdict"], "PASS");

    // A registration of digits stays a text in JSON.
    const nlohmann::json listed = nlohmann::json::parse(Records({"list", "--format", "json"}).out);
    EXPECT_EQ(listed["rows"][0]["Aircraft"], "12345");
    EXPECT_EQ(listed["rows"][0]["ID"], 1);

    const CliRun verified = Records({"verify", "--head", head});
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(Records({"verify", "--head", std::string(64, 'a')}).status, 1);

    // A corrected record still shows as signed, and says it no longer stands.
    ASSERT_EQ(Records({"add", file, "--technician", "J. Smith", "--supersedes", "1", "--reason",
                       "wrong serial"})
                  .status,
              0);
    const CliRun old = Records({"show", "1"});
    EXPECT_EQ(old.status, 0);
    EXPECT_NE(old.out.find(hash), std::string::npos);
    EXPECT_NE(old.err.find("record 1 is superseded by record 2"), std::string::npos) << old.err;
}

TEST_F(RecordsCommand, ShowGivesThePressureAControllerApplied)
{
    // 28.8557 inHg to set at the test altitude, 1000 ft.
    const std::string file =
        Sheet("applied.velmora-sheet", "N1", 40, {{{sheets::Test::Leak, "1000"}, {28.8561, {}}}});
    ASSERT_EQ(Records({"add", file, "--technician", "J. Smith"}).status, 0);
    const CliRun csv = Records({"show", "1", "--format", "csv"});
    EXPECT_NE(csv.out.find("Pressure to set (inHg),Applied (inHg),Applied \u2212 to set (inHg),"),
              std::string::npos)
        << csv.out;
    EXPECT_NE(csv.out.find("\n1000,28.8557,28.8561,0.0004,"), std::string::npos) << csv.out;
    const nlohmann::json json =
        nlohmann::json::parse(Records({"show", "1", "--format", "json"}).out);
    const nlohmann::json& row = json["sheet"]["sections"][0]["rows"][0];
    EXPECT_EQ(row["Applied"], 28.8561);
    EXPECT_EQ(row["Applied \u2212 to set"], 0.0004);
}

// An archive kept by a velmora that did not record the program: it is brought up to date as it
// is opened, its record says the program was not recorded, and a new one names it.
TEST_F(RecordsCommand, ARecordSignedBeforeTheProgramWasKeptSaysSo)
{
    std::ifstream in(Sheet("old.velmora-sheet", "N1", 40), std::ios::binary);
    records::Signing old =
        records::SigningOf(std::string(std::istreambuf_iterator<char>(in), {}), "J. Smith");
    old.program.clear();
    records::OpenArchive(m_archive, true)->Append(old);
    ASSERT_EQ(
        std::system(("sqlite3 '" + m_archive +
                     "' 'DROP INDEX IF EXISTS records_listed; ALTER TABLE records DROP COLUMN "
                     "test_set_overdue_reason; ALTER TABLE records DROP COLUMN program; UPDATE "
                     "velmora_schema SET version = 1'")
                        .c_str()),
        0);
    ASSERT_EQ(
        Records({"add", Sheet("new.velmora-sheet", "N2", 40), "--technician", "J. Smith"}).status,
        0);

    const std::string program = std::string("velmora ") + core::VersionText;
    EXPECT_EQ(Line(Records({"show", "1"}).out, "Graded by"), "(not recorded)");
    EXPECT_EQ(Line(Records({"show", "2"}).out, "Graded by"), program);
    EXPECT_EQ(nlohmann::json::parse(
                  Records({"show", "1", "--format", "json"}).out)["signed"]["Graded by"],
              "(not recorded)");
    // In a table, a value: none, as for any empty cell (null in JSON).
    for (const char* command : {"list", "export"}) {
        SCOPED_TRACE(command);
        const nlohmann::json listed =
            nlohmann::json::parse(Records({command, "--format", "json"}).out);
        EXPECT_TRUE(listed["rows"][0]["Program"].is_null()) << listed["rows"][0]["Program"];
        EXPECT_EQ(listed["rows"][1]["Program"], program);
    }
    EXPECT_EQ(Records({"list", "--format", "csv"}).out.find("(not recorded)"), std::string::npos);
    const CliRun verified = Records({"verify"});
    EXPECT_EQ(verified.status, 0) << verified.out;
}

TEST_F(RecordsCommand, WhatCannotBeSignedOrReadIsRefusedAndNothingStored)
{
    const std::string incomplete = Sheet("blank.velmora-sheet", "N1", std::nullopt);
    const std::string complete = Sheet("leak.velmora-sheet", "N1", 40);
    std::ofstream(Path("notes.txt")) << "not a sheet\n";
    std::ofstream(Path("damaged.sqlite")) << "SQLite format 3" << std::string(200, '\x7f');
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {"incomplete", {"add", incomplete, "--technician", "J. Smith"}, "INCOMPLETE"},
        {"not a sheet file", {"add", Path("notes.txt"), "--technician", "J. Smith"}, "JSON"},
        {"nothing to supersede",
         {"add", complete, "--technician", "J. Smith", "--supersedes", "7", "--reason", "typo"},
         "there is no record 7 to supersede"},
        {"empty reason",
         {"add", complete, "--technician", "J. Smith", "--supersedes", "1", "--reason", ""},
         "give the reason for the correction"},
        {"control codes in the technician",
         {"add", complete, "--technician", "J.\x1b[2K Smith"},
         "the technician holds a control character"},
        {"not a record number", {"show", "0"}, "is not a record number"},
        {"no such record", {"show", "9"}, "there is no record 9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = Records(row.args);
        EXPECT_EQ(run.status, cli::UsageStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(Cli({"records", "verify", "--archive", m_archive}).out,
              "0 records, the chain is whole; chain head " + std::string(records::GenesisHash) +
                  "\n");

    ExpectRefused({"records", "list", "--archive", Path("damaged.sqlite")},
                  "file is not a database");
    // The password is never shown.
    ExpectRefused({"records", "list", "--archive", "postgresql://bench:s3cret-9@127.0.0.1:1/r"},
                  "postgresql://bench:***@127.0.0.1:1/r");
    EXPECT_EQ(Cli({"records", "list", "--archive", "postgresql://bench:s3cret-9@127.0.0.1:1/r"})
                  .err.find("s3cret-9"),
              std::string::npos);

    // VELMORA_ARCHIVE names the archive when --archive does not.
    ::setenv("VELMORA_ARCHIVE", m_archive.c_str(), 1);
    const CliRun added = Cli({"records", "add", complete, "--technician", "J. Smith"});
    ::unsetenv("VELMORA_ARCHIVE");
    EXPECT_EQ(added.status, 0) << added.err;
    // The record stored but the output not written: said, with the head, so that it is not
    // signed again.
    const CliRun unwritten = Records({"add", Sheet("other.velmora-sheet", "N2", 40), "--technician",
                                      "J. Smith", "-o", Path("no-such-folder/out.txt")});
    EXPECT_EQ(unwritten.status, cli::WriteFailureStatus);
    EXPECT_NE(unwritten.err.find("the record is stored all the same, as record 2 with chain head " +
                                 records::OpenArchive(m_archive, false)->Head().hash),
              std::string::npos)
        << unwritten.err;

    // The stored sheet names its signer; another may not sign it.
    std::ofstream(Path("signed.velmora-sheet")) << Records({"show", "1", "--format", "sheet"}).out;
    ExpectRefused({"records", "add", Path("signed.velmora-sheet"), "--technician", "A. Jones",
                   "--archive", m_archive},
                  "the sheet names the technician \"J. Smith\"");
}

// Only a file's path is an SQLite archive; what looks like a database's address and is not one
// is refused, never signed into a stray local file, and no password is ever shown.
TEST_F(RecordsCommand, AnArchiveTextIsAFileAPostgresDatabaseOrRefused)
{
    const std::string sheet = Sheet("leak.velmora-sheet", "N1", 40);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(Path(""));
    const struct
    {
        const char* name;
        std::string archive;
        std::string message;
    } rows[] = {
        {"scheme in capitals", "PostgreSQL://bench:s3cret-9@127.0.0.1:1/r",
         "cannot reach the archive PostgreSQL://bench:***@127.0.0.1:1/r"},
        {"one slash", "postgresql:/bench:s3cret-9@127.0.0.1:1/r", "\"postgresql:...\" is neither"},
        {"another scheme", "file:records.sqlite", "\"file:...\" is neither"},
        {"keyword=value", "host=127.0.0.1 port=1 user=bench password=s3cret-9 dbname=r",
         "cannot reach the archive host=127.0.0.1 port=1 user=bench password=*** dbname=r"},
        {"a password holding /", "postgresql://bench:s3cret-9/x@127.0.0.1:1/r", "percent-encoded"},
        {"a password holding @", "postgresql://bench:s3cret-9@x@127.0.0.1:1/r", "percent-encoded"},
        {"a password holding ?", "postgresql://bench:s3cret-9?x@127.0.0.1:1/r", "percent-encoded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* command : {"add", "list"}) {
            SCOPED_TRACE(command);
            std::vector<std::string> args = {"records", command, "--archive", row.archive};
            if (std::string(command) == "add") {
                args.insert(args.begin() + 2, {sheet, "--technician", "J. Smith"});
            }
            ExpectRefused(args, row.message);
            EXPECT_EQ(Cli(args).err.find("s3cret-9"), std::string::npos);
        }
    }
    // Nothing made here: only the sheet.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), {}), 1);
    std::filesystem::current_path(cwd);

    // Only add makes a new SQLite archive, and says so; list refuses a file that is not there
    // or is empty.
    ExpectRefused({"records", "list", "--archive", Path("new.sqlite")}, "no archive at");
    std::ofstream(Path("empty.sqlite")).close();
    ExpectRefused({"records", "list", "--archive", Path("empty.sqlite")}, "it is empty");
    EXPECT_EQ(std::filesystem::file_size(Path("empty.sqlite")), 0u);
    const CliRun made = Cli(
        {"records", "add", sheet, "--technician", "J. Smith", "--archive", Path("sub/new.sqlite")});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("note: made a new archive at " + Path("sub/new.sqlite")),
              std::string::npos)
        << made.err;
    const CliRun again = Cli(
        {"records", "add", sheet, "--technician", "J. Smith", "--archive", Path("sub/new.sqlite")});
    EXPECT_EQ(again.err.find("made a new archive"), std::string::npos) << again.err;
}

// A record changed in the database is marked ALTERED by every command that shows it, which
// then gives status 1.
TEST_F(RecordsCommand, AnAlteredRecordIsMarkedWhereverItIsShown)
{
    ASSERT_EQ(Records({"add", Sheet("a", "N1", 150), "--technician", "J. Smith"}).status, 0);
    const std::string head =
        Line(Records({"add", Sheet("b", "N2", 40), "--technician", "J. Smith"}).out,
             "Chain head at signing");
    ASSERT_EQ(std::system(("sqlite3 '" + m_archive +
                           "' 'DROP TRIGGER records_never_updated; UPDATE records SET verdict = "
                           "\"PASS\" WHERE id = 1'")
                              .c_str()),
              0);
    const struct
    {
        std::vector<std::string> args;
        std::string marked;
    } rows[] = {
        {{"show", "1"}, "ALTERED: record 1 no longer matches"},
        {{"show", "1", "--format", "html"}, "ALTERED: record 1 no longer matches"},
        {{"show", "1", "--format", "json"}, "\"altered\": true"},
        {{"list"}, "ALTERED (reads PASS)"},
        {{"list", "--format", "csv"}, "ALTERED (reads PASS)"},
        {{"due", "--on", "2025-02-01"}, "ALTERED (reads due)"},
        {{"status", "--aircraft", "N1"}, "ALTERED (reads PASS)"},
        {{"status", "--aircraft", "N1", "--format", "html"}, "<div class=\"altered\">"},
        {{"export", "--format", "json"}, "ALTERED (reads PASS)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args.back());
        const CliRun run = Records(row.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(row.marked), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("ALTERED"), std::string::npos) << run.err;
    }
    // A failed record has no lines to approve it for service, and says why.
    const CliRun failed = Records({"show", "1", "--format", "html"});
    EXPECT_EQ(failed.out.find("Approved for return to service"), std::string::npos);
    EXPECT_NE(failed.out.find("does not support return to service: its verdict is FAIL"),
              std::string::npos);
    EXPECT_NE(Records({"show", "2", "--format", "html"}).out.find("Approved for return to service"),
              std::string::npos);
    const CliRun whole = Records({"show", "2"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out.find("ALTERED"), std::string::npos);

    // A noted head in capitals or its first 8 digits; a text that is no head is refused.
    std::string upper = head;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string& noted : {upper, head.substr(0, 8), upper.substr(0, 12)}) {
        SCOPED_TRACE(noted);
        const CliRun verified = Records({"verify", "--head", noted});
        EXPECT_EQ(verified.status, 1); // record 1 is altered
        EXPECT_EQ(verified.out.find("chain was rewritten"), std::string::npos) << verified.out;
    }
    EXPECT_NE(Records({"verify", "--head", "00000000"}).out.find("chain was rewritten"),
              std::string::npos);
    ExpectRefused({"records", "verify", "--head", "not-a-hash", "--archive", m_archive},
                  "is not a chain head");
    ExpectRefused({"records", "verify", "--head", head.substr(0, 7), "--archive", m_archive},
                  "give at least 8");
}

// A new archive is its owner's alone; a copy that cannot be written is read and verified all the
// same; a listing for a spreadsheet ends its lines as RFC 4180 has them and holds no formula.
TEST_F(RecordsCommand, ArchiveFilesArePrivateAndAReadOnlyCopyIsRead)
{
    const std::string archive = Path("made/for/it/records.sqlite");
    ASSERT_EQ(Cli({"records", "add", Sheet("a", "=HYPERLINK(\"x\")", 40), "--technician",
                   "J. Smith", "--archive", archive})
                  .status,
              0);
    const auto mode = [](const std::string& path) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    {
        // A reader and a writer at once: the log files are there, as private as the archive.
        const auto open = records::OpenArchive(archive, false);
        ASSERT_EQ(Cli({"records", "add", Sheet("b", "N2", 40), "--technician", "J. Smith",
                       "--archive", archive})
                      .status,
                  0);
        EXPECT_EQ(mode(archive), 0600u);
        EXPECT_EQ(mode(archive + "-wal"), 0600u);
        EXPECT_EQ(mode(archive + "-shm"), 0600u);
    }
    EXPECT_EQ(mode(Path("made")), 0700u);
    EXPECT_EQ(mode(Path("made/for/it")), 0700u);

    const std::string csv = Cli({"records", "list", "--format", "csv", "--archive", archive}).out;
    EXPECT_NE(csv.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << csv;
    EXPECT_EQ(csv.find("\n"), csv.find("\r\n") + 1);

    // An inspector's copy they cannot write, in a folder they cannot write either.
    if (::geteuid() == 0) {
        const std::string copy = Path("copy/records.sqlite");
        std::filesystem::create_directories(Path("copy"));
        std::filesystem::copy_file(archive, copy);
        ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(Path("").c_str(), 0755), 0);
        // The program where the inspector can run it: the build tree may stand in a home folder
        // nobody else may enter, as root's does on a fresh machine.
        const std::string program = Path("bin/velmora-cli");
        std::filesystem::create_directories(Path("bin"));
        std::filesystem::copy_file(VELMORA_CLI, program);
        ASSERT_EQ(::chmod(Path("bin").c_str(), 0755), 0);
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        const std::string asInspector = "runuser -u nobody -- '" + program + "' records ";
        for (const char* command : {"list", "verify", "export", "due"}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(std::system(
                          (asInspector + command + " --archive '" + copy + "' >/dev/null").c_str()),
                      0);
        }
        // Refused by the archive, not by a program that could not start.
        const std::string said = Path("add.err");
        EXPECT_NE(
            std::system((asInspector + "add '" + Path("b") +
                         "' --technician 'J. Smith' --archive '" + copy + "' 2>'" + said + "'")
                            .c_str()),
            0);
        std::ifstream saidFile(said);
        const std::string message{std::istreambuf_iterator<char>(saidFile), {}};
        EXPECT_EQ(message.rfind("velmora-cli records add: " + copy + ":", 0), 0u) << message;
    }
}

// The PDF's pages as pdftotext lays them out, one text per page; empty without pdftotext.
std::vector<std::string> PdfPages(const std::string& pdf)
{
    std::vector<std::string> pages;
    FILE* reader = ::popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
    if (reader == nullptr) {
        return pages;
    }
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, reader)) > 0;) {
        text.append(buffer, got);
    }
    if (::pclose(reader) != 0) {
        return {};
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\f', at), text.size());
        pages.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) {
        pages.pop_back();
    }
    return pages;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A record on paper: every page with its number, signing time, document hash and chain head and
// "page X of Y"; a superseded one says so; one that did not pass says it does not support
// return to service where the lines to approve it would be; a correction lists what it changed;
// the verdict and the signature blocks share a page.
TEST_F(RecordsCommand, APrintedRecordCarriesItsNumberHashesAndStandingOnEveryPage)
{
    // An altimeter sheet to 50000 ft read through, every reading 10 ft high but one far out, the
    // encoder read at many altitudes: its rows run over several pages.
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 50000;
    sheets_test::ReadThrough(document, 10);
    for (int feet = 500; feet <= 49500; feet += 1000) {
        document.readings[{sheets::Test::Encoder, sheets::PointText(feet)}] = {feet + 10.0,
                                                                               feet + 10.0};
    }
    document.readings[{sheets::Test::Scale, "0"}].first = 500;
    document.record.aircraft = "N1";
    document.record.instrumentSerial = "4471";
    document.record.certificate = "A&P 3456789";
    document.record.date = "2025-01-10";
    std::ofstream(Path("blank"), std::ios::binary) << sheets::WriteSheetFile(document);
    const CliRun added = Records({"add", Path("blank"), "--technician", "J. Smith"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string hash = Line(added.out, "Document SHA-256");
    const std::string head = Line(added.out, "Chain head at signing");
    document.record.instrumentPart = "101-2";
    std::ofstream(Path("part"), std::ios::binary) << sheets::WriteSheetFile(document);
    ASSERT_EQ(Records({"add", Path("part"), "--technician", "J. Smith", "--supersedes", "1",
                       "--reason", "part number left out"})
                  .status,
              0);
    ASSERT_EQ(Records({"add", Sheet("leak", "N2", 40), "--technician", "J. Smith"}).status, 0);

    const CliRun shown = Records({"show", "1", "--format", "pdf", "-o", Path("1.pdf")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "velmora-cli records show: warning: record 1 is superseded by record 2\n");
    const std::vector<std::string> pages = PdfPages(Path("1.pdf"));
    if (pages.empty()) {
        GTEST_SKIP() << "pdftotext is missing: scripts/install-deps installs poppler-utils";
    }
    ASSERT_GT(pages.size(), 2u);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(Has(pages[page], "Record 1, signed ")) << pages[page];
        EXPECT_TRUE(Has(pages[page], "Document SHA-256 " + hash));
        EXPECT_TRUE(Has(pages[page], "Chain head at signing " + head));
        EXPECT_TRUE(Has(pages[page], "page " + std::to_string(page + 1) + " of " +
                                         std::to_string(pages.size())));
    }
    EXPECT_TRUE(Has(pages.front(), "SUPERSEDED BY RECORD 2"));
    EXPECT_FALSE(Has(pages.back(), "Approved for return to service"));
    // The verdict, the signature block and the statement in its place, on the last page.
    const std::string& last = pages.back();
    EXPECT_TRUE(Has(last, "Overall verdict: FAIL"));
    EXPECT_LT(last.find("Overall verdict: FAIL"), last.find("Tested by"));
    EXPECT_LT(last.find("Tested by"),
              last.find("This record does not support return to service: its verdict is FAIL."));

    ASSERT_EQ(Records({"show", "2", "--format", "pdf", "-o", Path("2.pdf")}).status, 0);
    std::string correction;
    for (const std::string& page : PdfPages(Path("2.pdf"))) {
        correction += page;
    }
    EXPECT_TRUE(Has(correction, "Changes against record 1")) << correction;
    EXPECT_TRUE(Has(correction, "Instrument part number")) << correction;
    EXPECT_FALSE(Has(correction, "SUPERSEDED"));

    ASSERT_EQ(Records({"show", "3", "--format", "pdf", "-o", Path("3.pdf")}).status, 0);
    const std::vector<std::string> passed = PdfPages(Path("3.pdf"));
    ASSERT_FALSE(passed.empty());
    EXPECT_TRUE(Has(passed.back(), "Approved for return to service by"));
    EXPECT_FALSE(Has(passed.back(), "does not support return to service"));

    ASSERT_EQ(Records({"status", "--aircraft", "N1", "--on", "2025-02-01", "--format", "pdf", "-o",
                       Path("status.pdf")})
                  .status,
              0);
    const std::vector<std::string> status = PdfPages(Path("status.pdf"));
    ASSERT_FALSE(status.empty());
    EXPECT_TRUE(Has(status.front(), "Standing status of aircraft N1 on 2025-02-01"));
    EXPECT_TRUE(Has(status.front(), "page 1 of"));
}

// A correction shows what it changed against the record it replaces, in every format.
TEST_F(RecordsCommand, ACorrectionShowsWhatItChanged)
{
    ASSERT_EQ(Records({"add", Sheet("a", "N1", 150), "--technician", "J. Smith"}).status, 0);
    ASSERT_EQ(Records({"add", Sheet("b", "N1", 40), "--technician", "J. Smith", "--supersedes", "1",
                       "--reason", "loss misread"})
                  .status,
              0);
    for (const std::string format : {"text", "markdown", "csv", "html"}) {
        SCOPED_TRACE(format);
        const CliRun shown = Records({"show", "2", "--format", format});
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_TRUE(Has(shown.out, "Changes against record 1")) << shown.out;
        EXPECT_TRUE(Has(shown.out, "given as 150 feet in 1 minute"));
        EXPECT_TRUE(Has(shown.out, "given as 40 feet in 1 minute"));
    }
    const nlohmann::json json =
        nlohmann::json::parse(Records({"show", "2", "--format", "json"}).out);
    EXPECT_EQ(json["changes"]["against"], 1);
    ASSERT_EQ(json["changes"]["rows"].size(), 3u);
    EXPECT_EQ(json["changes"]["rows"][2]["what"], "Overall verdict");
    EXPECT_EQ(json["changes"]["rows"][2]["was"], "FAIL");
    EXPECT_EQ(json["changes"]["rows"][2]["is"], "PASS");
    EXPECT_FALSE(Has(Records({"show", "1"}).out, "Changes against"));
}

} // namespace
