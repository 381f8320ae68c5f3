// The archive on both back ends: what is signed comes back as signed, the chain holds under two
// processes signing at once, an edit made with the database's own tool is named by verify, and
// a damaged, foreign or unreachable archive is one clear error.
#include "archive_fixture.h"
#include "archive_places.h"
#include "core/version.h"
#include "records/altered.h"
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"
#include "records/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using records_test::ArchiveTest;
using records_test::Backend;
using records_test::BackendName;
using records_test::Current;
using records_test::LeakSigning;

// What SigningOf names as the program that graded a sheet.
const std::string ThisProgram = std::string("velmora ") + core::VersionText;

// A signing as version 1 of the tables kept it: without the program.
records::Signing Version1(records::Signing signing)
{
    signing.program.clear();
    return signing;
}

std::vector<std::int64_t> Ids(const std::vector<records::StoredRecord>& stored)
{
    std::vector<std::int64_t> ids;
    for (const records::StoredRecord& record : stored) {
        ids.push_back(record.id);
    }
    return ids;
}

TEST_P(ArchiveTest, KeepsWhatWasSignedAndFindsItByItsFields)
{
    const auto archive = Open();
    const records::Signing first = LeakSigning("N123AB", "4471", "2024-05-02");
    const records::StoredRecord signed1 = archive->Append(first);
    archive->Append(LeakSigning("N123AB", "5001", "2025-01-10", 150)); // a FAIL is kept too
    archive->Append(LeakSigning("N77", "4471", "2025-03-01"));

    const std::optional<records::StoredRecord> found = archive->Find(1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sheetFile, first.sheetFile);
    EXPECT_EQ(found->key, first.key);
    EXPECT_EQ(found->program, ThisProgram);
    EXPECT_EQ(found->contentHash, records::Sha256Hex(first.sheetFile));
    EXPECT_EQ(found->previousHash, records::GenesisHash);
    EXPECT_EQ(found->chainHash, signed1.chainHash);
    EXPECT_EQ(found->signedAt, signed1.signedAt);
    EXPECT_FALSE(archive->Find(4));
    EXPECT_EQ(archive->Find(2)->key.verdict, "FAIL");

    const struct
    {
        const char* name;
        records::Filter filter;
        std::vector<std::int64_t> ids;
    } rows[] = {
        {"everything", {}, {1, 2, 3}},
        {"aircraft", {"N123AB", "", "", "", ""}, {1, 2}},
        {"serial", {"", "4471", "", "", ""}, {1, 3}},
        {"kind", {"", "", "altimeter", "", ""}, {}},
        {"since, inclusive", {"", "", "", "2025-01-10", ""}, {2, 3}},
        {"until, inclusive", {"", "", "", "", "2025-01-10"}, {1, 2}},
        {"all at once", {"N123AB", "4471", "leak", "2024-01-01", "2024-12-31"}, {1}},
        // typed text reaches no SQL
        {"quote in a value", {"N1' OR '1'='1", "", "", "", ""}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Ids(archive->List(row.filter)), row.ids);
    }
    EXPECT_EQ(archive->List({}).back().program, ThisProgram);
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
}

// A reader that gives up part way through a listing or a reading of every sheet (a full disk
// under the command writing them out) leaves the archive as it was: the next listing, reading
// and signing go on over the same connection.
TEST_P(ArchiveTest, AReaderThatGivesUpMidwayLeavesTheArchiveWorking)
{
    const auto archive = Open();
    for (const char* serial : {"1", "2", "3", "4"}) {
        archive->Append(LeakSigning("N123AB", serial, "2025-01-10"));
    }
    struct GaveUp
    {
    };
    const auto giveUpAtSecond = [](const records::StoredRecord& record) {
        if (record.id == 2) {
            throw GaveUp();
        }
    };
    EXPECT_THROW(archive->EachListed({}, giveUpAtSecond), GaveUp);
    EXPECT_EQ(Ids(archive->List({})), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_THROW(archive->ForEach(giveUpAtSecond), GaveUp);
    archive->Append(LeakSigning("N123AB", "5", "2025-01-10"));
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
    EXPECT_EQ(archive->Head().lastId, 5);
}

TEST_P(ArchiveTest, ACorrectionSupersedesOnceAndTheOldRecordStays)
{
    const auto archive = Open();
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    records::Signing correction = LeakSigning("N123AB", "4471", "2024-05-03");
    correction.supersedes = 1;
    correction.reason = "wrong test date";
    const records::StoredRecord stored = archive->Append(correction);
    EXPECT_EQ(stored.supersedes, 1);
    EXPECT_EQ(archive->Find(2)->reason, "wrong test date");
    EXPECT_EQ(archive->Find(1)->key.testDate, "2024-05-02");
    EXPECT_EQ(archive->SupersededBy(1), 2);
    EXPECT_EQ(archive->SupersededBy(2), std::nullopt);

    // Superseded again, or a record that is not there: refused, nothing stored.
    for (std::int64_t id : {1, 9}) {
        correction.supersedes = id;
        EXPECT_THROW(archive->Append(correction), records::SigningRefused);
    }
    EXPECT_EQ(archive->List({}).size(), 2u);
    const std::vector<records::DueItem> due = records::DueList(archive->List({}), "2026-01-01", {});
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].record.id, 2);
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
}

// Two processes sign 200 records each into one archive: every record lands once and the chain
// stays whole.
TEST_P(ArchiveTest, TwoProcessesSigningAtOnceKeepTheChainWhole)
{
    constexpr int each = 200;
    Open(); // the tables
    pid_t children[2];
    for (int n = 0; n < 2; ++n) {
        pid_t& child = children[n];
        child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            int status = 0;
            try {
                const auto archive = records::OpenArchive(m_location, false);
                for (int i = 0; i < each; ++i) {
                    // Each a sheet of its own: an archive holds no sheet twice.
                    archive->Append(
                        LeakSigning("N123AB", std::to_string(n * 1000 + i), "2024-05-02"));
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto archive = Open();
    const records::VerifyReport report = records::Verify(*archive);
    EXPECT_EQ(report.records, 2 * each);
    EXPECT_TRUE(report.findings.empty());
    EXPECT_EQ(archive->Head().lastId, 2 * each);
}

// Each edit made with the database's own tool is named by verify, and a head noted elsewhere
// finds a chain rewritten from the start.
TEST_P(ArchiveTest, VerifyNamesEveryRecordChangedRemovedOrMoved)
{
    const struct
    {
        const char* name;
        const char* sql;
        std::vector<std::string> findings;
    } rows[] = {
        {"verdict changed",
         "UPDATE records SET verdict = 'PASS' WHERE id = 3",
         {"record 3: its key fields, program, time or place no longer match its hash"}},
        {"program changed",
         "UPDATE records SET program = 'velmora 1.9' WHERE id = 3",
         {"record 3: its key fields, program, time or place no longer match its hash"}},
        // as if it had been signed before archives kept the program
        {"program removed",
         "UPDATE records SET program = '' WHERE id = 3",
         {"record 3: its key fields, program, time or place no longer match its hash"}},
        {"sheet changed",
         "UPDATE records SET sheet_file = replace(sheet_file, 'N123AB', 'N9') "
         "WHERE id = 2",
         {"record 2: its sheet no longer matches its hash"}},
        {"record removed", "DELETE FROM records WHERE id = 2", {"record 2 is missing"}},
        {"last record removed", "DELETE FROM records WHERE id = 4", {"record 4 is missing"}},
        {"two swapped",
         "UPDATE records SET id = -id WHERE id IN (2, 3); "
         "UPDATE records SET id = 5 + id WHERE id IN (-2, -3)",
         {"record 2: its key fields, program, time or place no longer match its hash",
          "record 2: it is out of order (it was not signed after record 1)",
          "record 3: its key fields, program, time or place no longer match its hash",
          "record 3: it is out of order (it was not signed after record 2)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const auto archive = Open();
        archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
        archive->Append(LeakSigning("N123AB", "4471", "2024-05-03"));
        archive->Append(LeakSigning("N123AB", "4471", "2024-05-04", 150));
        archive->Append(LeakSigning("N123AB", "4471", "2024-05-05"));
        ASSERT_TRUE(records::Verify(*archive).findings.empty());
        Tamper(row.sql);
        const records::VerifyReport report = records::Verify(*archive);
        for (const std::string& finding : row.findings) {
            EXPECT_NE(std::find(report.findings.begin(), report.findings.end(), finding),
                      report.findings.end())
                << finding;
        }
        EXPECT_FALSE(report.findings.empty());
    }

    // A chain rewritten whole is consistent in itself; only the noted head tells.
    TearDown();
    SetUp();
    std::string noted;
    {
        const auto archive = Open();
        noted = archive->Append(LeakSigning("N123AB", "4471", "2024-05-02")).chainHash;
        EXPECT_TRUE(records::Verify(*archive, noted).findings.empty());
        archive->Append(LeakSigning("N123AB", "4471", "2024-05-03"));
        EXPECT_TRUE(records::Verify(*archive, noted).findings.empty()); // signed since: fine
    }
    TearDown();
    SetUp();
    const auto rewritten = Open();
    rewritten->Append(LeakSigning("N123AB", "4471", "2024-05-02", 20));
    EXPECT_TRUE(records::Verify(*rewritten).findings.empty());
    EXPECT_EQ(records::Verify(*rewritten, noted).findings.size(), 1u);
}

// An archive of version 1 is brought up to date when it is opened: its records stay as they
// were signed and still verify, a new one names its program, and a program given afterwards
// to a record signed without one is found.
TEST_P(ArchiveTest, AVersion1ArchiveIsBroughtUpToDateWithItsRecordsAsSigned)
{
    std::vector<records::Signing> old = {
        Version1(LeakSigning("N123AB", "4471", "2024-05-02")),
        Version1(LeakSigning("N123AB", "5001", "2024-05-03", 150)),
        Version1(LeakSigning("N123AB", "4471", "2024-05-04")),
    };
    old[2].supersedes = 1;
    old[2].reason = "wrong test date";
    std::string head;
    {
        const auto archive = Open();
        for (const records::Signing& signing : old) {
            head = archive->Append(signing).chainHash;
        }
    }
    MakeVersion1();
    ASSERT_EQ(Tool("SELECT version FROM velmora_schema"), "1\n");

    const auto archive = Open();
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);
    for (std::size_t i = 0; i < old.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::optional<records::StoredRecord> found =
            archive->Find(static_cast<std::int64_t>(i + 1));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->sheetFile, old[i].sheetFile);
        EXPECT_EQ(found->key, old[i].key);
        EXPECT_EQ(found->supersedes, old[i].supersedes);
        EXPECT_EQ(found->reason, old[i].reason);
        EXPECT_EQ(found->program, "");
    }
    EXPECT_EQ(Ids(archive->List({})), (std::vector<std::int64_t>{1, 2, 3}));
    const records::VerifyReport migrated = records::Verify(*archive, head);
    EXPECT_EQ(migrated.findings, std::vector<std::string>{});
    EXPECT_EQ(migrated.records, 3);

    const records::StoredRecord added = archive->Append(LeakSigning("N77", "4471", "2025-03-01"));
    EXPECT_EQ(added.previousHash, head);
    EXPECT_EQ(archive->Find(4)->program, ThisProgram);
    EXPECT_EQ(archive->List({}).back().program, ThisProgram);
    const records::VerifyReport extended = records::Verify(*archive, head);
    EXPECT_EQ(extended.findings, std::vector<std::string>{});
    EXPECT_EQ(extended.records, 4);

    // Opened again, it is up to date already.
    EXPECT_EQ(Open()->Find(4)->program, ThisProgram);
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);

    Tamper("UPDATE records SET program = '" + ThisProgram + "' WHERE id = 1");
    EXPECT_EQ(records::Verify(*archive).findings,
              (std::vector<std::string>{
                  "record 1: its key fields, program, time or place no longer match its hash"}));

    // Brought up to date, it has the columns and indexes of an archive made new.
    const std::string schema =
        GetParam() == Backend::Sqlite
            ? "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk FROM sqlite_master "
              "m JOIN pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.name, p.cid; "
              "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY "
              "name"
            : "SELECT table_name, column_name, data_type, is_nullable, column_default FROM "
              "information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, "
              "ordinal_position; SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
              "'public' ORDER BY indexname";
    const std::string migratedSchema = Tool(schema);
    TearDown();
    SetUp();
    Open();
    EXPECT_EQ(migratedSchema, Tool(schema));
}

// An archive of version 3, the last before the listing's index, is brought up to date once in
// one step when it is opened: its records verify as signed, the database still refuses to change
// or remove them, a listing reads them whole, and it has what an archive made new has.
TEST_P(ArchiveTest, AVersion3ArchiveIsBroughtUpToDateOnceAndVerifiesAsSigned)
{
    records::Signing correction = LeakSigning("N123AB", "4471", "2024-05-04");
    correction.supersedes = 1;
    correction.reason = "wrong test date";
    std::vector<records::StoredRecord> signedRecords;
    {
        const auto archive = Open();
        signedRecords.push_back(archive->Append(LeakSigning("N123AB", "4471", "2024-05-02")));
        signedRecords.push_back(archive->Append(LeakSigning("N123AB", "5001", "2024-05-03", 150)));
        signedRecords.push_back(archive->Append(correction));
    }
    const std::string head = signedRecords.back().chainHash;
    MakeVersion3();
    ASSERT_EQ(Tool("SELECT version FROM velmora_schema"), "3\n");

    const auto archive = Open();
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);
    const std::vector<records::StoredRecord> listed = archive->List({});
    ASSERT_EQ(listed.size(), signedRecords.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i + 1);
        records::StoredRecord expected = signedRecords[i];
        expected.sheetFile.clear();
        EXPECT_EQ(listed[i].key, expected.key);
        EXPECT_EQ(listed[i].chainHash, expected.chainHash);
        EXPECT_EQ(listed[i].previousHash, expected.previousHash);
        EXPECT_EQ(listed[i].signedAt, expected.signedAt);
        EXPECT_EQ(listed[i].supersedes, expected.supersedes);
        EXPECT_EQ(archive->Find(listed[i].id)->sheetFile, signedRecords[i].sheetFile);
    }
    EXPECT_TRUE(records::AlteredAmong(listed).empty());
    if (GetParam() == Backend::Sqlite) {
        // The whole listing reads the index, not the rows that hold the sheet files.
        EXPECT_NE(Tool(std::string("EXPLAIN QUERY PLAN SELECT ") + records::tables::RecordColumns +
                       " FROM records ORDER BY id")
                      .find("COVERING INDEX records_listed"),
                  std::string::npos);
    }
    const records::VerifyReport report = records::Verify(*archive, head);
    EXPECT_EQ(report.findings, std::vector<std::string>{});
    EXPECT_EQ(report.records, 3);
    EXPECT_TRUE(Refused("UPDATE records SET verdict = 'PASS' WHERE id = 2"));
    EXPECT_TRUE(Refused("DELETE FROM records WHERE id = 3"));

    // Once: opened again, nothing is done twice, and a record signed since extends the chain.
    const auto again = Open();
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);
    EXPECT_EQ(again->Append(LeakSigning("N77", "4471", "2025-03-01")).previousHash, head);
    EXPECT_EQ(records::Verify(*again, head).findings, std::vector<std::string>{});
    const std::string schema =
        GetParam() == Backend::Sqlite
            ? "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"
            : "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY "
              "indexname";
    const std::string migratedSchema = Tool(schema);
    // A changed record is still marked in a listing read from the index.
    Tamper("UPDATE records SET verdict = 'PASS' WHERE id = 2");
    EXPECT_EQ(records::AlteredAmong(again->List({})), (std::set<std::int64_t>{2}));

    TearDown();
    SetUp();
    Open();
    EXPECT_EQ(migratedSchema, Tool(schema));
}

// Two benches opening an archive of version 1 at the same moment: one brings it up to date, the
// other finds it done, and both sign.
TEST_P(ArchiveTest, TwoProcessesOpeningAVersion1ArchiveAtOnceBothSign)
{
    Open()->Append(Version1(LeakSigning("N123AB", "4471", "2024-05-02")));
    MakeVersion1();
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int n = 0; n < 2; ++n) {
        pid_t& child = children[n];
        child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(start[1]);
            char byte = 0;
            // Both wait here until the parent lets them go at once.
            const bool released = ::read(start[0], &byte, 1) == 0;
            int status = released ? 0 : 1;
            try {
                records::OpenArchive(m_location, false)
                    ->Append(LeakSigning("N123AB", std::to_string(n), "2025-05-02"));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                status = 1;
            }
            ::_exit(status);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);
    const auto archive = Open();
    const records::VerifyReport report = records::Verify(*archive);
    EXPECT_EQ(report.records, 3);
    EXPECT_TRUE(report.findings.empty());
    EXPECT_EQ(archive->Find(1)->program, "");
    EXPECT_EQ(archive->Find(3)->program, ThisProgram);
}

TEST_P(ArchiveTest, ANewerSchemaIsRefusedAndNothingIsStored)
{
    Open()->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    Tamper("UPDATE velmora_schema SET version = 99");
    try {
        Open();
        FAIL() << "opened";
    } catch (const records::ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("newer velmora (records schema 99"), std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

std::string Refusal(const std::function<void()>& open)
{
    try {
        open();
    } catch (const records::ArchiveError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(SqliteArchive, DamagedForeignOrMissingFilesAreOneClearError)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-damaged-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = [&](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // A real archive cut short: SQLite's own check finds it when the pages are read.
    const std::string whole = (dir / "whole.sqlite").string();
    {
        const auto archive = records::OpenArchive(whole, true);
        for (int i = 0; i < 50; ++i) {
            archive->Append(LeakSigning("N123AB", std::to_string(i), "2024-05-02"));
        }
    }
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string cut = file("cut.sqlite", bytes.substr(0, bytes.size() / 2));
    const std::string text = file("text.sqlite", "not a database at all\n");
    const std::string foreign = (dir / "foreign.sqlite").string();
    ASSERT_EQ(records_test::Shell("sqlite3 " + records_test::Quoted(foreign) +
                                  " 'CREATE TABLE songs (title TEXT)'"),
              0);
    const struct
    {
        const char* name;
        std::string path;
        std::string message;
    } rows[] = {
        {"cut short", cut, "malformed"},
        {"not a database", text, "file is not a database"},
        {"another program's", foreign, "is not a records archive"},
        {"not there", (dir / "none.sqlite").string(), "no archive at"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = Refusal([&] {
            const auto archive = records::OpenArchive(row.path, false);
            records::Verify(*archive);
        });
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

// A new archive whose folder cannot be made (a file stands where a folder of its path would be,
// which even root cannot get past) is one line that names the folder and why.
TEST(SqliteArchive, AFolderThatCannotBeMadeIsOneClearError)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-nofolder-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "a-file").string()) << "not a folder\n";
    const std::filesystem::path folder = dir / "a-file" / "records";
    const std::string message =
        Refusal([&] { records::OpenArchive((folder / "records.sqlite").string(), true); });
    EXPECT_NE(message.find("cannot make the folder " + folder.string() + " for the archive: "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::remove_all(dir);
}

// The server's refusals are one line each and never show the password.
TEST(PostgresArchive, UnreachableWrongPasswordOrLostConnectionIsOneClearError)
{
    records_test::PostgresCluster& cluster = records_test::PostgresCluster::Shared();
    const std::string url = cluster.NewDatabase("lost_connection");
    const std::string wrong = "not-the-password-42";
    const struct
    {
        const char* name;
        std::string url;
        std::string message;
    } rows[] = {
        {"wrong password", cluster.Url("lost_connection", wrong), "password authentication failed"},
        {"nothing listening", "postgresql://velmora:" + wrong + "@127.0.0.1:1/records",
         "cannot reach the archive postgresql://velmora:***@127.0.0.1:1/records"},
        {"no such database", cluster.Url("no_such_database"), "does not exist"},
        {"wrong password, as keyword=value", cluster.KeywordValue("lost_connection", wrong),
         "password authentication failed"},
        {"a password a URL cannot carry",
         "postgresql://velmora:" + wrong + "/x@127.0.0.1:1/records", "percent-encoded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = Refusal([&] { records::OpenArchive(row.url, false); });
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        EXPECT_EQ(message.find(wrong), std::string::npos) << message;
        EXPECT_EQ(message.find(records_test::PostgresCluster::Password), std::string::npos)
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }

    // The scheme in capitals and a connection string reach the same database as the URL.
    std::string upper = cluster.NewDatabase("spelt_another_way");
    upper.replace(0, std::string("postgresql").size(), "PostgreSQL");
    records::OpenArchive(upper, false)->Append(LeakSigning("N1", "4471", "2024-05-01"));
    EXPECT_EQ(records::OpenArchive(cluster.KeywordValue("spelt_another_way"), false)->Head().lastId,
              1);

    // The server ends the session between two records: the second is not half-written.
    const auto archive = records::OpenArchive(url, false);
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    ASSERT_EQ(records_test::Shell(
                  "psql -X -q " + records_test::Quoted(url) +
                  " -c 'SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                  "current_database() AND pid <> pg_backend_pid()' >/dev/null"),
              0);
    const std::string message =
        Refusal([&] { archive->Append(LeakSigning("N123AB", "4471", "2024-05-03")); });
    EXPECT_NE(message.find("connection"), std::string::npos) << message;
    const auto again = records::OpenArchive(url, false);
    const records::VerifyReport report = records::Verify(*again);
    EXPECT_EQ(report.records, 1);
    EXPECT_TRUE(report.findings.empty());
}

} // namespace
