// The records commands' standing status on an SQLite archive of the test's own: the due list
// and the status page put the failed first, export carries the sheets, and every kind of sheet
// stands under its own name.
#include "records/chain.h"
#include "records_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST_F(RecordsCommand, DueListsTheFailedAndTheOverdueFirstAndExportCarriesTheSheets)
{
    ASSERT_EQ(Records({"add", Sheet("a", "N1", 40), "--technician", "J. Smith"}).status, 0);
    const std::string headings =
        "Aircraft,Serial,Part,Kind,Tested,Record,Due by,Days left,Status\r\n";
    const CliRun due = Records({"due", "--on", "2027-02-01", "--format", "csv"});
    EXPECT_EQ(due.out, headings + "N1,4471,,leak,2025-01-10,1,2027-01-31,-1,OVERDUE\r\n");
    // 61 days away: only the headings.
    EXPECT_EQ(Records({"due", "--on", "2026-12-01", "--within", "60", "--format", "csv"}).out,
              headings);

    // Its next test fails, and an aircraft whose only test failed: both stand as failed, first,
    // within any number of days.
    ASSERT_EQ(Records({"add", Sheet("b", "N1", 150, {}, "2026-12-01"), "--technician", "J. Smith"})
                  .status,
              0);
    ASSERT_EQ(Records({"add", Sheet("c", "N2", 150), "--technician", "J. Smith"}).status, 0);
    EXPECT_EQ(Records({"due", "--on", "2026-12-02", "--within", "0", "--format", "csv"}).out,
              headings + "N2,4471,,leak,2025-01-10,3,,,\"FAILED, not returned to service\"\r\n" +
                  "N1,4471,,leak,2026-12-01,2,,,\"FAILED, not returned to service\"\r\n");

    const nlohmann::json exported =
        nlohmann::json::parse(Records({"export", "--format", "json"}).out);
    const std::string sheet = exported["rows"][0]["Sheet file"];
    EXPECT_EQ(records::Sha256Hex(sheet), exported["rows"][0]["SHA-256"]);
}

TEST_F(RecordsCommand, StatusGivesAnInspectorTheStandingRecordOfEachInstrument)
{
    ASSERT_EQ(Records({"add", Sheet("a", "N1", 40), "--technician", "J. Smith"}).status, 0);
    ASSERT_EQ(Records({"add", Sheet("b", "N1", 150, {}, "2026-12-01"), "--technician", "J. Smith"})
                  .status,
              0);
    ASSERT_EQ(Records({"add", Sheet("c", "N1", 150, {}, "2026-12-01"), "--technician", "J. Smith",
                       "--supersedes", "2", "--reason", "wrong loss"})
                  .status,
              0);

    const CliRun text = Records({"status", "--aircraft", "N1", "--on", "2026-12-02"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Standing status of aircraft N1 on 2026-12-02"), std::string::npos);
    EXPECT_NE(text.out.find("FAILED, not returned to service"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("record 3 corrects record 2 (wrong loss)"), std::string::npos);
    EXPECT_NE(text.out.find("failed on 2026-12-01: not returned to service."), std::string::npos);

    const nlohmann::json json = nlohmann::json::parse(
        Records({"status", "--serial", "4471", "--on", "2026-12-02", "--format", "json"}).out);
    EXPECT_EQ(json["subject"], "instrument serial 4471");
    ASSERT_EQ(json["status"]["rows"].size(), 1u);
    EXPECT_EQ(json["status"]["rows"][0]["Record"], 3);
    EXPECT_EQ(json["status"]["rows"][0]["Verdict"], "FAIL");
    EXPECT_TRUE(json["status"]["rows"][0]["Due by"].is_null());

    const CliRun html = Records({"status", "--aircraft", "N1", "--format", "html"});
    EXPECT_NE(html.out.find("<tr class=\"failed\">"), std::string::npos) << html.out;
    const CliRun markdown = Records({"status", "--aircraft", "N1", "--format", "markdown"});
    EXPECT_NE(markdown.out.find("| leak | N1 | 4471 |"), std::string::npos) << markdown.out;
    EXPECT_NE(Records({"status", "--aircraft", "N9"}).out.find("holds no record of aircraft N9"),
              std::string::npos);

    ExpectRefused({"records", "status", "--archive", m_archive}, "give --aircraft");
    EXPECT_EQ(Records({"status", "--aircraft", "N1", "--serial", "4471"}).status, cli::UsageStatus);
}

// The overspeed warning and vertical speed indicator sheets the sheet command writes are signed,
// listed by their kind and stand on the status page and the due list under their names: the
// aircraft's warning test names no instrument, the indicator tested loose no aircraft.
TEST_F(RecordsCommand, OverspeedAndVerticalSpeedSheetsStandUnderTheirNames)
{
    // At 35000 ft MMO + 0.01 is 264.42 kt CAS: a warning at 264.5 kt comes too late. A descent
    // of 1000 ft/min read as 1190 is 190 out, within its 200.
    std::ofstream(Path("overspeed.csv"))
        << "test,point,reading,second\noverspeed,10000,310\noverspeed,35000,264.5\n";
    std::ofstream(Path("vsi.csv")) << "test,point,reading,second\nvsi,1000,1150\nvsi,-1000,-1190\n";
    const CliRun overspeed = Cli({"sheet",
                                  "overspeed",
                                  "--vmo",
                                  "305",
                                  "--mmo",
                                  "0.77",
                                  "--altitudes",
                                  "10000,35000",
                                  "--readings",
                                  Path("overspeed.csv"),
                                  "--aircraft",
                                  "N1",
                                  "--certificate",
                                  "A&P 3456789",
                                  "--date",
                                  "2025-01-10",
                                  "--format",
                                  "sheet",
                                  "-o",
                                  Path("overspeed.velmora-sheet")});
    ASSERT_EQ(overspeed.status, 3) << overspeed.err;
    const CliRun vsi =
        Cli({"sheet", "vsi", "--rates", "1000,-1000", "--tolerance", "200", "--readings",
             Path("vsi.csv"), "--instrument-serial", "7001", "--certificate", "A&P 3456789",
             "--date", "2025-01-10", "--format", "sheet", "-o", Path("vsi.velmora-sheet")});
    ASSERT_EQ(vsi.status, 0) << vsi.err;
    for (const char* file : {"overspeed.velmora-sheet", "vsi.velmora-sheet"}) {
        const CliRun added = Records({"add", Path(file), "--technician", "J. Smith"});
        EXPECT_EQ(added.status, 0) << file << ": " << added.err;
    }

    EXPECT_EQ(Records({"list", "--kind", "vsi", "--format", "csv"}).out.find(",overspeed,"),
              std::string::npos);
    const nlohmann::json listed =
        nlohmann::json::parse(Records({"list", "--kind", "overspeed", "--format", "json"}).out);
    ASSERT_EQ(listed["rows"].size(), 1u);
    EXPECT_EQ(listed["rows"][0]["Kind"], "overspeed");
    EXPECT_EQ(listed["rows"][0]["Verdict"], "FAIL");

    const std::string headings = "Kind,Aircraft,Serial,Part,Record,Verdict,Tested,Due by,Days "
                                 "left,Status,Test set due,Corrections\r\n";
    EXPECT_EQ(Records({"status", "--aircraft", "N1", "--on", "2025-02-01", "--format", "csv"}).out,
              headings + "overspeed,N1,,,1,FAIL,2025-01-10,,,\"FAILED, not returned to "
                         "service\",,\r\n");
    EXPECT_EQ(Records({"status", "--serial", "7001", "--on", "2025-02-01", "--format", "csv"}).out,
              headings + "vsi,,7001,,2,PASS,2025-01-10,2027-01-31,729,due,,\r\n");
    // The notice names only what the record names.
    EXPECT_NE(Records({"status", "--aircraft", "N1", "--on", "2025-02-01"})
                  .out.find("\nThe overspeed test of N1 (record 1) failed on 2025-01-10: not "
                            "returned to service.\n"),
              std::string::npos);
    const std::string due = Records({"due", "--on", "2025-02-01"}).out;
    EXPECT_NE(due.find("overspeed"), std::string::npos) << due;
    EXPECT_NE(due.find("vsi"), std::string::npos) << due;
}

} // namespace
