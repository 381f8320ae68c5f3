// The standing status on both back ends: the latest test that nothing supersedes decides it, a
// FAIL stands as failed and is listed first, and the inspector's page gives each instrument's
// standing record with its test set's calibration and its corrections.
#include "archive_fixture.h"
#include "records/due.h"
#include "records/listing.h"
#include "records/status.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

namespace {

using records_test::ArchiveTest;
using records_test::Backend;
using records_test::BackendName;
using records_test::LeakSigning;

class StandingTest : public ArchiveTest
{
};

// A leak test of aircraft and serial on date; 40 ft passes, 150 ft fails.
struct LeakTest
{
    const char* aircraft;
    const char* serial;
    const char* date;
    double lossFeet;
    std::optional<std::int64_t> supersedes = std::nullopt;
};

// "N1 4471 leak: record 2 FAILED" and so on, one line per item, in the list's order.
std::string Lines(const std::vector<records::DueItem>& items)
{
    std::string text;
    for (const records::DueItem& item : items) {
        text += item.record.key.aircraft + " " + item.record.key.instrumentSerial + ": record " +
                std::to_string(item.record.id) + " " + records::DueStatus(item) +
                (item.failed ? "" : " " + item.dueDate) + "\n";
    }
    return text;
}

TEST_P(StandingTest, TheLatestTestNotSupersededDecidesAndAFailureIsListedFirst)
{
    const struct
    {
        const char* name;
        std::vector<LeakTest> tests;
        std::optional<long> within;
        std::string due; // on 2026-12-15
    } rows[] = {
        {"a later FAIL takes it out of service",
         {{"N1", "4471", "2025-01-10", 40}, {"N1", "4471", "2026-12-01", 150}},
         {},
         "N1 4471: record 2 FAILED, not returned to service\n"},
        {"an aircraft whose only test failed",
         {{"N2", "5001", "2026-03-01", 150}},
         {},
         "N2 5001: record 1 FAILED, not returned to service\n"},
        {"a later PASS returns it",
         {{"N1", "4471", "2025-01-10", 150}, {"N1", "4471", "2025-01-12", 40}},
         {},
         "N1 4471: record 2 due 2027-01-31\n"},
        {"a FAIL corrected into a PASS",
         {{"N1", "4471", "2025-01-10", 150}, {"N1", "4471", "2025-01-10", 40, 1}},
         {},
         "N1 4471: record 2 due 2027-01-31\n"},
        {"a PASS corrected into a FAIL",
         {{"N1", "4471", "2025-01-10", 40}, {"N1", "4471", "2025-01-10", 150, 1}},
         {},
         "N1 4471: record 2 FAILED, not returned to service\n"},
        {"a later signing of the same date decides",
         {{"N1", "4471", "2025-01-10", 40}, {"N1", "4471", "2025-01-10", 150}},
         {},
         "N1 4471: record 2 FAILED, not returned to service\n"},
        {"a test signed late but made earlier does not decide",
         {{"N1", "4471", "2025-06-01", 40}, {"N1", "4471", "2025-01-10", 150}},
         {},
         "N1 4471: record 1 due 2027-06-30\n"},
        {"failed first, then overdue, then soonest due",
         {{"N1", "1", "2024-01-10", 40},
          {"N2", "2", "2025-02-01", 40},
          {"N3", "3", "2026-11-30", 150},
          {"N4", "4", "2026-01-02", 150},
          {"N5", "5", "2024-12-02", 40}},
         {},
         "N4 4: record 4 FAILED, not returned to service\n"
         "N3 3: record 3 FAILED, not returned to service\n"
         "N1 1: record 1 OVERDUE 2026-01-31\n"
         "N5 5: record 5 due 2026-12-31\n"
         "N2 2: record 2 due 2027-02-28\n"},
        {"within keeps the failed and the overdue",
         {{"N1", "1", "2024-01-10", 40},
          {"N2", "2", "2025-02-01", 40},
          {"N3", "3", "2020-11-30", 150}},
         30,
         "N3 3: record 3 FAILED, not returned to service\n"
         "N1 1: record 1 OVERDUE 2026-01-31\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const auto archive = Open();
        for (const LeakTest& test : row.tests) {
            records::Signing signing =
                LeakSigning(test.aircraft, test.serial, test.date, test.lossFeet);
            signing.supersedes = test.supersedes;
            signing.reason = test.supersedes ? "loss misread" : "";
            archive->Append(signing);
        }
        EXPECT_EQ(Lines(records::DueList(archive->List({}), "2026-12-15", row.within)), row.due);
        // As the due command finds it, from the standing records alone.
        EXPECT_EQ(Lines(records::DueOfArchive(*archive, "2026-12-15", row.within).items), row.due);
    }
}

// The due list of a whole archive marks a standing record changed in the database, or one
// whose record before it was, and a latest test whose date a database tool made no calendar
// date gives way to the test before it, as the list of every record has it.
TEST_P(StandingTest, DueOfArchiveMarksAlteredAndPassesOverNoDates)
{
    const struct
    {
        const char* name;
        std::string sql;
        std::string due; // on 2026-12-15
    } rows[] = {
        {"a chain hash changed",
         "UPDATE records SET chain_hash = '" + std::string(64, 'a') + "' WHERE id = 3",
         "N1 4471: record 2 due 2027-02-28\n"
         "N2 5001: record 3 due 2027-03-31\n"
         "N3 6001: record 4 due 2027-04-30\n"},
        {"and a test date that is no date",
         "UPDATE records SET chain_hash = '" + std::string(64, 'a') +
             "' WHERE id = 3; UPDATE records SET test_date = '2025-02-30' WHERE id = 2",
         "N1 4471: record 1 due 2027-01-31\n"
         "N2 5001: record 3 due 2027-03-31\n"
         "N3 6001: record 4 due 2027-04-30\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        {
            const auto archive = Open();
            archive->Append(LeakSigning("N1", "4471", "2025-01-10"));
            archive->Append(LeakSigning("N1", "4471", "2025-02-10"));
            archive->Append(LeakSigning("N2", "5001", "2025-03-01"));
            archive->Append(LeakSigning("N3", "6001", "2025-04-01"));
        }
        Tamper(row.sql);
        const auto archive = Open();
        const records::ArchiveDue due = records::DueOfArchive(*archive, "2026-12-15", {});
        EXPECT_EQ(Lines(due.items), row.due);
        EXPECT_EQ(due.altered, (std::set<std::int64_t>{3, 4}));
    }
}

TEST_P(StandingTest, TheStatusPageGivesEachInstrumentsStandingRecord)
{
    const auto archive = Open();
    sheets::SheetDocument late = records_test::LeakDocument("N123AB", "4471", "2025-01-10");
    late.record.testSet = "PS-7";
    late.record.testSetDue = "2024-11-30"; // past due at the test
    archive->Append(records::SigningOf(sheets::WriteSheetFile(late), "J. Smith", "no other")); // 1
    archive->Append(LeakSigning("N123AB", "5001", "2026-12-01", 150));                         // 2
    archive->Append(LeakSigning("N77", "4471", "2026-01-01"));                                 // 3
    records::Signing correction = LeakSigning("N123AB", "5001", "2026-12-02", 150);
    correction.supersedes = 2;
    correction.reason = "wrong date";
    archive->Append(correction); // 4
    correction = LeakSigning("N123AB", "5001", "2026-12-01", 150);
    correction.supersedes = 4;
    correction.reason = "the first date was right";
    archive->Append(correction); // 5

    records::Filter aircraft;
    aircraft.aircraft = "N123AB";
    const records::StatusPage page = records::StandingStatus(*archive, aircraft, "2027-02-01");
    ASSERT_EQ(page.entries.size(), 2u);
    const records::Listing listing = records::StatusListing(page);
    EXPECT_EQ(listing.rows[0],
              (std::vector<std::string>{
                  "leak", "N123AB", "5001", "", "5", "FAIL", "2026-12-01", "", "",
                  "FAILED, not returned to service", "",
                  "record 5 corrects record 4 (the first date was right); record 4 corrects "
                  "record 2 (wrong date)"}));
    EXPECT_EQ(listing.rows[1],
              (std::vector<std::string>{"leak", "N123AB", "4471", "", "1", "PASS", "2025-01-10",
                                        "2027-01-31", "-1", "OVERDUE",
                                        "2024-11-30 (past due at the test: no other)", ""}));

    // By serial: the instrument in each aircraft it was tested in.
    records::Filter serial;
    serial.serial = "4471";
    const records::StatusPage bySerial = records::StandingStatus(*archive, serial, "2027-02-01");
    ASSERT_EQ(bySerial.entries.size(), 2u);
    EXPECT_EQ(bySerial.entries[0].item.record.id, 1);
    EXPECT_EQ(bySerial.entries[1].item.record.id, 3);

    records::Filter none;
    none.aircraft = "N9";
    EXPECT_TRUE(records::StandingStatus(*archive, none, "2027-02-01").entries.empty());
}

// Each kind stands under its own name with its verdict and its due date: an aircraft's
// overspeed warning test, which names no instrument, and a vertical speed indicator, in the
// aircraft or tested loose on the bench and found by its serial.
TEST_P(StandingTest, EveryKindStandsUnderItsNameWithItsVerdict)
{
    const auto archive = Open();
    const auto sign = [&](const sheets::SheetDocument& document) {
        archive->Append(records::SigningOf(sheets::WriteSheetFile(document), "J. Smith"));
    };
    sign(records_test::LeakDocument("N123AB", "4471", "2025-01-10"));       // 1
    sign(records_test::OverspeedDocument("N123AB", "", "2025-01-10", 312)); // 2: failed
    sign(records_test::VsiDocument("N123AB", "7001", "2025-01-10"));        // 3
    sign(records_test::VsiDocument("", "7002", "2025-01-11", 1250));        // 4: failed
    sign(records_test::OverspeedDocument("N123AB", "", "2025-01-12"));      // 5: passed
    sign(records_test::VsiDocument("", "7002", "2025-01-12"));              // 6: repaired

    // Kind, aircraft, serial, record, verdict, due by and status of each row.
    const auto rows = [&](const records::Filter& subject) {
        std::vector<std::vector<std::string>> picked;
        for (const std::vector<std::string>& row :
             records::StatusListing(records::StandingStatus(*archive, subject, "2026-12-15"))
                 .rows) {
            picked.push_back({row[0], row[1], row[2], row[4], row[5], row[7], row[9]});
        }
        return picked;
    };
    records::Filter aircraft;
    aircraft.aircraft = "N123AB";
    EXPECT_EQ(rows(aircraft), (std::vector<std::vector<std::string>>{
                                  {"overspeed", "N123AB", "", "5", "PASS", "2027-01-31", "due"},
                                  {"leak", "N123AB", "4471", "1", "PASS", "2027-01-31", "due"},
                                  {"vsi", "N123AB", "7001", "3", "PASS", "2027-01-31", "due"}}));
    sign(records_test::OverspeedDocument("N123AB", "", "2026-12-01", 312)); // 7: failed again
    EXPECT_EQ(rows(aircraft).front(),
              (std::vector<std::string>{"overspeed", "N123AB", "", "7", "FAIL", "",
                                        "FAILED, not returned to service"}));
    records::Filter serial;
    serial.serial = "7002";
    EXPECT_EQ(rows(serial), (std::vector<std::vector<std::string>>{
                                {"vsi", "", "7002", "6", "PASS", "2027-01-31", "due"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StandingTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

} // namespace
