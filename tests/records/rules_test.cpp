// The database's own rules on both back ends: a signed record cannot be changed or removed even
// with the database's tool, a text a record cannot keep whole is refused before signing, a
// writer held up by another's lock gives up with a message, and a bench set to another
// encoding stores the very bytes signed.
#include "archive_fixture.h"
#include "records/altered.h"
#include "records/chain.h"
#include "records/listing.h"
#include "records/signing.h"
#include "records/status.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace {

using records_test::ArchiveTest;
using records_test::Backend;
using records_test::BackendName;
using records_test::Current;
using records_test::LeakSigning;

class RulesTest : public ArchiveTest
{
};

TEST_P(RulesTest, TheDatabaseRefusesToChangeOrRemoveASignedRecord)
{
    const auto archive = Open();
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02", 150));
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-03"));
    for (const char* sql : {"UPDATE records SET verdict = 'PASS' WHERE id = 1",
                            "DELETE FROM records WHERE id = 2", "DELETE FROM chain_head"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(Refused(sql));
    }
    EXPECT_EQ(archive->Find(1)->key.verdict, "FAIL");
    EXPECT_EQ(archive->Head().lastId, 2);
    // The head row moves on as records are signed.
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-04"));
    EXPECT_TRUE(records::Verify(*archive).findings.empty());

    // An archive of the schema before the guards gets them when it is opened.
    MakeVersion2();
    EXPECT_FALSE(Refused("UPDATE records SET verdict = 'PASS' WHERE id = 1"));
    Open();
    EXPECT_EQ(Tool("SELECT version FROM velmora_schema"), Current);
    EXPECT_TRUE(Refused("UPDATE records SET verdict = 'FAIL' WHERE id = 1"));
    EXPECT_TRUE(Refused("DELETE FROM records WHERE id = 3"));
}

TEST_P(RulesTest, ATextARecordCannotKeepWholeIsRefusedBeforeSigning)
{
    const auto archive = Open();
    const struct
    {
        const char* name;
        std::string aircraft;
        std::string technician;
        std::string said;
    } rows[] = {
        {"NUL in the aircraft", std::string("N1\0X", 4), "J. Smith", "aircraft holds a control"},
        {"escape in the aircraft", "N1\x1b[2K", "J. Smith", "aircraft holds a control"},
        {"line break", "N1\nN2", "J. Smith", "control character"},
        {"over the limit", std::string(1001, 'N'), "J. Smith", "longer than 1000 bytes"},
        {"escape in the technician", "N1", "J.\x1b[2K Smith", "technician holds a control"},
        {"technician over the limit", "N1", std::string(1001, 'J'), "longer than 1000 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string said;
        try {
            archive->Append(records::SigningOf(sheets::WriteSheetFile(records_test::LeakDocument(
                                                   row.aircraft, "4471", "2024-05-02")),
                                               row.technician));
        } catch (const sheets::InputError& e) { // the sheet reader's, or the signing's
            said = e.what();
        }
        EXPECT_NE(said.find(row.said), std::string::npos) << "[" << said << "]";
        EXPECT_EQ(said.find('\x1b'), std::string::npos);
    }
    // A signing made without SigningOf is held to the same rules by the archive itself.
    records::Signing direct = LeakSigning("N1", "4471", "2024-05-02");
    direct.key.certificate = std::string("A&P\0 1", 6);
    EXPECT_THROW(archive->Append(direct), records::NotSignable);
    direct.key.certificate = "A&P \xff";
    EXPECT_THROW(archive->Append(direct), records::NotSignable);
    direct = LeakSigning("N1", "4471", "2024-05-02");
    archive->Append(direct);
    direct.supersedes = 1;
    direct.reason = "  ";
    EXPECT_THROW(archive->Append(direct), records::NotSignable);
    EXPECT_EQ(archive->Head().lastId, 1);

    // What is kept is kept whole: a name in any script.
    const records::StoredRecord stored =
        archive->Append(LeakSigning("\u00d6E-ABC \u65e5\u672c", "4471", "2024-05-02"));
    EXPECT_EQ(archive->Find(stored.id)->key.aircraft, "\u00d6E-ABC \u65e5\u672c");
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
}

TEST_P(RulesTest, AWriterHeldUpByAnothersLockGivesUpWithAMessage)
{
    Open()->Append(LeakSigning("N1", "4471", "2024-05-02"));
    HoldTheChain(4);
    std::string said;
    try {
        records::OpenArchive(m_location, false, std::chrono::milliseconds(300))
            ->Append(LeakSigning("N1", "4471", "2024-05-03"));
    } catch (const records::ArchiveError& e) {
        said = e.what();
    }
    EXPECT_NE(said.find("another bench held the archive's lock for 300 ms; nothing was stored"),
              std::string::npos)
        << said;
    ::sleep(4);
    const auto archive = Open();
    EXPECT_EQ(archive->Head().lastId, 1);
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
}

// A record changed in the database is found by every view of it, not only by verify; the
// newest removed with the head set back is found by the head noted at signing.
TEST_P(RulesTest, AnAlteredRecordIsFoundWhereverItIsShown)
{
    const auto archive = Open();
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-03", 150));
    const std::string noted =
        archive->Append(LeakSigning("N123AB", "5001", "2024-05-04")).chainHash;
    EXPECT_TRUE(records::AlteredAmong(archive->List({})).empty());
    EXPECT_TRUE(records::RecordFaults(*archive, *archive->Find(3)).empty());

    Tamper("UPDATE records SET verdict = 'PASS' WHERE id = 2");
    EXPECT_EQ(records::AlteredAmong(archive->List({})), (std::set<std::int64_t>{2}));
    EXPECT_EQ(records::RecordFaults(*archive, *archive->Find(2)),
              std::vector<std::string>{
                  "its key fields, program, time or place no longer match its hash"});
    EXPECT_TRUE(records::RecordFaults(*archive, *archive->Find(1)).empty());
    records::Filter aircraft;
    aircraft.aircraft = "N123AB";
    // The list command's listing, read a record at a time.
    std::set<std::int64_t> listedAltered;
    const records::Listing listed = records::ArchiveListing(*archive, aircraft, listedAltered);
    EXPECT_EQ(listedAltered, (std::set<std::int64_t>{2}));
    ASSERT_EQ(listed.rows.size(), 3u);
    EXPECT_EQ(listed.rows[1][7], "ALTERED (reads PASS)");
    EXPECT_EQ(listed.rows[0][7], records::RecordsListing(archive->List({}), false).rows[0][7]);
    const records::StatusPage page = records::StandingStatus(*archive, aircraft, "2025-01-01");
    EXPECT_EQ(page.altered, (std::set<std::int64_t>{2}));
    const records::Listing listing = records::StatusListing(page);
    EXPECT_EQ(listing.rows[0][4], "2");
    EXPECT_EQ(listing.rows[0][5], "ALTERED (reads PASS)");

    Tamper("UPDATE records SET sheet_file = sheet_file || ' ' WHERE id = 1");
    EXPECT_EQ(records::RecordFaults(*archive, *archive->Find(1)),
              std::vector<std::string>{"its sheet no longer matches its hash"});
    std::vector<records::StoredRecord> whole;
    archive->ForEach([&](const records::StoredRecord& record) { whole.push_back(record); });
    EXPECT_EQ(records::AlteredAmong(whole), (std::set<std::int64_t>{1, 2}));

    // The newest removed and the head set back to the one before: a chain consistent in itself,
    // which only the noted head finds.
    Tamper("DELETE FROM records WHERE id = 3; UPDATE chain_head SET last_id = 2, hash = (SELECT "
           "chain_hash FROM records WHERE id = 2)");
    EXPECT_EQ(records::Verify(*archive).findings.size(), 2u); // records 1 and 2 only
    const records::VerifyReport withHead = records::Verify(*archive, noted.substr(0, 8));
    EXPECT_EQ(withHead.findings.back(),
              "no record's chain hash is the head " + noted.substr(0, 8) +
                  ": the chain was rewritten, or the head is another archive's");
}

// What an inspector would reject is not signed: status 2 on the command line, naming the field.
TEST_P(RulesTest, ASheetAnInspectorWouldRejectIsNotSigned)
{
    const auto archive = Open();
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    const auto document = [](sheets::SheetKind kind, const std::string& aircraft,
                             const std::string& serial, const std::string& certificate) {
        sheets::SheetDocument made = records_test::LeakDocument(aircraft, serial, "2024-05-02");
        made.kind = kind;
        made.record.certificate = certificate;
        made.airspeed.pointsKnots = {100};
        made.airspeed.tolerances = {{0, 3}};
        return sheets::WriteSheetFile(made);
    };
    const struct
    {
        const char* name;
        std::string sheet;
        std::string said;
    } rows[] = {
        {"the same sheet again",
         sheets::WriteSheetFile(records_test::LeakDocument("N123AB", "4471", "2024-05-02")),
         "this sheet is signed already, as record 1"},
        {"a test date after today",
         sheets::WriteSheetFile(records_test::LeakDocument("N123AB", "4471", "2099-01-01")),
         "the test date 2099-01-01 is after the day of signing"},
        {"a leak test of no aircraft", document(sheets::SheetKind::Leak, "", "4471", "A&P 1"),
         "the sheet names no aircraft"},
        {"an altimeter of no aircraft", document(sheets::SheetKind::Altimeter, "", "4471", "A&P 1"),
         "the sheet names no aircraft"},
        {"an altimeter of no serial", document(sheets::SheetKind::Altimeter, "N1", "", "A&P 1"),
         "the sheet names no instrument serial"},
        {"an airspeed indicator of no serial",
         document(sheets::SheetKind::Airspeed, "N1", "", "A&P 1"),
         "the sheet names no instrument serial"},
        {"an overspeed warning of no aircraft",
         sheets::WriteSheetFile(records_test::OverspeedDocument("", "4471", "2024-05-02")),
         "the sheet names no aircraft: the record of an overspeed warning test names the "
         "aircraft's registration"},
        {"a vertical speed indicator of no serial",
         sheets::WriteSheetFile(records_test::VsiDocument("N1", "", "2024-05-02")),
         "the sheet names no instrument serial: the record of a vertical speed indicator test "
         "names the instrument tested"},
        {"no certificate", document(sheets::SheetKind::Leak, "N1", "4471", ""),
         "the sheet names no certificate"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string said;
        try {
            archive->Append(records::SigningOf(row.sheet, "J. Smith"));
        } catch (const sheets::InputError& e) {
            said = e.what();
        } catch (const records::ArchiveError& e) {
            said = e.what();
        }
        EXPECT_NE(said.find(row.said), std::string::npos) << "[" << said << "]";
    }
    // A leak test and an overspeed warning test name no instrument serial of their own; an
    // indicator tested on the bench names no aircraft.
    archive->Append(LeakSigning("N123AB", "", "2024-05-03"));
    archive->Append(records::SigningOf(
        sheets::WriteSheetFile(records_test::OverspeedDocument("N123AB", "", "2024-05-03")),
        "J. Smith"));
    archive->Append(records::SigningOf(
        sheets::WriteSheetFile(records_test::VsiDocument("", "7001", "2024-05-03")), "J. Smith"));

    // A correction is of the same aircraft, instrument serial and kind.
    for (const auto& [aircraft, serial, said] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"N9", "4471", "differs in its aircraft \"N9\" (record 1: \"N123AB\")"},
             {"N123AB", "5001", "instrument serial \"5001\" (record 1: \"4471\")"}}) {
        records::Signing correction = LeakSigning(aircraft, serial, "2024-05-02");
        correction.supersedes = 1;
        correction.reason = "typo";
        try {
            archive->Append(correction);
            ADD_FAILURE() << "stored";
        } catch (const records::SigningRefused& e) {
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(archive->Head().lastId, 4);
    // Once superseded, the sheet may be signed again: the record it replaces no longer stands.
    records::Signing correction = LeakSigning("N123AB", "4471", "2024-05-02", 41);
    correction.supersedes = 1;
    correction.reason = "loss misread";
    archive->Append(correction);
    archive->Append(LeakSigning("N123AB", "4471", "2024-05-02"));
    EXPECT_EQ(archive->Head().lastId, 6);
}

// A test set past its calibration due date at the test is signed only with a reason, which the
// record keeps and binds into its chain hash.
TEST_P(RulesTest, ATestSetPastItsCalibrationIsSignedOnlyWithAReason)
{
    const auto archive = Open();
    sheets::SheetDocument late = records_test::LeakDocument("N123AB", "4471", "2025-01-10");
    late.record.testSetDue = "2024-11-30";
    const std::string sheet = sheets::WriteSheetFile(late);
    EXPECT_THROW(records::SigningOf(sheet, "J. Smith"), records::NotSignable);
    EXPECT_THROW(records::SigningOf(
                     sheets::WriteSheetFile(records_test::LeakDocument("N1", "4471", "2025-01-10")),
                     "J. Smith", "no other set"),
                 records::NotSignable);
    const records::StoredRecord stored = archive->Append(
        records::SigningOf(sheet, "J. Smith", "the shop's only set; sent 2025-01-11"));
    EXPECT_EQ(archive->Find(stored.id)->testSetOverdueReason,
              "the shop's only set; sent 2025-01-11");
    EXPECT_EQ(archive->List({}).front().testSetOverdueReason,
              "the shop's only set; sent 2025-01-11");
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
    records::Filter aircraft;
    aircraft.aircraft = "N123AB";
    EXPECT_EQ(records::StatusListing(records::StandingStatus(*archive, aircraft, "2025-02-01"))
                  .rows[0][10],
              "2024-11-30 (past due at the test: the shop's only set; sent 2025-01-11)");
    Tamper("UPDATE records SET test_set_overdue_reason = '' WHERE id = 1");
    EXPECT_EQ(records::Verify(*archive).findings,
              std::vector<std::string>{
                  "record 1: its key fields, program, time or place no longer match its hash"});
}

INSTANTIATE_TEST_SUITE_P(Backends, RulesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

// A bench whose client encoding is LATIN1 stores and reads the same UTF-8 bytes as any other.
TEST(PostgresArchive, AnotherClientEncodingStoresTheBytesSigned)
{
    const std::string url = records_test::PostgresCluster::Shared().NewDatabase("another_encoding");
    const std::string name = "\u00d6E-M\u00dcLLER";
    ::setenv("PGCLIENTENCODING", "LATIN1", 1);
    {
        const auto archive = records::OpenArchive(url, true);
        archive->Append(LeakSigning(name, "4471", "2024-05-02"));
    }
    ::unsetenv("PGCLIENTENCODING");
    const auto archive = records::OpenArchive(url, false);
    EXPECT_EQ(archive->Find(1)->key.aircraft, name);
    EXPECT_TRUE(records::Verify(*archive).findings.empty());
}

// The connection lost as the record is committed: the caller learns that it may be stored, with
// the record and head it would be, not that nothing was.
TEST(PostgresArchive, ACommitWhoseAnswerIsLostSaysTheRecordMayBeStored)
{
    const std::string url = records_test::PostgresCluster::Shared().NewDatabase("lost_commit");
    const auto archive = records::OpenArchive(url, true);
    archive->Append(LeakSigning("N1", "4471", "2024-05-02"));
    // A deferred trigger ends the session at the commit itself.
    ASSERT_EQ(records_test::Shell(
                  "psql -X -q " + records_test::Quoted(url) +
                  " -c 'CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                  "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$' -c "
                  "'CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON records DEFERRABLE INITIALLY "
                  "DEFERRED FOR EACH ROW EXECUTE FUNCTION cut()' >/dev/null"),
              0);
    try {
        archive->Append(LeakSigning("N1", "4471", "2024-05-03"));
        FAIL() << "stored";
    } catch (const records::CommitUnknown& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("it may be stored, as record 2 with chain head " + e.record.chainHash),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("check with records list"), std::string::npos) << said;
    }
}

} // namespace
