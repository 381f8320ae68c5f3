// The air data columns a temperature adds to convert and the row tables: checked against
// published figures, against the six calculator values they must leave alone, in every format,
// and for each refused input.
#include "cli/app.h"
#include "cli/output.h"
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The vector is taken by value, so the caller's command stays as it was and can be extended again.
// The loop over temperatures depends on this: it adds three different option sets to one command.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The JSON output's units, and its rows as column name to the text shown. JSON carries figures
// as numbers, which a reader turns into doubles, so the texts come from the same rows in CSV.
struct Rows
{
    // The ordered type keeps keys in the order of the document, which Json needs to pair names
    // with CSV fields by position. A column without a unit maps to null, as Mach does.
    nlohmann::ordered_json units;
    // Keys are the bare column names, "SAT" rather than "SAT (°C)", because they come from the
    // JSON units and not from the CSV headings. A lookup therefore reads the same in whatever unit
    // was chosen.
    std::vector<std::map<std::string, std::string>> rows;
};

// The command runs twice, first as JSON for the names and units, then as CSV for the texts, and
// the two are joined by position: the first unit key names the first field of a line. Callers
// leave --format out, since it is added here.
Rows Json(const std::vector<std::string>& args)
{
    const CliRun run = Cli(With(args, {"--format", "json"}));
    EXPECT_EQ(run.status, 0) << run.err;
    Rows parsed;
    // A fatal gtest assertion can't be used in a function that returns a value, so a failed run
    // returns no rows by hand, before the parser would throw on its output. Callers must check the
    // row count before they index.
    if (run.status != 0) {
        return parsed;
    }
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(run.out);
    parsed.units = document.at("units");
    std::vector<std::string> names;
    for (const auto& [name, unit] : parsed.units.items()) {
        names.push_back(name);
    }
    std::istringstream csv(Cli(With(args, {"--format", "csv"})).out);
    std::string line;
    std::getline(csv, line); // the headings, in the order of the units
    while (std::getline(csv, line)) {
        std::map<std::string, std::string> cells;
        std::istringstream fields(line);
        std::string field;
        // Fields are split at plain commas, with no handling of quotes, so a cell must not hold a
        // comma. The shorter side ends the loop, and a column without a field stays out of the
        // map; an empty last field counts as absent too, because getline finds nothing after the
        // final comma.
        for (std::size_t i = 0; i < names.size() && std::getline(fields, field, ','); ++i) {
            cells[names[i]] = field;
        }
        parsed.rows.push_back(cells);
    }
    return parsed;
}

// Sea level, where the calculator's static pressure is exactly 1013.25 hPa and an airspeed of
// M * 661.4748 kt is Mach M (529.18 kt is Mach 0.8, 396.88 kt Mach 0.6, to the box's digits).
TEST(AirData, MatchesThePublishedFigures)
{
    // Expected figures are texts, so a row fixes the number of decimals too. For the first row,
    // TAT is 258.15 K * (1 + 0.2 * 0.8^2) = 291.19 K, or 18.04 C. With recovery 0.8 at Mach 0.6,
    // SAT is 253.15 / (1 + 0.2 * 0.36 * 0.8) = 239.36 K, or -33.79 C; a recovery of 0 makes the
    // divisor 1.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        // Lists just the columns the row is about; others in the output are not compared.
        std::map<std::string, std::string> expected;
    } rows[] = {
        {"Mach 0.8 at an SAT of -15 C: TAS 500.88 kt",
         {"convert", "--airspeed", "529.18", "--sat", "-15"},
         {{"SAT", "-15.00"}, {"TAT", "18.04"}, {"TAS", "500.88"}}},
        {"the same SAT in F",
         {"convert", "--airspeed", "529.18", "--sat", "5", "--temperature-unit", "f"},
         {{"SAT", "5.00"}, {"TAS", "500.88"}}},
        {"the same SAT in K",
         {"convert", "--airspeed", "529.18", "--sat", "258.15", "--temperature-unit", "K"},
         {{"SAT", "258.15"}, {"TAS", "500.88"}}},
        {"Mach 0.6, TAT -20 C, recovery 0.8: SAT -33.79 C",
         {"convert", "--airspeed", "396.88", "--tat", "-20", "--recovery", "0.8"},
         {{"SAT", "-33.79"}, {"TAT", "-20.00"}}},
        {"a recovery of 0 reads the static temperature",
         {"convert", "--airspeed", "396.88", "--tat", "-20", "--recovery", "0"},
         {{"SAT", "-20.00"}, {"TAT", "-20.00"}}},
        {"sea level standard day: TAS = EAS = CAS",
         {"convert", "--airspeed", "100", "--isa-deviation", "0"},
         {{"SAT", "15.00"},
          {"Speed of sound", "661.48"},
          {"TAS", "100.00"},
          {"EAS", "100.00"},
          {"Density ratio", "1.000000"},
          {"Density altitude", "0"}}},
        {"the same in Km/h",
         {"convert", "--airspeed", "100", "--sat", "15", "--airspeed-unit", "kmh"},
         {{"TAS", "100.00"}, {"EAS", "100.00"}}},
        // By hand: density ratio 288.15 / 303.15, 1723.9 ft in the first layer.
        {"ISA +15 C at sea level",
         {"convert", "--airspeed", "100", "--isa-deviation", "15"},
         {{"SAT", "30.00"},
          {"EAS", "100.00"},
          {"Density ratio", "0.950520"},
          {"Density altitude", "1724"}}},
        {"a deviation in F is 5/9 of a kelvin each",
         {"convert", "--isa-deviation", "27", "--temperature-unit", "F"},
         {{"SAT", "86.00"}, {"Density ratio", "0.950520"}}},
        // The standard atmosphere's tropopause: 216.65 K, density 0.363918 kg/m3.
        {"standard day at 11000 m",
         {"convert", "--altitude", "11000", "--altitude-unit", "m", "--isa-deviation", "0"},
         {{"SAT", "-56.50"},
          {"Speed of sound", "573.57"},
          {"Density ratio", "0.297076"},
          {"Density altitude", "11000"}}},
        {"standard day at 20000 m: density 0.0880345 kg/m3",
         {"table", "altitude", "--points", "20000", "--altitude-unit", "m", "--isa-deviation", "0"},
         {{"SAT", "-56.50"}, {"Density ratio", "0.071865"}, {"Density altitude", "20000"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Rows parsed = Json(row.args);
        // Fatal, because Json gives no rows after a failed run and rows[0] below would then be out
        // of range.
        ASSERT_EQ(parsed.rows.size(), 1u);
        for (const auto& [column, text] : row.expected) {
            // Looked up first, since at() would throw on a missing column and the message would
            // not say which one.
            ASSERT_EQ(parsed.rows[0].count(column), 1u) << column;
            EXPECT_EQ(parsed.rows[0].at(column), text) << column;
        }
    }
}

TEST(AirData, ColumnsFollowTheChosenUnits)
{
    const Rows parsed =
        Json({"table", "airspeed", "100", "300", "100", "--altitude", "3000", "--tat", "10",
              "--temperature-unit", "K", "--airspeed-unit", "mph", "--altitude-unit", "m"});
    // A braced list of pairs that begin with a string becomes a JSON object. Ordered objects
    // compare as sequences, so this fixes the order of the columns as well as their units.
    const nlohmann::ordered_json expected = {
        {"Airspeed", "mph"}, {"Altitude", "meters"},     {"Pdin", "inHg"},
        {"Ptot", "inHg"},    {"Mach", nullptr},          {"SAT", "K"},
        {"TAT", "K"},        {"Speed of sound", "mph"},  {"TAS", "mph"},
        {"EAS", "mph"},      {"Density ratio", nullptr}, {"Density altitude", "meters"}};
    EXPECT_EQ(parsed.units, expected);
    ASSERT_EQ(parsed.rows.size(), 3u);
    // The option's 10 is read in the chosen unit, as 10 K. Read as Celsius it would come back as
    // 283.15.
    EXPECT_EQ(parsed.rows[0].at("TAT"), "10.00");
}

// The six values, and their reference columns, with and without each temperature.
TEST(AirData, TemperatureChangesNoneOfTheCalculatorValues)
{
    // The set has Mach moving the airspeed and the altitude, a typed static pressure, a supersonic
    // case and both tables across wide ranges, so an effect confined to one path or one layer of
    // the atmosphere would still show.
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "--altitude", "35000", "--airspeed", "250", "--reference"},
        {"convert", "--mach", "0.8", "--altitude", "30000", "--pressure-unit", "hPa"},
        {"convert", "--mach", "2", "--airspeed", "600", "--mach-mode", "ft"},
        {"convert", "--pstat", "20", "--airspeed", "300"},
        {"table", "altitude", "-1000", "50000", "2500", "--airspeed", "300", "--reference"},
        {"table", "airspeed", "0", "1000", "50", "--altitude", "40000", "--reference"},
    };
    // One entry for each of the three ways to give a temperature, with --recovery and
    // --temperature-unit brought in along the way.
    const std::vector<std::vector<std::string>> temperatures = {
        {"--sat", "-40"},
        {"--tat", "30", "--recovery", "0.9"},
        {"--isa-deviation", "25", "--temperature-unit", "F"},
    };
    const char* const added[] = {"SAT", "TAT",           "Speed of sound",  "TAS",
                                 "EAS", "Density ratio", "Density altitude"};
    for (const auto& command : commands) {
        const Rows plain = Json(command);
        // Without this, two failed runs would both give no rows and compare as equal.
        ASSERT_FALSE(plain.rows.empty());
        for (const auto& temperature : temperatures) {
            SCOPED_TRACE(command[0] + " " + command[1] + " " + temperature[0]);
            Rows hot = Json(With(command, temperature));
            ASSERT_EQ(hot.rows.size(), plain.rows.size());
            for (auto& row : hot.rows) {
                for (const char* name : added) {
                    // erase returns 1 if the column was there and 0 if not, so this line checks
                    // that the column was added and also strips it for the comparison below.
                    EXPECT_EQ(row.erase(name), 1u) << name;
                }
            }
            // With the added columns gone the maps must match in full: a changed digit, a lost
            // column or an unexpected extra one fails here.
            EXPECT_EQ(hot.rows, plain.rows);
        }
    }
}

TEST(AirData, EveryFormatCarriesTheColumns)
{
    const std::vector<std::string> args = {"convert", "--altitude", "10000", "--airspeed",
                                           "250",     "--sat",      "-5"};
    const CliRun text = Cli(args);
    ASSERT_EQ(text.status, 0);
    // Aligned on the screen: the degree sign takes one column.
    std::istringstream lines(text.out);
    std::string line;
    std::vector<std::size_t> widths;
    while (std::getline(lines, line)) {
        // Counts characters rather than bytes by skipping UTF-8 continuation bytes, whose top two
        // bits are 10. The degree sign is C2 B0: C2 counts, B0 is skipped, so it adds one to the
        // width.
        widths.push_back(
            static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            })));
    }
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[0], widths[2]);
    EXPECT_NE(text.out.find("SAT (\u00b0C)"), std::string::npos);
    EXPECT_NE(text.out.find("Density altitude (feet)"), std::string::npos);

    const CliRun csv = Cli(With(args, {"--format", "csv"}));
    // The leading comma and the closing newline are part of the search, so the seven columns must
    // follow the calculator's own, in this order, and end the heading line.
    EXPECT_NE(csv.out.find(",SAT (\u00b0C),TAT (\u00b0C),Speed of sound (kts),TAS (kts),EAS "
                           "(kts),Density ratio,Density altitude (feet)\n"),
              std::string::npos);
    const CliRun markdown = Cli(With(args, {"--format", "markdown"}));
    EXPECT_NE(markdown.out.find("| Density altitude (feet) |"), std::string::npos);
    const Rows json = Json(args);
    ASSERT_EQ(json.rows.size(), 1u);
    EXPECT_EQ(json.rows[0].at("SAT"), "-5.00");
    // Each format's last line ends in the same density altitude.
    const std::string densityAltitude = json.rows[0].at("Density altitude");
    // The newline belongs to the search text: the bare digits could also turn up inside another
    // column.
    EXPECT_NE(text.out.find(densityAltitude + "\n"), std::string::npos);
    EXPECT_NE(csv.out.find("," + densityAltitude + "\n"), std::string::npos);
    EXPECT_NE(markdown.out.find("| " + densityAltitude + " |\n"), std::string::npos);
}

TEST(AirData, BadTemperatureInputGivesOneMessageAndStatus2)
{
    const struct
    {
        std::vector<std::string> args;
        // A part of the message is enough, as ExpectRefused searches for it. The deviation rows
        // can be worked out: 15 - 300 = -285 C at sea level, and at 20000 ft the standard -24.62 C
        // less 250 gives -274.62 C. One impossible row refuses the whole table, for nothing may
        // reach standard output.
        const char* message;
    } rows[] = {
        {{"convert", "--sat", "-273.16"},
         "--sat -273.16 \u00b0C: a temperature must be above absolute zero, -273.15 \u00b0C"},
        {{"convert", "--sat", "-273.15"}, "must be above absolute zero"}, // absolute zero itself
        {{"convert", "--tat", "-1", "--temperature-unit", "K"},
         "--tat -1 K: a temperature must be above absolute zero, 0.00 K"},
        {{"table", "airspeed", "100", "200", "50", "--tat", "-460", "--temperature-unit", "F"},
         "above absolute zero, -459.67 \u00b0F"},
        {{"convert", "--isa-deviation", "-300"},
         "--isa-deviation -300 \u00b0C puts the SAT at -285.00 \u00b0C at 0.0 feet"},
        // Fine at 0 and 10000 ft, below absolute zero from 20000 ft up.
        {{"table", "altitude", "0", "40000", "10000", "--isa-deviation", "-250"},
         "puts the SAT at -274.62 \u00b0C at 20000.0 feet"},
        // Far beyond any air, the relations overflow.
        {{"convert", "--sat", "1e308"}, "--sat 1e308 \u00b0C: too hot to give air data figures"},
        {{"convert", "--tat", "10", "--recovery", "1.01"}, "--recovery: 1.01 is outside 0 to 1"},
        {{"convert", "--tat", "10", "--recovery", "-0.1"}, "--recovery: -0.1 is outside 0 to 1"},
        {{"convert", "--sat", "10", "--tat", "10"}, "--sat and --tat can't be given together"},
        {{"table", "altitude", "0", "100", "100", "--tat", "10", "--isa-deviation", "0"},
         "--tat and --isa-deviation can't be given together"},
        {{"convert", "--recovery", "0.9"}, "--recovery needs a temperature"},
        {{"convert", "--temperature-unit", "K"}, "--temperature-unit needs a temperature"},
        {{"convert", "--sat", "10", "--temperature-unit", "R"},
         "--temperature-unit: \"R\" is not one of C|K|F"},
        {{"convert", "--sat", "warm"}, "--sat: \"warm\" is not a number"},
    };
    for (const auto& row : rows) {
        std::string joined;
        for (const std::string& arg : row.args) {
            joined += arg + ' ';
        }
        // These rows have no name, so the joined command line tells which one failed.
        SCOPED_TRACE(joined);
        ExpectRefused(row.args, row.message);
    }
}

} // namespace
