// velmora-cli encoder, run in process: codes from the published table in each written form, the
// JSON keys a program reads, the table of bands, and refusals with status 2.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Runs velmora-cli encoder commands and compares the codes, bands and messages they print with
// fixed values. Most checks go through JsonRows, which adds --format json, expects status 0 and
// returns the "rows" array, so decode, encode and table are all read in one shape. The text and
// CSV forms are checked on the raw output of Cli, and refusals through ExpectRefused.
nlohmann::json JsonRows(const std::vector<std::string>& args)
{
    std::vector<std::string> withFormat = args;
    withFormat.insert(withFormat.end(), {"--format", "json"});
    const CliRun run = Cli(withFormat);
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out)["rows"];
}

// 18000 ft is 000 110 101 010 in the ICAO table; its Mode A digits are 3520.
TEST(EncoderCommand, DecodesEveryWrittenForm)
{
    const std::vector<std::vector<std::string>> forms = {
        {"encoder", "decode", "000110101010"},
        {"encoder", "decode", "000 110 101 010"},
        {"encoder", "decode", "000", "110", "101", "010"}, // unquoted, as a shell splits it
        {"encoder", "decode", "3520"},
        {"encoder", "decode", "C2 B4 B1 A2 A1"},
    };
    for (const auto& args : forms) {
        SCOPED_TRACE(args.back());
        const nlohmann::json rows = JsonRows(args);
        ASSERT_EQ(rows.size(), 1u);
        // Compares the whole object, so an added or missing key fails too. The bits stand for D1
        // D2 D4, A1 A2 A4, B1 B2 B4 and C1 C2 C4, so 000 110 101 010 has A1 A2 B1 B4 C2 on. Adding
        // up each letter gives A 3, B 5, C 2 and D 0, hence 3520.
        EXPECT_EQ(rows[0], nlohmann::json({{"altitudeFeet", 18000},
                                           {"bits", "000110101010"},
                                           {"lines", "A1 A2 B1 B4 C2"},
                                           {"modeA", "3520"}}));
    }
    const CliRun text = Cli({"encoder", "decode", "3520"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("000 110 101 010"), std::string::npos) << text.out;
}

TEST(EncoderCommand, EncodesTheBandThatHoldsTheAltitude)
{
    const struct
    {
        const char* altitude;
        // The altitude that names the band, which reaches 50 ft to either side: 18049.9 still
        // belongs to 18000. The lower edge is part of the band, so -950 belongs to -900.
        int band;
        const char* bits;
    } rows[] = {
        {"-1000", -1000, "000000000010"},
        {"-950", -900, "000000000110"}, // the first band ends below -950
        {"18049.9", 18000, "000110101010"},
        {"126700", 126700, "010000000001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.altitude);
        const nlohmann::json json = JsonRows({"encoder", "encode", row.altitude});
        ASSERT_EQ(json.size(), 1u);
        EXPECT_EQ(json[0]["altitudeFeet"], row.band);
        EXPECT_EQ(json[0]["bits"], row.bits);
    }
}

TEST(EncoderCommand, TablesOneRowPerBand)
{
    const nlohmann::json rows = JsonRows({"encoder", "table", "--from", "-1000", "--to", "1000"});
    // Both ends are included: 2000 ft in steps of 100 ft makes 20 steps and 21 rows, and row 10 is
    // 0 ft.
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0]["altitudeFeet"], -1000);
    EXPECT_EQ(rows[10]["bits"], "000000011010"); // 0 ft
    EXPECT_EQ(rows[20]["bits"], "000000110010"); // 1000 ft
    // Without limits the table runs from -1000 to 126700 ft: 127700 / 100 + 1 = 1278 rows.
    EXPECT_EQ(JsonRows({"encoder", "table"}).size(), 1278u);

    const CliRun csv = Cli({"encoder", "table", "--from", "0", "--to", "100", "--format", "csv"});
    EXPECT_EQ(csv.status, 0);
    // Neighbouring bands differ in a single line, here C1, which raises the third Mode A digit
    // from 2 to 3.
    EXPECT_EQ(csv.out, "Altitude (ft),Code,Lines on,Mode A\n"
                       "0,000000011010,B2 B4 C2,0620\n"
                       "100,000000011110,B2 B4 C1 C2,0630\n");
}

TEST(EncoderCommand, RefusesWhatNoBandHolds)
{
    const struct
    {
        std::vector<std::string> args;
        // Most entries are only a part of the message. -1001 is refused although it is 1 ft from
        // -1000, because the lowest band does not reach below the altitude that names it.
        const char* message;
    } rows[] = {
        {{"encoder", "decode", "000000000000"},
         "velmora-cli encoder decode: the code 000 000 000 000 is never sent: C1 C2 C4 are 000"},
        {{"encoder", "decode", "100 110 101 010"}, "D1 is on"},
        {{"encoder", "decode", "000 110 101 111"}, "C1 C2 C4 are 111"},
        {{"encoder", "decode", "12345"}, "\"12345\" is not an altitude code"},
        {{"encoder", "encode", "126750"}, "the altitude 126750 ft is outside -1000 to 126700 ft"},
        {{"encoder", "encode", "-1001"}, "the altitude -1001 ft is outside"},
        {{"encoder", "table", "--from", "500", "--to", "0"}, "--from 500 lies above --to 0"},
        {{"encoder", "table", "--to", "200000"}, "--to 200000 ft is outside"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        ExpectRefused(row.args, row.message);
    }
}

} // namespace
