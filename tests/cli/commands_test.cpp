// The table-printing commands run in process through the whole command line. Their figures are
// checked against the core driven directly, step by step as the window's user would, and
// against published and worked values; every output format is read back.
#include "cli/app.h"
#include "cli/output.h"
#include "cli_run.h"
#include "core/delta.h"
#include "core/number_text.h"
#include "core/session.h"
#include "parsed_tables.h"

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

using namespace cli_tables;

// The window, driven through the core: start-up, label clicks, the Mach-mode button, edits.
struct Window
{
    // Left public so that a test can go past the main window's boxes, as the delta panel test does
    // with OpenDelta and EnterDelta.
    core::Session session;

    // clicks on the pressure, altitude and airspeed labels
    explicit Window(std::array<int, 3> clicks = {0, 0, 0}, bool machModeFeet = false)
    {
        session.StartUp();
        for (core::UnitCategory category : core::AllCategories) {
            // Clicks step on from the units StartUp leaves. For pressure, 0 to 3 clicks give inHg,
            // P.S.I., h.Pa and mmHg; for altitude, 0 and 1 give feet and meters; for airspeed, 0
            // to 2 give kts, Km/h and mph. The category's value is the index into clicks, so the
            // array must keep that order.
            for (int i = 0; i < clicks[category]; ++i) {
                session.ClickUnit(category);
            }
        }
        // One switch leaves the starting mode, in which a typed Mach moves the airspeed, for the
        // one in which it moves the altitude. It comes before any edit, so a Mach typed later
        // already meets the right mode.
        if (machModeFeet) {
            session.SwitchMachMode();
        }
    }
    // Returns the window so that edits can be chained. Their order matters, since each one acts on
    // the state the last one left: a Mach typed after an airspeed replaces that airspeed, and the
    // other way round the result would differ.
    Window& Edit(core::ParamIndex index, const std::string& text)
    {
        session.Type(index, text);
        return *this;
    }
    std::string Shown(core::ParamIndex index) const
    {
        const std::string& text = session.Text(index);
        // Drops the padding in front of a box's text, because the command line's cells come
        // without it. For a text of spaces alone the search gives npos; min turns that into the
        // length, so substr returns an empty string instead of throwing.
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

Parsed Csv(std::vector<std::string> args)
{
    args.insert(args.end(), {"--format", "csv"});
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // Notes about held values go to standard error, so a command that goes beyond a limit has to
    // carry --quiet to pass here. Both checks are non-fatal and parsing goes on, which is why
    // callers assert the row count before they read cells.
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
        // The keystrokes that should give the same six boxes. Altitude and airspeed come first, as
        // "0" where the option is absent, and any Mach or pressure comes last. This holds whatever
        // the order on the command line: one row gives --mach first and still types it after the
        // other two.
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
        // A fresh window for each row, so units, mode and boxes never carry over from the row
        // before.
        Window window(row.clicks, row.machModeFeet);
        for (const auto& [index, text] : row.edits) {
            window.Edit(index, text);
        }
        const CurrentUnitNamesRecord& names = window.session.State().CurrentUnitNames;
        // Unit names are taken from the core's current state, so the headings must spell them as
        // the window does, "h.Pa" for the option hPa, say. Mach has no unit and gets no brackets.
        const std::vector<std::string> headings = {
            "Pstat (" + names.PressureName + ")",    "Pdin (" + names.PressureName + ")",
            "Ptot (" + names.PressureName + ")",     "Altitude (" + names.AltitudeName + ")",
            "Airspeed (" + names.AirspeedName + ")", "Mach"};
        EXPECT_EQ(parsed.headings, headings);
        ASSERT_EQ(parsed.rows.size(), 1u);
        // The parameter's value serves as the column number too. This works because the command
        // prints its boxes in the order of the core's indexes, so a reordering of either side
        // breaks the comparison.
        for (core::ParamIndex i : core::AllParams) {
            EXPECT_EQ(parsed.rows[0][i], window.Shown(i)) << i;
        }
    }
}

TEST(Table, EachRowIsTheWindowAfterTypingThatValue)
{
    using namespace core;
    // From -1000 to 3000 in steps of 500 is 8 steps, hence the 9 rows asserted below.
    const Parsed altitudes = Csv({"table", "altitude", "-1000", "3000", "500", "--airspeed", "250",
                                  "--pressure-unit", "mmHg", "--altitude-unit", "m"});
    EXPECT_EQ(altitudes.headings, (std::vector<std::string>{"Altitude (meters)", "Airspeed (kts)",
                                                            "Pstat (mmHg)", "Ptot (mmHg)"}));
    ASSERT_EQ(altitudes.rows.size(), 9u);
    for (std::size_t k = 0; k < altitudes.rows.size(); ++k) {
        SCOPED_TRACE(k);
        // Built anew for each row, so a figure that depended on the table's previous row would
        // differ from the window's.
        Window window({3, 1, 0});
        window.Edit(Altitude, "0").Edit(Airspeed, "250");
        // The cast keeps the sum signed. With an unsigned k the -1000 would wrap round to a huge
        // number; as written, k = 0 gives -1000 and k = 3 gives 500.
        window.Edit(Altitude, std::to_string(-1000 + 500 * static_cast<int>(k)));
        EXPECT_EQ(altitudes.rows[k],
                  (std::vector<std::string>{window.Shown(Altitude), window.Shown(Airspeed),
                                            window.Shown(Pstat), window.Shown(Ptot)}));
    }

    // The altitude sits right on the lower limit and 1200 Km/h is about 648 kt, under the limit of
    // 1000, so nothing is held. That matters because Csv fails on any note and this command has no
    // --quiet.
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
        // Whole steps from FROM to TO, plus one. 0 to 10 by 3 has 3 whole steps, so 4 rows ending
        // at 9; 0 to 999.9 by 0.1 has 9999, so 10000 rows.
        std::size_t rows;
        const char* first;
        const char* last; // the Airspeed cell of the last row
    };
    // In doubles 0.1 * 3 is 0.30000000000000004, so a loop that simply compared each value with TO
    // would drop the last row of the second case. Adding 0.1 over and over would also drift across
    // the 10000 rows of the largest table.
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
        // Fatal, since the last row is read by its expected index, row.rows - 1.
        ASSERT_EQ(parsed.rows.size(), row.rows);
        EXPECT_EQ(parsed.Cell(0, "Airspeed (kts)"), row.first);
        EXPECT_EQ(parsed.Cell(row.rows - 1, "Airspeed (kts)"), row.last);
    }
}

TEST(Table, AltimeterPointsInFeetAndInMeters)
{
    // The list the word "altimeter" stands for, 23 points with uneven gaps. Both tables must
    // follow it in this order, because rows are matched by index. In meters the third point, 500
    // ft, reads 152.4.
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
        // Exact equality is fine here: whole feet have exact doubles, and the box shows them
        // without decimals.
        EXPECT_EQ(core::ParseNumber(inFeet.Cell(k, "Altitude (feet)")), feet[k]);
        // Every point is a whole number of 500 ft, so its meters fit the box's one decimal.
        EXPECT_NEAR(core::ParseNumber(inMeters.Cell(k, "Altitude (meters)")), feet[k] * 0.3048,
                    1e-9);
        // The same pressure either way, to the last shown digit or one rounding step.
        EXPECT_NEAR(core::ParseNumber(inFeet.Cell(k, "Pstat (inHg)")),
                    core::ParseNumber(inMeters.Cell(k, "Pstat (inHg)")), 1.5e-4);
    }
    // Two fixed figures, at 0 ft (row 1) and 10000 ft (row 10). The loop compares the two tables
    // with each other, so an error common to both would get past it but not past these.
    EXPECT_EQ(inFeet.Cell(1, "Pstat (inHg)"), "29.9213");
    EXPECT_EQ(inFeet.Cell(10, "Pstat (inHg)"), "20.5770");
}

TEST(Table, ValuesBeyondTheLimitsAreHeldAsTheWindowHoldsThem)
{
    // One point below the range and one above it. The altitude cell must show the held value
    // rather than the one asked for, so that it agrees with the pressure beside it. --quiet is
    // needed because Csv accepts nothing on standard error.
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
        // Compared as text, so the unit's number of decimals counts: 1.0814 inHg is 36.62 h.Pa,
        // from 1.0814 * 33.8639.
        const char* expected;
    };
    // Several rows check one another. 3048 m and 10000 ft must agree on 10.9308, a negative
    // airspeed delta gives the same figure with its sign turned, and a leak of 1000 ft/min equals
    // a delta of 1000 ft. The last row differs from its delta twin, 0.09685 against 0.0968, since
    // a rate keeps four significant digits.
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
    // These edits come before OpenDelta, so that the delta panel starts from the altitude the main
    // window holds and not from the 150000 typed.
    window.Edit(core::Altitude, "150000").Edit(core::Airspeed, "0");
    window.session.OpenDelta();
    ASSERT_FALSE(window.session.EnterDelta(core::DeltaBand::Altitude, "2500"));
    const core::DeltaPanel& panel = window.session.Delta();
    // --quiet drops the note about the held 150000, which Csv would count as a failure. The first
    // cell must then show 120000, while the rate comes back as given.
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
        // The whole of standard error, newlines included, and compared for equality. A changed
        // word, an extra note or a different order fails.
        std::string notes;
    };
    const std::string note = "velmora-cli: note: ";
    // The limits can be worked out: 120000 ft * 0.3048 = 36576.0 m, and 1697.33 hPa is the 50.1220
    // inHg of -15000 ft. Total pressure stops at the static 29.9213 inHg. In the row with two
    // notes the altitude comes first although --airspeed was given first: notes follow the order
    // in which values are typed into the window. The table from 110000 to 130000 counts two rows,
    // as 120000 itself is not beyond the limit.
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
        // The same command again with --quiet: it must silence the notes and change nothing else,
        // neither the status nor a single figure.
        std::vector<std::string> quiet = row.args;
        quiet.push_back("--quiet");
        const CliRun quietRun = Cli(quiet);
        EXPECT_EQ(quietRun.status, 0);
        EXPECT_EQ(quietRun.err, "");
        EXPECT_EQ(quietRun.out, run.out);
    }

    // A command that fails after a held value gives its one message and no note.
    const CliRun refused = Cli({"delta", "altitude", "150000", "-5"});
    // The reference of 150000 is held, which alone would give a note, and then the delta of -5 is
    // refused. The single newline shows that the note was not printed, so notes have to wait until
    // the command is known to succeed.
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
        // Rounding to four significant digits moves a value by at most half a unit in the fourth,
        // a relative 5e-4 at worst. For mmHg the allowance is about 0.00012, and 0.2460 lies
        // 0.00004 from 0.245959.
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
        // Runs the current command with one more option and returns what it printed. The arguments
        // are copied first, so the three calls don't pile up options. The status check is
        // non-fatal because a fatal one can't be used in a lambda that returns a value.
        const auto with = [&](const char* unit) {
            std::vector<std::string> withUnit = args;
            withUnit.insert(withUnit.end(), {"--pressure-unit", unit});
            const CliRun run = Cli(withUnit);
            EXPECT_EQ(run.status, 0) << run.err;
            return run.out;
        };
        const std::string hpa = with("hPa");
        // Shows that the unit took effect. If the option were ignored, the three outputs would
        // still be equal, in inHg.
        EXPECT_NE(hpa.find("h.Pa"), std::string::npos);
        // The whole output is compared, headings included, so mbar is shown under the name h.Pa.
        EXPECT_EQ(with("mbar"), hpa);
        EXPECT_EQ(with("MBar"), hpa);
    }
}

// Reads the first row, so it suits commands that print one. The heading must include its unit, as
// in "Pstat ref (h.Pa)".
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
    // Altitudes are in feet: 36089.24 is 11000 m, 65617 is 20000 m and 104987 is 32000 m, the
    // boundaries between layers of the standard atmosphere. A wrong layer base or gradient shows
    // up at these points.
    const Row rows[] = {
        {"0", 1013.25}, {"36089.24", 226.32}, {"65617", 54.7487}, {"104987", 8.68014}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.altitude);
        const Parsed parsed =
            Csv({"convert", "--altitude", row.altitude, "--pressure-unit", "hPa", "--reference"});
        // The tolerance is relative because the pressures differ by a factor of more than 100: it
        // allows about 0.01 hPa at sea level but 0.00009 hPa at the top.
        EXPECT_NEAR(CellNumber(parsed, "Pstat ref (h.Pa)"), row.hpa, row.hpa * 1e-5);
    }

    // The sea-level speed of sound, 661.4786 kt, is Mach 1 by definition of calibrated airspeed.
    const Parsed sonic =
        Csv({"convert", "--airspeed", "661.4786", "--pressure-unit", "hPa", "--reference"});
    // At Mach 1 the impact pressure over the static pressure is 1.2^3.5 - 1 = 0.89293. As a ratio
    // it does not depend on the pressure unit.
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
    // Fixes the sign of the diff column, shown minus reference, which is negative here because the
    // calculator's pressure is the lower one.
    EXPECT_NEAR(CellNumber(top, "Pstat diff (inHg)"), shown - reference, 1e-6);
    // Bounded on both sides: the gap must lie between 0.8 % and 1.5 %. Without a lower bound on
    // its size, a reference column that merely repeated the shown figure would pass.
    EXPECT_LT(shown / reference - 1.0, -0.008);
    EXPECT_GT(shown / reference - 1.0, -0.015);

    // A delta's reference is the same central difference on the exact relations.
    const Parsed delta = Csv({"delta", "altitude", "0", "1000", "--reference"});
    EXPECT_NEAR(CellNumber(delta, "Pstat change ref (inHg)"), 1.0814, 1e-4);
    // The usual three columns, then the reference and the difference.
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
        // Worked out in the table from the unit's definition, so the expected figure does not go
        // through the program's own conversion.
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
        // a0 comes to about 661.4786 kt. The formula holds below Mach 1, and both rows qualify:
        // about 250 kt and 540 kt.
        const double qcHpa =
            1013.25 * (std::pow(1.0 + 0.2 * std::pow(row.knots / a0Knots, 2.0), 3.5) - 1.0);
        // The tolerance is tight enough to tell an exact factor from a rounded one. Near 250 kt
        // the impact pressure grows by about 0.026 inHg per knot, so an airspeed wrong by a
        // hundredth of a knot shifts it by some 0.00026 inHg, far more than 1e-6.
        EXPECT_NEAR(CellNumber(parsed, "Pdin ref (inHg)"), qcHpa / hpaPerInHg, 1e-6);
    }
}

TEST(Reference, AboveMach4OnlyTheAtmosphereModelSeparatesMachFromTheExactOne)
{
    // Rows whose Mach lies between where the last cubic meets the exact relation (4.0095) and
    // the box's top (10), at altitudes up to 100000 ft, where the three layers are still close
    // to the standard atmosphere.
    int rows = 0;
    // Seven altitudes with 29 airspeeds each, 203 rows in all. Most of the range is swept without
    // knowing beforehand which rows land above Mach 4; the test below picks them out.
    for (int feet = 40000; feet <= 100000; feet += 10000) {
        const Parsed parsed = Csv({"table", "airspeed", "300", "1000", "25", "--altitude",
                                   std::to_string(feet), "--reference"});
        for (std::size_t k = 0; k < parsed.rows.size(); ++k) {
            const double exact = core::ParseNumber(parsed.Cell(k, "Mach ref"));
            // Selected by the exact Mach, not the shown one, so an error in the shown figure can't
            // take its own row out of the check. The upper bound leaves out rows where the box is
            // held at 10 and the difference would measure the limit instead of the model.
            if (exact > 4.0095 && exact < 10.0) {
                SCOPED_TRACE(std::to_string(feet) + " ft, " + parsed.Cell(k, "Airspeed (kts)"));
                EXPECT_LT(std::fabs(core::ParseNumber(parsed.Cell(k, "Mach diff"))), 0.001);
                ++rows;
            }
        }
    }
    // Guards against an empty pass: if the sweep or the filter stopped finding such rows, the loop
    // would check nothing and still succeed.
    EXPECT_GT(rows, 50);
}

} // namespace
