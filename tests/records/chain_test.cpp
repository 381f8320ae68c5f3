// The hashes against published SHA-256 values, due dates against the calendar, and what a
// message may show of a URL.
#include "records/archive.h"
#include "records/chain.h"
#include "records/due.h"

#include <gtest/gtest.h>

namespace {

TEST(Sha256Hex, GivesThePublishedDigests)
{
    // FIPS 180-2 examples
    EXPECT_EQ(records::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(records::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ChainHash, ChangesWithEveryFieldItBinds)
{
    records::StoredRecord base;
    base.id = 7;
    base.signedAt = "2025-01-10T14:03:22Z";
    base.key = {"N123AB", "101-2", "4471", "leak", "2025-01-10", "J. Smith", "A&P 1", "PASS", {}};
    base.contentHash = records::Sha256Hex("sheet");
    base.previousHash = std::string(records::GenesisHash);
    const std::string hash = records::ChainHash(base);
    const struct
    {
        const char* name;
        void (*change)(records::StoredRecord&);
    } rows[] = {
        {"id", [](records::StoredRecord& r) { r.id = 8; }},
        {"previous", [](records::StoredRecord& r) { r.previousHash[0] = '1'; }},
        {"content", [](records::StoredRecord& r) { r.contentHash[0] = 'x'; }},
        {"time", [](records::StoredRecord& r) { r.signedAt[18] = '3'; }},
        {"verdict", [](records::StoredRecord& r) { r.key.verdict = "FAIL"; }},
        {"max altitude", [](records::StoredRecord& r) { r.key.maxAltitudeFeet = 0.0; }},
        {"supersedes", [](records::StoredRecord& r) { r.supersedes = 1; }},
        {"reason", [](records::StoredRecord& r) { r.reason = "x"; }},
        {"program", [](records::StoredRecord& r) { r.program = "velmora 1.10"; }},
        // the same letters in other fields: lengths keep them apart
        {"moved between fields",
         [](records::StoredRecord& r) {
             r.key.aircraft = "N123AB1";
             r.key.instrumentPart = "01-2";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        records::StoredRecord changed = base;
        row.change(changed);
        EXPECT_NE(records::ChainHash(changed), hash);
    }
}

// A record signed before archives kept the program hashes as it was signed, so that an archive
// brought up to date still verifies; one that names its program binds it. The digests are of
// the length-prefixed fields worked out by hand and hashed with another SHA-256 tool.
TEST(ChainHash, BindsTheProgramOnlyWhenTheRecordNamesOne)
{
    records::StoredRecord record;
    record.id = 7;
    record.signedAt = "2025-01-10T14:03:22Z";
    record.key = {"N123AB", "101-2", "4471", "leak", "2025-01-10", "J. Smith", "A&P 1", "PASS", {}};
    record.contentHash = records::Sha256Hex("sheet");
    record.previousHash = std::string(records::GenesisHash);
    // 64:000...0 64:<sheet's hash> 1:7 20:2025-01-10T14:03:22Z 6:N123AB ... 1:- 1:- 0:
    EXPECT_EQ(records::ChainHash(record),
              "4bf8ea34fc8e79c9be443b7c8ae48f2b79b8dfd799ae0aabf8fc49c26987ef94");
    // ... then 12:velmora 1.10
    record.program = "velmora 1.10";
    EXPECT_EQ(records::ChainHash(record),
              "5663f25ee580cc62dddc907b1427096f66c713c1979b806342e645849a2dac5c");
}

TEST(DueDate, IsTheLastDayOfThe24thCalendarMonthAfter)
{
    const struct
    {
        const char* test;
        const char* due;
    } rows[] = {
        {"2025-01-10", "2027-01-31"}, {"2025-01-31", "2027-01-31"},
        {"2024-02-29", "2026-02-28"}, // from a leap day to a common February
        {"2022-02-01", "2024-02-29"}, // into a leap February
        {"2023-12-31", "2025-12-31"}, // the year's last day
        {"2024-11-05", "2026-11-30"}, // a 30-day month
        {"2023-02-29", ""},           // no such day
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.test);
        EXPECT_EQ(records::DueDate(row.test), row.due);
    }
}

records::StoredRecord Tested(std::int64_t id, const std::string& aircraft, const std::string& kind,
                             const std::string& date, const std::string& verdict = "PASS")
{
    records::StoredRecord record;
    record.id = id;
    record.key.aircraft = aircraft;
    record.key.instrumentSerial = "S-" + aircraft;
    record.key.kind = kind;
    record.key.testDate = date;
    record.key.verdict = verdict;
    return record;
}

TEST(DueList, LatestTestOfEachKindFailedFirstThenOverdue)
{
    std::vector<records::StoredRecord> stored = {
        Tested(1, "N1", "altimeter", "2023-01-10"),
        Tested(2, "N1", "altimeter", "2024-03-01"),
        Tested(3, "N1", "altimeter", "2024-06-01", "FAIL"), // out of service since
        Tested(4, "N1", "leak", "2022-05-20"),              // overdue
        Tested(5, "N2", "altimeter", "2024-02-10"),
        Tested(6, "N2", "altimeter", "2024-12-01"), // superseded by 7
        Tested(7, "N2", "altimeter", "2024-11-30"),
    };
    stored[6].supersedes = 6;
    const std::vector<records::DueItem> all = records::DueList(stored, "2026-01-15", {});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].record.id, 3);
    EXPECT_TRUE(all[0].failed);
    EXPECT_EQ(all[0].dueDate, "");
    EXPECT_EQ(all[1].record.id, 4);
    EXPECT_EQ(all[1].dueDate, "2024-05-31");
    EXPECT_EQ(all[1].daysLeft, -594);
    EXPECT_EQ(all[2].record.id, 7);
    EXPECT_EQ(all[2].dueDate, "2026-11-30");
    EXPECT_EQ(all[2].daysLeft, 319);

    // Within 319 days: the failed, the overdue and the one due on the 319th day.
    EXPECT_EQ(records::DueList(stored, "2026-01-15", 319).size(), 3u);
    EXPECT_EQ(records::DueList(stored, "2026-01-15", 318).size(), 2u);
}

TEST(Redacted, HidesEveryPasswordOfAUrlOrAConnectionString)
{
    const struct
    {
        const char* location;
        const char* shown;
    } rows[] = {
        {"postgresql://bench:s3cret@shop.example/records",
         "postgresql://bench:***@shop.example/records"},
        {"postgres://bench:p@ss@host:5433/db", "postgres://bench:***@host:5433/db"},
        {"PostgreSQL://bench:s3cret@host/db", "PostgreSQL://bench:***@host/db"},
        // characters a URL does not carry as they are: hidden whole all the same
        {"postgresql://bench:pa/ss@host/db", "postgresql://bench:***@host/db"},
        {"postgresql://bench:p?a#s@host/db", "postgresql://bench:***@host/db"},
        {"postgresql://bench:p%40ss@host/db", "postgresql://bench:***@host/db"},
        {"postgresql://bench@host/db?sslmode=require&password=s3cret&x=1",
         "postgresql://bench@host/db?sslmode=require&password=***&x=1"},
        {"postgresql:///db?host=/run/pg&PASSWORD=s3cret",
         "postgresql:///db?host=/run/pg&PASSWORD=***"},
        {"postgresql://bench@host:5432/db?application_name=a@b",
         "postgresql://bench@host:5432/db?application_name=a@b"},
        {"host=shop user=bench password=s3cret dbname=records",
         "host=shop user=bench password=*** dbname=records"},
        {"host=shop password = 'it\\'s x' dbname=records",
         "host=shop password = *** dbname=records"},
        {"host=shop password='s3 cret' dbname=records", "host=shop password=*** dbname=records"},
        {"postgresql://bench@host/db", "postgresql://bench@host/db"},
        {"/home/bench/records.sqlite", "/home/bench/records.sqlite"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(records::Redacted(row.location), row.shown);
    }
    EXPECT_EQ(records::WithoutPasswords("bad token \"s3cret\"", rows[0].location),
              "bad token \"***\"");
    // As the client library decodes it, too.
    EXPECT_EQ(records::WithoutPasswords("user p@ss refused", "postgresql://u:p%40ss@h/db"),
              "user *** refused");
    EXPECT_EQ(records::WithoutPasswords("s3 cret", "host=h password='s3 cret'"), "***");
}

// What is PostgreSQL, what is an SQLite file, and what is refused rather than signed into a
// stray local file.
TEST(CheckLocation, TakesPostgresInAnyCaseAndRefusesAnyOtherScheme)
{
    const struct
    {
        const char* location;
        bool postgres;
        const char* refusal; // empty: taken
    } rows[] = {
        {"postgresql://bench@shop/records", true, ""},
        {"POSTGRES://bench@shop/records", true, ""},
        {"PostgreSQL://bench:s3cret@shop/records", true, ""},
        {"host=shop user=bench dbname=records", true, ""},
        {"  dbname = records", true, ""},
        {"/var/lib/velmora/records.sqlite", false, ""},
        {"records.sqlite", false, ""},
        {"./notes:1.sqlite", false, ""},
        {"postgresql:/shop/records", false, "\"postgresql:...\" is neither"},
        {"postgresql:bench:s3cret@shop", false, "\"postgresql:...\" is neither"},
        {"file:records.sqlite", false, "\"file:...\" is neither"},
        {"sqlite:records", false, "\"sqlite:...\" is neither"},
        {"postgresql://bench:pa/ss@shop/records", true, "percent-encoded"},
        {"postgresql://bench:p#ss@shop/records", true, "percent-encoded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(records::IsPostgresLocation(row.location), row.postgres);
        std::string refusal;
        try {
            records::CheckLocation(row.location);
        } catch (const records::ArchiveError& e) {
            refusal = e.what();
        }
        if (std::string(row.refusal).empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(row.refusal), std::string::npos) << refusal;
        }
        EXPECT_EQ(refusal.find("s3cret"), std::string::npos);
        EXPECT_EQ(refusal.find("pa/ss"), std::string::npos);
        EXPECT_EQ(refusal.find("ss@"), std::string::npos);
    }
    EXPECT_EQ(records::ClientLocation("PostgreSQL://Bench@Shop/Records"),
              "postgresql://Bench@Shop/Records");
}

} // namespace
