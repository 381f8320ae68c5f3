// The table-printing commands run in process through the whole command line. Their figures are
// checked against the core driven directly, step by step as the window's user would, and
// against published and worked values; every output format is read back.
#include "cli/app.h"
#include "cli/output.h"
#include "cli_run.h"
#include "core/delta.h"
#include "core/number_text.h"
#include "core/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The window, driven through the core: start-up, label clicks, the Mach-mode button, edits.
struct Window
{
    core::Session session;

    // clicks on the pressure, altitude and airspeed labels
    explicit Window(std::array<int, 3> clicks = {0, 0, 0}, bool machModeFeet = false)
    {
        session.StartUp();
        for (core::UnitCategory category : core::AllCategories) {
            for (int i = 0; i < clicks[category]; ++i) {
                session.ClickUnit(category);
            }
        }
        if (machModeFeet) {
            session.SwitchMachMode();
        }
    }
    Window& Edit(core::ParamIndex index, const std::string& text)
    {
        session.Type(index, text);
        return *this;
    }
    std::string Shown(core::ParamIndex index) const
    {
        const std::string& text = session.Text(index);
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

// What the commands print, read back: headings ("Pstat (inHg)") and rows of cells.
struct Parsed
{
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;

    std::string Cell(std::size_t row, const std::string& heading) const
    {
        for (std::size_t i = 0; i < headings.size(); ++i) {
            if (headings[i] == heading && row < rows.size() && i < rows[row].size()) {
                return rows[row][i];
            }
        }
        ADD_FAILURE() << "no cell " << heading << " in row " << row;
        return {};
    }
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, separator)) {
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// RFC 4180: quoted fields may hold commas, doubled quotes and line ends.
Parsed ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            records.back().push_back(field);
            field.clear();
            records.emplace_back();
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(records.back().empty() && field.empty()) << "the last line has no line end";
    records.pop_back();
    Parsed parsed;
    if (!records.empty()) {
        parsed.headings = records.front();
        parsed.rows.assign(records.begin() + 1, records.end());
    }
    return parsed;
}

Parsed ParseMarkdown(const std::string& text)
{
    Parsed parsed;
    const std::vector<std::string> lines = Split(text, '\n');
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        EXPECT_TRUE(line.size() >= 2 && line.front() == '|' && line.back() == '|') << line;
        std::vector<std::string> cells;
        for (const std::string& cell : Split(line.substr(1, line.size() - 2), '|')) {
            cells.push_back(Trim(cell));
        }
        if (n == 0) {
            parsed.headings = cells;
        } else if (n == 1) {
            for (const std::string& cell : cells) {
                EXPECT_EQ(cell, "---:");
            }
        } else {
            parsed.rows.push_back(cells);
        }
    }
    return parsed;
}

// Headings are separated by at least two blanks, cells by at least one (they hold none), and
// every column is right-aligned: all its lines end at the same place.
Parsed ParseText(const std::string& text)
{
    Parsed parsed;
    const std::vector<std::string> lines = Split(text, '\n');
    EXPECT_GE(lines.size(), 2u);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        EXPECT_EQ(lines[n].size(), lines[0].size()) << "line " << n << " is not aligned";
        if (n == 1) {
            EXPECT_EQ(lines[1].find_first_not_of("- "), std::string::npos);
            continue;
        }
        std::vector<std::string> cells;
        std::size_t at = lines[n].find_first_not_of(' ');
        while (at != std::string::npos) {
            const std::size_t end = n == 0 ? lines[n].find("  ", at) : lines[n].find(' ', at);
            cells.push_back(lines[n].substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? end : lines[n].find_first_not_of(' ', end);
        }
        if (n == 0) {
            parsed.headings = cells;
        } else {
            parsed.rows.push_back(cells);
        }
    }
    return parsed;
}

// The cells of the rows as they stand in the JSON text: a number's own digits (which a double
// would lose), a string's characters, null as empty.
class RawRows : public nlohmann::json_sax<nlohmann::json>
{
public:
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;

    bool null() override { return Cell(""); }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t value) override { return Cell(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Cell(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& text) override { return Cell(text); }
    bool string(string_t& text) override { return Cell(text); }
    bool binary(binary_t&) override { return false; }
    // Objects only count: the document is at depth 1, each row (inside "rows") at 2.
    bool start_object(std::size_t) override
    {
        if (++m_depth == 2 && m_inRows) {
            rows.emplace_back();
        }
        return true;
    }
    bool key(string_t& name) override
    {
        m_key = name;
        if (m_depth == 1) {
            m_inRows = name == "rows";
        }
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    bool Cell(const std::string& text)
    {
        if (m_depth == 2 && m_inRows) {
            rows.back().emplace_back(m_key, text);
        }
        return true;
    }
    int m_depth = 0;
    bool m_inRows = false;
    std::string m_key;
};

// Every cell must be a JSON number or null, and is read back as the text the JSON spells.
Parsed ParseJson(const std::string& text)
{
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    RawRows raw;
    EXPECT_TRUE(nlohmann::json::sax_parse(text, &raw));
    Parsed parsed;
    std::vector<std::string> names;
    for (const auto& [name, unit] : document.at("units").items()) {
        names.push_back(name);
        parsed.headings.push_back(unit.is_null() ? name
                                                 : name + " (" + unit.get<std::string>() + ")");
    }
    EXPECT_EQ(raw.rows.size(), document.at("rows").size());
    for (const auto& row : raw.rows) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].first, i < names.size() ? names[i] : "") << "columns out of order";
            cells.push_back(row[i].second);
        }
        parsed.rows.push_back(cells);
    }
    for (const auto& row : document.at("rows")) {
        EXPECT_EQ(row.size(), names.size());
        for (const auto& cell : row) {
            EXPECT_TRUE(cell.is_number() || cell.is_null()) << cell;
        }
    }
    return parsed;
}

Parsed Csv(std::vector<std::string> args)
{
    args.insert(args.end(), {"--format", "csv"});
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ParseCsv(run.out);
}

TEST(Convert, ShowsTheSixBoxesAsTheWindowDoesAfterTheSameEdits)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
        std::array<int, 3> clicks;
        bool machModeFeet;
        std::vector<std::pair<core::ParamIndex, std::string>> edits;
    };
    using namespace core;
    const Row rows[] = {
        {"nothing given: altitude and airspeed 0",
         {},
         {0, 0, 0},
         false,
         {{Altitude, "0"}, {Airspeed, "0"}}},
        {"altitude and airspeed",
         {"--altitude", "10000", "--airspeed", "250"},
         {0, 0, 0},
         false,
         {{Altitude, "10000"}, {Airspeed, "250"}}},
        {"Mach moves the airspeed",
         {"--mach", "0.6", "--altitude", "10000", "--airspeed", "250"},
         {0, 0, 0},
         false,
         {{Altitude, "10000"}, {Airspeed, "250"}, {MachNo, "0.6"}}},
        {"Mach moves the altitude in ft mode",
         {"--mach", "0.6", "--airspeed", "250", "--mach-mode", "ft"},
         {0, 0, 0},
         true,
         {{Altitude, "0"}, {Airspeed, "250"}, {MachNo, "0.6"}}},
        {"hPa, meters and Km/h",
         {"--altitude", "3000", "--airspeed", "400", "--pressure-unit", "hPa", "--altitude-unit",
          "m", "--airspeed-unit", "kmh"},
         {2, 1, 1},
         false,
         {{Altitude, "3000"}, {Airspeed, "400"}}},
        {"static pressure in P.S.I. and mph",
         {"--pstat", "10", "--airspeed", "200", "--pressure-unit", "psi", "--airspeed-unit", "mph"},
         {1, 0, 2},
         false,
         {{Altitude, "0"}, {Airspeed, "200"}, {Pstat, "10"}}},
        {"impact pressure in mmHg",
         {"--pdin", "100", "--pressure-unit", "mmHg"},
         {3, 0, 0},
         false,
         {{Altitude, "0"}, {Airspeed, "0"}, {Pdin, "100"}}},
        {"total pressure",
         {"--ptot", "35", "--altitude", "2000"},
         {0, 0, 0},
         false,
         {{Altitude, "2000"}, {Airspeed, "0"}, {Ptot, "35"}}},
        {"an altitude beyond the limit is held, quietly",
         {"--altitude", "150000", "--quiet"},
         {0, 0, 0},
         false,
         {{Altitude, "150000"}, {Airspeed, "0"}}},
        {"unit names in any case",
         {"--altitude", "100", "--pressure-unit", "HPA", "--altitude-unit", "M", "--mach-mode",
          "FT", "--mach", "0.5", "--airspeed", "300"},
         {2, 1, 0},
         true,
         {{Altitude, "100"}, {Airspeed, "300"}, {MachNo, "0.5"}}},
        {"a number with no digit before its point",
         {"--altitude", "-.5"},
         {0, 0, 0},
         false,
         {{Altitude, "-0.5"}, {Airspeed, "0"}}},
        {"an exponent",
         {"--airspeed", "2.5e2"},
         {0, 0, 0},
         false,
         {{Altitude, "0"}, {Airspeed, "2.5e2"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Parsed parsed = Csv(args);
        Window window(row.clicks, row.machModeFeet);
        for (const auto& [index, text] : row.edits) {
            window.Edit(index, text);
        }
        const CurrentUnitNamesRecord& names = window.session.State().CurrentUnitNames;
        const std::vector<std::string> headings = {
            "Pstat (" + names.PressureName + ")",    "Pdin (" + names.PressureName + ")",
            "Ptot (" + names.PressureName + ")",     "Altitude (" + names.AltitudeName + ")",
            "Airspeed (" + names.AirspeedName + ")", "Mach"};
        EXPECT_EQ(parsed.headings, headings);
        ASSERT_EQ(parsed.rows.size(), 1u);
        for (core::ParamIndex i : core::AllParams) {
            EXPECT_EQ(parsed.rows[0][i], window.Shown(i)) << i;
        }
    }
}

TEST(Table, EachRowIsTheWindowAfterTypingThatValue)
{
    using namespace core;
    const Parsed altitudes = Csv({"table", "altitude", "-1000", "3000", "500", "--airspeed", "250",
                                  "--pressure-unit", "mmHg", "--altitude-unit", "m"});
    EXPECT_EQ(altitudes.headings, (std::vector<std::string>{"Altitude (meters)", "Airspeed (kts)",
                                                            "Pstat (mmHg)", "Ptot (mmHg)"}));
    ASSERT_EQ(altitudes.rows.size(), 9u);
    for (std::size_t k = 0; k < altitudes.rows.size(); ++k) {
        SCOPED_TRACE(k);
        Window window({3, 1, 0});
        window.Edit(Altitude, "0").Edit(Airspeed, "250");
        window.Edit(Altitude, std::to_string(-1000 + 500 * static_cast<int>(k)));
        EXPECT_EQ(altitudes.rows[k],
                  (std::vector<std::string>{window.Shown(Altitude), window.Shown(Airspeed),
                                            window.Shown(Pstat), window.Shown(Ptot)}));
    }

    const Parsed airspeeds = Csv({"table", "airspeed", "--points", "0,150,950,1200", "--altitude",
                                  "-15000", "--airspeed-unit", "kmh"});
    EXPECT_EQ(airspeeds.headings, (std::vector<std::string>{"Airspeed (Km/h)", "Altitude (feet)",
                                                            "Pdin (inHg)", "Ptot (inHg)", "Mach"}));
    const char* const points[] = {"0", "150", "950", "1200"};
    ASSERT_EQ(airspeeds.rows.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(points[k]);
        Window window({0, 0, 1});
        window.Edit(Altitude, "-15000").Edit(Airspeed, "0").Edit(Airspeed, points[k]);
        EXPECT_EQ(airspeeds.rows[k],
                  (std::vector<std::string>{window.Shown(Airspeed), window.Shown(Altitude),
                                            window.Shown(Pdin), window.Shown(Ptot),
                                            window.Shown(MachNo)}));
    }
}

TEST(Table, RangesCountRowsWithoutAccumulatedError)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> range;
        std::size_t rows;
        const char* first;
        const char* last; // the Airspeed cell of the last row
    };
    const Row rows[] = {
        {"tenths reach TO exactly", {"0", "1", "0.1"}, 11, "0.00", "1.00"},
        {"three tenths: 0.1 * 3 lies above 0.3", {"0", "0.3", "0.1"}, 4, "0.00", "0.30"},
        {"downwards", {"300", "100", "-100"}, 3, "300.00", "100.00"},
        {"a step that does not land on TO stops before it", {"0", "10", "3"}, 4, "0.00", "9.00"},
        {"FROM equal to TO, either sign of step", {"5", "5", "-1"}, 1, "5.00", "5.00"},
        {"the largest table", {"0", "999.9", "0.1"}, 10000, "0.00", "999.90"},
        {"numbers with exponents", {"1e2", "2E2", "5e1"}, 3, "100.00", "200.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"table", "airspeed"};
        args.insert(args.end(), row.range.begin(), row.range.end());
        const Parsed parsed = Csv(args);
        ASSERT_EQ(parsed.rows.size(), row.rows);
        EXPECT_EQ(parsed.Cell(0, "Airspeed (kts)"), row.first);
        EXPECT_EQ(parsed.Cell(row.rows - 1, "Airspeed (kts)"), row.last);
    }
}

TEST(Table, AltimeterPointsInFeetAndInMeters)
{
    const double feet[] = {-1000, 0,     500,   1000,  1500,  2000,  3000,  4000,
                           6000,  8000,  10000, 12000, 14000, 16000, 18000, 20000,
                           22000, 25000, 30000, 35000, 40000, 45000, 50000};
    const Parsed inFeet = Csv({"table", "altitude", "--points", "altimeter"});
    const Parsed inMeters =
        Csv({"table", "altitude", "--points", "altimeter", "--altitude-unit", "m"});
    ASSERT_EQ(inFeet.rows.size(), std::size(feet));
    ASSERT_EQ(inMeters.rows.size(), std::size(feet));
    for (std::size_t k = 0; k < std::size(feet); ++k) {
        SCOPED_TRACE(feet[k]);
        EXPECT_EQ(core::ParseNumber(inFeet.Cell(k, "Altitude (feet)")), feet[k]);
        // Every point is a whole number of 500 ft, so its meters fit the box's one decimal.
        EXPECT_NEAR(core::ParseNumber(inMeters.Cell(k, "Altitude (meters)")), feet[k] * 0.3048,
                    1e-9);
        // The same pressure either way, to the last shown digit or one rounding step.
        EXPECT_NEAR(core::ParseNumber(inFeet.Cell(k, "Pstat (inHg)")),
                    core::ParseNumber(inMeters.Cell(k, "Pstat (inHg)")), 1.5e-4);
    }
    EXPECT_EQ(inFeet.Cell(1, "Pstat (inHg)"), "29.9213");
    EXPECT_EQ(inFeet.Cell(10, "Pstat (inHg)"), "20.5770");
}

TEST(Table, ValuesBeyondTheLimitsAreHeldAsTheWindowHoldsThem)
{
    const Parsed parsed = Csv({"table", "altitude", "--points", "-20000,150000", "--quiet"});
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.Cell(0, "Altitude (feet)"), "-15000");
    EXPECT_EQ(parsed.Cell(0, "Pstat (inHg)"), "50.1220");
    EXPECT_EQ(parsed.Cell(1, "Altitude (feet)"), "120000");
    EXPECT_EQ(parsed.Cell(1, "Pstat (inHg)"), "0.1303");
}

TEST(DeltaAndLeak, GiveTheDeltaWindowsFigures)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
        const char* heading;
        const char* expected;
    };
    const Row rows[] = {
        {"0 ft, 1000 ft", {"delta", "altitude", "0", "1000"}, "Pstat change (inHg)", "1.0814"},
        {"the same in h.Pa",
         {"delta", "altitude", "0", "1000", "--pressure-unit", "hPa"},
         "Pstat change (h.Pa)",
         "36.62"},
        {"10000 ft, 100 ft",
         {"delta", "altitude", "10000", "100"},
         "Pstat change (inHg)",
         "0.0798"},
        {"the largest altitude delta",
         {"delta", "altitude", "0", "10000"},
         "Pstat change (inHg)",
         "10.9308"},
        {"3048 m is just under 10000 ft",
         {"delta", "altitude", "0", "3048", "--altitude-unit", "m"},
         "Pstat change (inHg)",
         "10.9308"},
        {"100 kt, 10 kt", {"delta", "airspeed", "100", "10"}, "Pdin change (inHg)", "0.0968"},
        {"250 kt, 10 kt in h.Pa",
         {"delta", "airspeed", "250", "10", "--pressure-unit", "hPa"},
         "Pdin change (h.Pa)",
         "8.70"},
        {"a delta as large as the reference",
         {"delta", "airspeed", "100", "100"},
         "Pdin change (inHg)",
         "0.9795"},
        {"a negative airspeed delta",
         {"delta", "airspeed", "100", "-10"},
         "Pdin change (inHg)",
         "-0.0968"},
        {"1000 kt, 1000 kt in h.Pa",
         {"delta", "airspeed", "1000", "1000", "--pressure-unit", "hPa"},
         "Pdin change (h.Pa)",
         "5696.2"},
        {"a climb of 1000 ft/min at 0 ft",
         {"leak", "--altitude", "0", "--rate", "1000"},
         "Pstat rate (inHg/min)",
         "1.0814"},
        {"10 kt/min at 100 kt, to four significant digits",
         {"leak", "--airspeed", "100", "--rate", "10"},
         "Pdin rate (inHg/min)",
         "0.09685"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Parsed parsed = Csv(row.args);
        ASSERT_EQ(parsed.rows.size(), 1u);
        EXPECT_EQ(parsed.Cell(0, row.heading), row.expected);
    }
}

TEST(DeltaAndLeak, MatchTheDeltaPanelAtAHeldReference)
{
    // 150000 ft is held at 120000 ft in the main window, and the delta window takes that.
    Window window({2, 0, 0});
    window.Edit(core::Altitude, "150000").Edit(core::Airspeed, "0");
    window.session.OpenDelta();
    ASSERT_FALSE(window.session.EnterDelta(core::DeltaBand::Altitude, "2500"));
    const core::DeltaPanel& panel = window.session.Delta();
    const Parsed parsed = Csv(
        {"leak", "--altitude", "150000", "--rate", "2500", "--pressure-unit", "hPa", "--quiet"});
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0][0], "120000");
    EXPECT_EQ(parsed.rows[0][1], "2500");
    // The rate carries more digits than the panel's box, and rounds to what the box shows.
    EXPECT_EQ(core::FormatPattern(core::ParseNumber(parsed.rows[0][2]), "###0.00"),
              Trim(panel.Texts().feet2));
    EXPECT_EQ(parsed.headings, (std::vector<std::string>{"Altitude (feet)", "Rate (feet/min)",
                                                         "Pstat rate (h.Pa/min)"}));
}

TEST(Notes, EachHeldInputIsSaidOnStandardError)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
        std::string notes;
    };
    const std::string note = "velmora-cli: note: ";
    const Row rows[] = {
        {"above the altitude limit",
         {"convert", "--altitude", "130000"},
         note + "--altitude 130000 is beyond the window's limit; held at 120000 ft\n"},
        {"one note per held option, in the order typed",
         {"convert", "--airspeed", "-5", "--altitude", "-20000"},
         note + "--altitude -20000 is beyond the window's limit; held at -15000 ft\n" + note +
             "--airspeed -5 is beyond the window's limit; held at 0.00 kt\n"},
        {"in the units chosen, named as given on the command line",
         {"convert", "--altitude", "40000", "--altitude-unit", "m"},
         note + "--altitude 40000 is beyond the window's limit; held at 36576.0 m\n"},
        {"a pressure in hPa",
         {"convert", "--pstat", "2000", "--pressure-unit", "hPa"},
         note + "--pstat 2000 is beyond the window's limit; held at 1697.33 hPa\n"},
        {"a total pressure below the static pressure",
         {"convert", "--ptot", "5"},
         note + "--ptot 5 is beyond the window's limit; held at 29.9213 inHg\n"},
        {"Mach held at 10",
         {"convert", "--mach", "11", "--altitude", "120000"},
         note + "--mach 11 is beyond the window's limit; held at 10.0000\n"},
        {"Mach raised to 0.2",
         {"convert", "--mach", "0.1", "--mach-mode", "ft", "--airspeed", "100"},
         note + "--mach 0.1 is beyond the window's limit; held at 0.2000\n"},
        {"Mach whose airspeed would pass its limit",
         {"convert", "--mach", "11"},
         note + "--mach 11 is beyond the window's limit; held at 1.5119, with the airspeed at "
                "its limit, 1000.00 kt\n"},
        {"Mach whose altitude would pass its limit",
         {"convert", "--mach", "0.3", "--mach-mode", "ft", "--airspeed", "900"},
         note + "--mach 0.3 is beyond the window's limit; held at 1.1038, with the altitude at "
                "its limit, -15000 ft\n"},
        {"Mach at no airspeed, the altitude following",
         {"convert", "--mach", "0.5", "--mach-mode", "ft"},
         note + "--mach 0.5 is beyond the window's limit; held at 0.0000, as no altitude gives "
                "it at the airspeed of 0.00 kt\n"},
        {"Mach 0 is taken in the airspeed mode", {"convert", "--mach", "0"}, ""},
        {"a value right at the limit", {"convert", "--altitude", "120000"}, ""},
        {"a value that only rounds", {"convert", "--airspeed", "250.004"}, ""},
        {"a table's rows: how many, and the first",
         {"table", "altitude", "110000", "130000", "5000"},
         note + "2 rows are beyond the window's limit; the first: 125000, held at 120000 ft\n"},
        {"a table's context and its one held row",
         {"table", "airspeed", "--points", "100,1200", "--altitude", "-16000"},
         note + "--altitude -16000 is beyond the window's limit; held at -15000 ft\n" + note +
             "1 row is beyond the window's limit: 1200, held at 1000.0 kt\n"},
        {"the delta window's reference",
         {"delta", "altitude", "150000", "100"},
         note + "REF 150000 is beyond the window's limit; held at 120000 ft\n"},
        {"a leak test's airspeed",
         {"leak", "--airspeed", "1500", "--rate", "10"},
         note + "--airspeed 1500 is beyond the window's limit; held at 1000.0 kt\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, row.notes);
        std::vector<std::string> quiet = row.args;
        quiet.push_back("--quiet");
        const CliRun quietRun = Cli(quiet);
        EXPECT_EQ(quietRun.status, 0);
        EXPECT_EQ(quietRun.err, "");
        EXPECT_EQ(quietRun.out, run.out);
    }

    // A command that fails after a held value gives its one message and no note.
    const CliRun refused = Cli({"delta", "altitude", "150000", "-5"});
    EXPECT_EQ(refused.status, cli::UsageStatus);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

TEST(Leak, RatesKeepFourSignificantDigitsInEveryUnit)
{
    struct Row
    {
        const char* unit;
        const char* leak;  // the rate for 1 kt/min at 100 kt
        const char* delta; // the delta window's box for the same step
    };
    // The window's own figures; the rate's four digits agree with the exact relations' value
    // beside it.
    const Row rows[] = {
        {"inHg", "0.009684", "0.0097"},
        {"psi", "0.004756", "0.0048"},
        {"hPa", "0.3279", "0.33"},
        {"mmHg", "0.2460", "0.25"}, // the exact rate is 0.245959 mmHg/min
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        const Parsed leak = Csv({"leak", "--airspeed", "100", "--rate", "1", "--pressure-unit",
                                 row.unit, "--reference"});
        ASSERT_EQ(leak.rows.size(), 1u);
        EXPECT_EQ(leak.rows[0][2], row.leak) << leak.headings[2];
        const double reference = core::ParseNumber(leak.rows[0][3]);
        EXPECT_NEAR(core::ParseNumber(row.leak), reference, reference * 5e-4);
        const Parsed delta = Csv({"delta", "airspeed", "100", "1", "--pressure-unit", row.unit});
        ASSERT_EQ(delta.rows.size(), 1u);
        EXPECT_EQ(delta.rows[0][2], row.delta);
    }
}

TEST(Units, MbarIsHpaWhereverAPressureUnitIsAsked)
{
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "--altitude", "10000", "--airspeed", "250"},
        {"table", "altitude", "0", "2000", "1000"},
        {"table", "airspeed", "--points", "100,200"},
        {"delta", "altitude", "0", "1000"},
        {"leak", "--airspeed", "100", "--rate", "1"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto with = [&](const char* unit) {
            std::vector<std::string> withUnit = args;
            withUnit.insert(withUnit.end(), {"--pressure-unit", unit});
            const CliRun run = Cli(withUnit);
            EXPECT_EQ(run.status, 0) << run.err;
            return run.out;
        };
        const std::string hpa = with("hPa");
        EXPECT_NE(hpa.find("h.Pa"), std::string::npos);
        EXPECT_EQ(with("mbar"), hpa);
        EXPECT_EQ(with("MBar"), hpa);
    }
}

double CellNumber(const Parsed& parsed, const std::string& heading)
{
    return core::ParseNumber(parsed.Cell(0, heading));
}

// Published figures of the standard atmosphere and the pitot relation at Mach 1.
TEST(Reference, ColumnsMatchPublishedStandardAtmosphereValues)
{
    struct Row
    {
        const char* altitude;
        double hpa;
    };
    const Row rows[] = {
        {"0", 1013.25}, {"36089.24", 226.32}, {"65617", 54.7487}, {"104987", 8.68014}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.altitude);
        const Parsed parsed =
            Csv({"convert", "--altitude", row.altitude, "--pressure-unit", "hPa", "--reference"});
        EXPECT_NEAR(CellNumber(parsed, "Pstat ref (h.Pa)"), row.hpa, row.hpa * 1e-5);
    }

    // The sea-level speed of sound, 661.4786 kt, is Mach 1 by definition of calibrated airspeed.
    const Parsed sonic =
        Csv({"convert", "--airspeed", "661.4786", "--pressure-unit", "hPa", "--reference"});
    EXPECT_NEAR(CellNumber(sonic, "Pdin ref (h.Pa)") / CellNumber(sonic, "Pstat ref (h.Pa)"),
                0.89293, 1e-5);
    EXPECT_NEAR(CellNumber(sonic, "Mach ref"), 1.0, 1e-5);
}

TEST(Reference, DifferenceShowsWhereTheFittedModelDeparts)
{
    // At the top of the range the calculator's third layer runs on past 104987 ft, where the
    // standard atmosphere warms faster: about 1 % less static pressure.
    const Parsed top = Csv({"convert", "--altitude", "120000", "--reference"});
    const double shown = CellNumber(top, "Pstat (inHg)");
    const double reference = CellNumber(top, "Pstat ref (inHg)");
    EXPECT_NEAR(CellNumber(top, "Pstat diff (inHg)"), shown - reference, 1e-6);
    EXPECT_LT(shown / reference - 1.0, -0.008);
    EXPECT_GT(shown / reference - 1.0, -0.015);

    // A delta's reference is the same central difference on the exact relations.
    const Parsed delta = Csv({"delta", "altitude", "0", "1000", "--reference"});
    EXPECT_NEAR(CellNumber(delta, "Pstat change ref (inHg)"), 1.0814, 1e-4);
    EXPECT_EQ(delta.headings.size(), 5u);
}

// The truth a shown figure is compared against is converted with the units' definitions, so the
// diff column also shows what the calculator's own single factors cost.
TEST(Reference, ConvertsWithTheUnitsExactFactors)
{
    constexpr double hpaPerInHg = 33.8638866667; // NIST SP 811
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
        double knots; // the shown airspeed in knots, by the unit's definition
    };
    const Row rows[] = {
        // 1 mph = 0.44704 m/s and 1 kt = 1852/3600 m/s: 287.68 mph is 249.991 kt, not 250.000
        {"mph", {"--airspeed", "287.68", "--airspeed-unit", "mph"}, 287.68 * 0.44704 * 3600 / 1852},
        // 1 kt = 1.852 km/h: 1000 km/h is 539.957 kt, not 540.000
        {"km/h", {"--airspeed", "1000", "--airspeed-unit", "kmh"}, 1000.0 / 1.852},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"convert", "--reference"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Parsed parsed = Csv(args);
        // The subsonic pitot relation at sea level, by hand: qc = p0((1 + 0.2 (V/a0)^2)^3.5 - 1)
        const double a0Knots = std::sqrt(1.4 * 287.05287 * 288.15) * 3600 / 1852;
        const double qcHpa =
            1013.25 * (std::pow(1.0 + 0.2 * std::pow(row.knots / a0Knots, 2.0), 3.5) - 1.0);
        EXPECT_NEAR(CellNumber(parsed, "Pdin ref (inHg)"), qcHpa / hpaPerInHg, 1e-6);
    }
}

TEST(Reference, AboveMach4OnlyTheAtmosphereModelSeparatesMachFromTheExactOne)
{
    // Rows whose Mach lies between where the last cubic meets the exact relation (4.0095) and
    // the box's top (10), at altitudes up to 100000 ft, where the three layers are still close
    // to the standard atmosphere.
    int rows = 0;
    for (int feet = 40000; feet <= 100000; feet += 10000) {
        const Parsed parsed = Csv({"table", "airspeed", "300", "1000", "25", "--altitude",
                                   std::to_string(feet), "--reference"});
        for (std::size_t k = 0; k < parsed.rows.size(); ++k) {
            const double exact = core::ParseNumber(parsed.Cell(k, "Mach ref"));
            if (exact > 4.0095 && exact < 10.0) {
                SCOPED_TRACE(std::to_string(feet) + " ft, " + parsed.Cell(k, "Airspeed (kts)"));
                EXPECT_LT(std::fabs(core::ParseNumber(parsed.Cell(k, "Mach diff"))), 0.001);
                ++rows;
            }
        }
    }
    EXPECT_GT(rows, 50);
}

TEST(Output, EveryFormatReadsBackToTheSameTable)
{
    const std::vector<std::string> args = {"table", "airspeed",   "100",  "700",
                                           "200",   "--altitude", "5000", "--reference"};
    const auto rendered = [&](const std::string& format) {
        std::vector<std::string> withFormat = args;
        withFormat.insert(withFormat.end(), {"--format", format});
        const CliRun run = Cli(withFormat);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    const Parsed json = ParseJson(rendered("json"));
    ASSERT_EQ(json.rows.size(), 4u);
    ASSERT_EQ(json.headings.size(), 11u);
    EXPECT_EQ(json.headings[3], "Pdin ref (inHg)");
    EXPECT_EQ(json.headings[10], "Mach diff");
    const Parsed others[] = {ParseCsv(rendered("csv")), ParseMarkdown(rendered("markdown")),
                             ParseText(rendered("text")), ParseText(Cli(args).out)};
    for (const Parsed& other : others) {
        EXPECT_EQ(other.headings, json.headings);
        EXPECT_EQ(other.rows, json.rows);
    }
}

TEST(Output, JsonFiguresAreNumbersWithTheDigitsShown)
{
    const CliRun run =
        Cli({"convert", "--altitude", "10000", "--airspeed", "250", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    const nlohmann::json& first = document.at("rows").at(0);
    // The README's figures at 10000 ft and 250 kt.
    EXPECT_TRUE(first.at("Pstat").is_number_float());
    EXPECT_DOUBLE_EQ(first.at("Pstat").get<double>(), 20.577);
    EXPECT_DOUBLE_EQ(first.at("Airspeed").get<double>(), 250.0);
    EXPECT_DOUBLE_EQ(first.at("Mach").get<double>(), 0.4522);
    EXPECT_EQ(document.at("units").at("Pstat"), "inHg");
    EXPECT_TRUE(document.at("units").at("Mach").is_null());
    // The trailing zeros a double drops are in the text.
    for (const char* digits :
         {"\"Pstat\": 20.5770,", "\"Altitude\": 10000.0,", "\"Airspeed\": 250.00,"}) {
        EXPECT_NE(run.out.find(digits), std::string::npos) << digits;
    }

    // A typed delta keeps its digits in JSON's spelling.
    const CliRun delta = Cli({"delta", "altitude", "0", "+5", "--format", "json"});
    EXPECT_NE(delta.out.find("\"Delta\": 5,"), std::string::npos) << delta.out;

    cli::Table table;
    table.columns = {{"Signed", ""}, {"Empty", "u"}, {"Word", ""}, {"Zeros", ""}, {"Exp", ""}};
    table.rows = {{"+.50", "", "n/a", "007", "-1E-05"}, {"5.", "1e+3", "1.2.3", "-0.0000", "e5"}};
    const std::string text = cli::Render(table, cli::Format::Json);
    const nlohmann::json rendered = nlohmann::json::parse(text);
    const std::size_t rowsAt[] = {text.find("\"rows\""), text.find("},", text.find("\"rows\""))};
    struct Row
    {
        std::size_t row;
        const char* column;
        const char* raw; // as it stands in the JSON text
    };
    const Row rows[] = {
        {0, "Signed", "0.50"},                            // no plus sign, no bare point in JSON
        {0, "Empty", "null"},     {0, "Word", "\"n/a\""}, // not a number: a string
        {0, "Zeros", "7"},                                // no leading zeros in JSON
        {0, "Exp", "-1E-05"},     {1, "Signed", "5"},      {1, "Empty", "1e+3"},
        {1, "Word", "\"1.2.3\""}, {1, "Zeros", "-0.0000"}, {1, "Exp", "\"e5\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.column) + " " + row.raw);
        const std::string entry = "\"" + std::string(row.column) + "\": " + row.raw;
        const std::size_t at = text.find(entry, rowsAt[row.row]);
        ASSERT_NE(at, std::string::npos);
        // The entry ends there, so no digit of it was left out.
        EXPECT_TRUE(text[at + entry.size()] == ',' || text[at + entry.size()] == '\n');
        EXPECT_EQ(rendered.at("rows").at(row.row).at(row.column).dump(),
                  nlohmann::json::parse(row.raw).dump());
    }
}

TEST(Output, CsvAndMarkdownQuoteWhatWouldBreakThem)
{
    cli::Table table;
    table.columns = {{"Note", ""}, {"Value", "a,b"}};
    table.rows = {{"say \"x\", then y", "1|2"}, {"two\nlines", ""}};
    const Parsed csv = ParseCsv(cli::Render(table, cli::Format::Csv));
    EXPECT_EQ(csv.headings, (std::vector<std::string>{"Note", "Value (a,b)"}));
    EXPECT_EQ(csv.rows, table.rows);
    EXPECT_NE(cli::Render(table, cli::Format::Markdown).find("1\\|2"), std::string::npos);
}

TEST(Output, FileGetsExactlyWhatStandardOutputWouldAndNothingOnAFault)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-cli-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "out.txt").string();
    const auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    const CliRun toFile = Cli({"table", "altitude", "0", "2000", "1000", "-o", file});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(read(), Cli({"table", "altitude", "0", "2000", "1000"}).out);

    // A bad argument leaves an existing file as it was.
    const CliRun bad = Cli({"table", "altitude", "0", "2000", "0", "-o", file});
    EXPECT_EQ(bad.status, cli::UsageStatus);
    EXPECT_EQ(read(), Cli({"table", "altitude", "0", "2000", "1000"}).out);

    const CliRun unwritable = Cli({"convert", "-o", (dir / "no" / "such" / "dir").string()});
    EXPECT_EQ(unwritable.status, cli::WriteFailureStatus);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Arguments, EachBadOneGivesOneMessageStatus2AndNoFile)
{
    struct Row
    {
        std::vector<std::string> args;
        const char* message;
    };
    const Row rows[] = {
        {{"convert", "--altitude", "abc"},
         "velmora-cli convert: --altitude: \"abc\" is not a number"},
        {{"convert", "--altitude", "1,000"}, "\"1,000\" is not a number"},
        {{"convert", "--airspeed", "0x10"}, "\"0x10\" is not a number"},
        {{"convert", "--mach", "nan"}, "\"nan\" is not a number"},
        {{"convert", "--pstat", ""}, "\"\" is not a number"},
        {{"convert", "--pressure-unit", "bar"},
         "--pressure-unit: \"bar\" is not one of inHg|psi|hPa|mbar|mmHg"},
        {{"convert", "--altitude-unit", "km"}, "--altitude-unit: \"km\" is not one of"},
        {{"convert", "--airspeed-unit", "knots"}, "--airspeed-unit: \"knots\" is not one of"},
        {{"convert", "--mach-mode", "x"}, "--mach-mode: \"x\" is not one of kn|ft"},
        {{"convert", "-o", ""}, "--output: the file name is empty"},
        {{"convert", "--format", "xml"}, "--format: \"xml\" is not one of text|csv|json|markdown"},
        {{"convert", "--pstat", "20", "--mach", "2"}, "--pstat and --mach can't be given together"},
        {{"table", "altitude", "0", "1000", "0"}, "STEP must not be 0"},
        {{"table", "altitude", "0", "1000", "-10"}, "STEP must be positive when TO is above FROM"},
        {{"table", "airspeed", "100", "0", "10"}, "STEP must be negative when TO is below FROM"},
        {{"table", "altitude", "-15000", "85000", "10"}, "more than 10000 rows"},
        {{"table", "altitude", "0", "1e300", "1e-300"}, "more than 10000 rows"},
        {{"table", "altitude", "0", "1000", "x"}, "STEP: \"x\" is not a number"},
        {{"table", "altitude", "0", "1000"}, "give FROM TO STEP, or --points"},
        {{"table", "altitude", "0", "1000", "10", "--points", "5"}, "not both"},
        {{"table", "altitude", "--points", "0,,5"}, "--points: \"\" is not a number"},
        {{"table", "altitude", "--points", "0, 5"}, "--points: \" 5\" is not a number"},
        {{"table", "airspeed", "--points", "altimeter"}, "use them with table altitude"},
        {{"table"}, "velmora-cli table: give a command: altitude or airspeed"},
        {{"delta", "altitude", "0", "-5"}, "Not Correct Value"},
        {{"delta", "altitude", "0", "10000.5"}, "Not Correct Value"},
        {{"delta", "altitude", "0", "3048.0001", "--altitude-unit", "m"}, "Not Correct Value"},
        {{"delta", "airspeed", "100", "100.1"}, "Not Correct Value"},
        {{"delta", "airspeed", "0", "1"}, "takes no airspeed delta"},
        {{"delta", "airspeed", "100"}, "DELTA is required: a number"},
        {{"leak", "--rate", "5"}, "give one of --altitude or --airspeed"},
        {{"leak", "--altitude", "0", "--airspeed", "5", "--rate", "1"}, "can't be given together"},
        {{"leak", "--altitude", "0", "--rate", "-100"}, "Not Correct Value: the altitude rate"},
        {{"leak", "--altitude", "0"}, "--rate is required"},
        {{"bogus"}, "unknown command \"bogus\""},
        {{},
         "give a command: replay, convert, table, delta, leak, crossover, sheet, records, "
         "controller or encoder"},
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("velmora-cli-bad-" + std::to_string(::getpid()) + ".txt");
    for (const Row& row : rows) {
        const std::string joined = [&] {
            std::string text;
            for (const std::string& arg : row.args) {
                text += arg + ' ';
            }
            return text;
        }();
        SCOPED_TRACE(joined);
        ExpectRefused(row.args, row.message);

        if (!row.args.empty() && row.args[0] != "bogus" && row.args.size() > 1) {
            std::vector<std::string> withFile = row.args;
            withFile.insert(withFile.begin() +
                                (row.args[0] == "table" || row.args[0] == "delta" ? 2 : 1),
                            {"-o", file.string()});
            EXPECT_EQ(Cli(withFile).status, cli::UsageStatus);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

TEST(Arguments, MessagesNameTheOptionAndWhatItTakes)
{
    struct Row
    {
        std::vector<std::string> args;
        const char* start; // the message's first words
    };
    const Row rows[] = {
        {{"convert", "--pstat", "20", "--mach", "2"},
         "velmora-cli convert: --pstat and --mach can't be given together; give one of --pstat, "
         "--pdin, --ptot or --mach"},
        {{"convert", "--mach", "2", "--pdin", "1"},
         "velmora-cli convert: --pdin and --mach can't be given together"},
        {{"leak", "--altitude", "0", "--airspeed", "5", "--rate", "1"},
         "velmora-cli leak: --altitude and --airspeed can't be given together; give one of "
         "--altitude or --airspeed"},
        {{"convert", "--pstat", "1", "--pstat", "2"},
         "velmora-cli convert: --pstat is given more than once"},
        {{"table", "altitude", "--points", "1", "--points", "2"},
         "velmora-cli table altitude: --points is given more than once"},
        {{"convert", "--altitude"}, "velmora-cli convert: --altitude needs a value: a number"},
        {{"convert", "--format"},
         "velmora-cli convert: --format needs a value: one of text|csv|json|markdown"},
        {{"convert", "-o"}, "velmora-cli convert: --output needs a value: a file name"},
        {{"table", "airspeed", "--points"},
         "velmora-cli table airspeed: --points needs a value: numbers separated by commas"},
        {{"convert", "extra"},
         "velmora-cli convert: unexpected argument \"extra\"; convert takes options only"},
        {{"convert", "--altitude", "1", "--", "5"},
         "velmora-cli convert: unexpected argument \"5\""},
        {{"table", "altitude", "0", "100", "10", "20"},
         "velmora-cli table altitude: unexpected argument \"20\"; table altitude takes FROM TO "
         "STEP and options"},
        {{"delta", "altitude", "1", "2", "-3"},
         "velmora-cli delta altitude: unexpected argument \"-3\"; delta altitude takes REF DELTA"},
        {{"replay", "steps.txt"},
         "velmora-cli replay: unexpected argument \"steps.txt\"; replay takes no arguments"},
        {{"convert", "--bogus", "5"}, "velmora-cli convert: unknown option \"--bogus\"; see"},
        {{"convert", "--bogus=5"}, "velmora-cli convert: unknown option \"--bogus\""},
        {{"--bogus", "convert"}, "velmora-cli convert: unknown option \"--bogus\""},
        {{"convert", "--reference=abc"},
         "velmora-cli convert: --reference is a switch; give it without a value"},
        {{"leak", "--altitude", "0"},
         "velmora-cli leak: --rate is required: a number, the altitude or airspeed change"},
        {{"delta", "airspeed"}, "velmora-cli delta airspeed: REF is required: a number"},
        {{"delta", "altitude", "0"},
         "velmora-cli delta altitude: DELTA is required: a number, the altitude step, 0 to"},
        {{"convert", "--altitude", "x"}, "velmora-cli convert: --altitude: \"x\" is not a number"},
        {{"table"}, "velmora-cli table: give a command: altitude or airspeed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, cli::UsageStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, std::string(row.start).size()), row.start) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
}

// Each command's options are added only once the command line reaches it, so its help must
// still list them.
TEST(Help, EveryCommandExplainsItselfWithAnExample)
{
    struct Case
    {
        std::vector<std::string> command;
        const char* listed; // an option or a command the help must name
    };
    const std::vector<Case> cases = {
        {{}, "sheet"},
        {{"convert"}, "--mach-mode"},
        {{"table"}, "airspeed"},
        {{"table", "altitude"}, "--points"},
        {{"table", "airspeed"}, "--altitude"},
        {{"delta"}, "airspeed"},
        {{"delta", "altitude"}, "DELTA"},
        {{"delta", "airspeed"}, "--pressure-unit"},
        {{"leak"}, "--rate"},
        {{"replay"}, "--help"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.command;
        args.push_back("--help");
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("Example"), std::string::npos);
        EXPECT_NE(run.out.find("velmora-cli"), std::string::npos);
        EXPECT_NE(run.out.find(c.listed), std::string::npos) << run.out;
    }
}

// The version the window's caption shows, as one line on standard output, even without a command.
TEST(Help, VersionNamesTheProgramAndTheWindowsVersion)
{
    const CliRun run = Cli({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "velmora-cli 1.10\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
