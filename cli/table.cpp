// table altitude / table airspeed: one row per test point, each the window's figures for that
// value typed.
#include "cli/air_data_columns.h"
#include "cli/command.h"
#include "cli/held.h"
#include "core/number_text.h"
#include "core/units.h"
#include "sheets/published_tables.h"

#include <CLI/CLI.hpp>
#include <cassert>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace cli {

namespace {

// Bounds both ways of giving rows. 0 to 9999 in steps of 1 is 10000 rows and passes; 0 to 10000 is
// one too many and is refused.
constexpr std::size_t MostRows = 10000;

// Filled while the command line is parsed and read when the table is made. Numbers stay as text so
// that a row or context value reaches its box as the user wrote it. An empty string means the
// option was not given; RowTexts and TabulateRows both rely on that.
struct TableOptions
{
    bool altitudeRows = true; // else airspeed rows
    UnitChoice units;
    OutputOptions output;
    TemperatureOptions temperature;
    std::string from;
    std::string to;
    std::string step;
    std::string points;
    std::string context; // the airspeed of an altitude table, the altitude of an airspeed table
};

// Text that NumberArgument cannot read counts as 0 here instead of raising an error, so an
// unreadable STEP meets the refusal of 0 in RangeTexts.
double Number(const std::string& text)
{
    return NumberArgument(text).value_or(0.0);
}

// FROM, FROM + STEP, ... up to TO, each computed from FROM so that no error accumulates; TO
// itself ends the list when a step lands on it to within a hair.
std::vector<std::string> RangeTexts(const TableOptions& options)
{
    const double from = Number(options.from);
    const double to = Number(options.to);
    const double step = Number(options.step);
    // Must come before the division by step below.
    if (step == 0.0) {
        throw UsageError("STEP must not be 0");
    }
    // A step that points away from TO would make the quotient below negative, and a negative count
    // cannot be converted to size_t. FROM equal to TO passes with either sign and gives one row.
    if ((to > from && step < 0.0) || (to < from && step > 0.0)) {
        throw UsageError(to > from ? "STEP must be positive when TO is above FROM"
                                   : "STEP must be negative when TO is below FROM");
    }
    // A tolerance in steps, not in the row's unit. From 0 to 0.3 by 0.1 the quotient comes out as
    // 2.9999999999999996; without the hair, floor would give 2 and the row for 0.3 would be lost.
    constexpr double hair = 1e-9;
    const double steps = (to - from) / step;
    // Tested before the conversion to size_t, which is undefined for a double too large for it.
    // The negated comparison also refuses a quotient that is not a number.
    if (!(steps + hair < static_cast<double>(MostRows))) {
        throw UsageError("FROM TO STEP give more than " + std::to_string(MostRows) + " rows");
    }
    // One more than the whole steps, because FROM is a row too. From 0 to 10 by 4 the quotient is
    // 2.5, so the rows are 0, 4 and 8, and TO is not among them.
    const auto count = static_cast<std::size_t>(std::floor(steps + hair)) + 1;
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        double value = from + static_cast<double>(k) * step;
        // Writes TO itself when the last row lands on it: 3 * 0.1 is 0.30000000000000004, which
        // would otherwise show up as the row's text. The tolerance scales with the step, so that
        // it means the same for small and large steps.
        if (k + 1 == count && std::fabs(value - to) <= hair * std::fabs(step)) {
            value = to;
        }
        texts.push_back(core::NumberText(value));
    }
    return texts;
}

// Either the altimeter's scale-error altitudes or the user's own list. List items are checked but
// kept as written, in their order and with duplicates, so that the row types just what was given.
std::vector<std::string> PointTexts(const TableOptions& options)
{
    std::vector<std::string> texts;
    if (options.points == "altimeter") {
        if (!options.altitudeRows) {
            throw UsageError("the altimeter points are altitudes; use them with table altitude");
        }
        // The table holds feet, but the text is typed into a box that reads the chosen unit, so it
        // is converted first: 1000 ft becomes 304.8.
        const bool metres = options.units.altitude == "m";
        for (const sheets::ScalePoint& point : sheets::ScaleErrorTable) {
            const double feet = point.altitudeFeet;
            texts.push_back(core::NumberText(metres ? feet * core::ExactMetresPerFoot : feet));
        }
        return texts;
    }
    for (std::string_view item : core::ListItems(options.points)) {
        if (!NumberArgument(item)) {
            throw UsageError("--points: \"" + std::string(item) +
                             "\" is not a number (give numbers separated by commas, or "
                             "altimeter)");
        }
        // Tested before the item is added: the 10000th still goes in, and the next one throws.
        if (texts.size() == MostRows) {
            throw UsageError("--points gives more than " + std::to_string(MostRows) + " rows");
        }
        texts.emplace_back(item);
    }
    return texts;
}

// Settles which of the two ways of giving rows was used. Mixing them is refused even when only one
// of FROM, TO and STEP stands beside --points, since neither could then be preferred without
// guessing.
std::vector<std::string> RowTexts(const TableOptions& options)
{
    // Each comparison adds 0 or 1, so this is how many of the three were given; one or two of them
    // are refused below just as none is.
    const int given = !options.from.empty() + !options.to.empty() + !options.step.empty();
    if (!options.points.empty()) {
        if (given > 0) {
            throw UsageError("give either FROM TO STEP or --points, not both");
        }
        return PointTexts(options);
    }
    if (given < 3) {
        throw UsageError("give FROM TO STEP, or --points");
    }
    return RangeTexts(options);
}

// The exact relations' value for a pressure or Mach box.
double ReferenceOf(const ReferenceFigures& figures, core::ParamIndex index)
{
    // Mach leaves the switch and shares the return at the end. Altitude and airspeed stop a debug
    // build; the caller asks only for fields marked comparable, and those two are not.
    switch (index) {
    case core::Pstat:
        return figures.pstat;
    case core::Pdin:
        return figures.pdin;
    case core::Ptot:
        return figures.ptot;
    case core::MachNo:
        break;
    case core::Altitude:
    case core::Airspeed:
        assert(false && "altitude and airspeed have no reference column");
        break;
    }
    return figures.mach;
}

// Sets up one session as the context, then copies it for each row, so that no row depends on the
// one before it. Values the window held back and notes from the context boxes are gathered on the
// way and added after the rows.
Table TabulateRows(const TableOptions& options)
{
    // Done first, so that a mistake in the row options is reported before a calculator is started.
    const std::vector<std::string> rows = RowTexts(options);
    core::Session context = StartCalculator(options.units, true);
    const std::string contextText = options.context.empty() ? "0" : options.context;
    std::vector<std::string> notes;
    // Both boxes are typed, altitude before airspeed, the order the help text promises. The box
    // the rows will fill starts at 0; the other takes the context value.
    TypeNoting(context, core::Altitude, "--altitude", options.altitudeRows ? "0" : contextText,
               notes);
    TypeNoting(context, core::Airspeed, "--airspeed", options.altitudeRows ? contextText : "0",
               notes);

    // The typed box first, the other context box, then the figures that follow from them.
    const core::CurrentUnitNamesRecord& names = context.State().CurrentUnitNames;
    // The last member marks a field as comparable, which gives it a reference figure. These two
    // are inputs, so there is nothing to compare them with.
    const TableBuilder::Field altitude = {"Altitude", names.AltitudeName, false};
    const TableBuilder::Field airspeed = {"Airspeed", names.AirspeedName, false};
    const core::ParamIndex typed = options.altitudeRows ? core::Altitude : core::Airspeed;
    // shown and the first entries of fields run in parallel: the row loop uses one index for both,
    // so a box added to one list needs its field at the same place in the other.
    std::vector<core::ParamIndex> shown;
    std::vector<TableBuilder::Field> fields;
    if (options.altitudeRows) {
        shown = {core::Altitude, core::Airspeed, core::Pstat, core::Ptot};
        fields = {altitude,
                  airspeed,
                  {"Pstat", names.PressureName, true},
                  {"Ptot", names.PressureName, true}};
    } else {
        shown = {core::Airspeed, core::Altitude, core::Pdin, core::Ptot, core::MachNo};
        fields = {airspeed,
                  altitude,
                  {"Pdin", names.PressureName, true},
                  {"Ptot", names.PressureName, true},
                  {"Mach", "", true}};
    }

    const AirDataColumns airData(options.temperature, context.State());
    // Before the builder is made, so that the builder gets the complete list of fields. shown is
    // not extended with it; those further texts come from AddTexts in the loop.
    airData.AddFields(fields);
    TableBuilder builder(fields, options.output.reference);
    builder.Reserve(rows.size());
    std::vector<std::string> texts(shown.size());
    std::vector<double> references;
    HeldRows held;
    for (const std::string& text : rows) {
        // Each row starts again from the context, as if the window had just been set up.
        core::Session row = context;
        row.Type(typed, text);
        // Needs the session after the typing, to compare the text asked for with what the box now
        // holds.
        held.Check(row, typed, text);
        references.clear();
        const ReferenceFigures figures =
            builder.WithReference() ? ReferenceForShown(row) : ReferenceFigures{};
        // Cuts off whatever AddTexts appended for the row before, so that one vector can serve all
        // rows.
        texts.resize(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            texts[i] = row.Text(shown[i]);
            // Pushed in field order and only for comparable fields: two figures per altitude row
            // (Pstat, Ptot), three per airspeed row (Pdin, Ptot, Mach).
            if (builder.WithReference() && fields[i].comparable) {
                references.push_back(ReferenceOf(figures, shown[i]));
            }
        }
        airData.AddTexts(texts, row.Texts());
        builder.AddRow(texts, references);
    }
    for (std::string& note : notes) {
        builder.AddNote(std::move(note));
    }
    if (std::optional<std::string> note = held.Note()) {
        builder.AddNote(std::move(*note));
    }
    return builder.Take();
}

// The row limit and the window's limits are put in from the values themselves, so the help follows
// when they change.
std::string RowsHelp()
{
    const LimitTexts& limits = WindowLimits();
    return "Rows run from FROM to TO in steps of STEP, both ends included (TO when a step lands on "
           "it); STEP must not be 0 and must point from FROM to TO. --points gives the rows "
           "instead, "
           "as numbers separated by commas. At most " +
           std::to_string(MostRows) +
           " rows.\n"
           "\n"
           "Each row is the window's figures after the same edits: start-up, clicks on the unit "
           "labels "
           "until they show the units asked for, the altitude and then the airspeed typed into "
           "their "
           "boxes (the context option, or 0), then the row's value typed into its box. A row value "
           "beyond the window's limits is held there, as the window holds it, and the row shows "
           "the "
           "held value (altitude " +
           limits.altitudeFeet + " ft, airspeed " + limits.airspeedKnots +
           " kt).\n"
           "\n";
}

// "-1000, 0, 500, ... and 50000"
std::string AltimeterPointsText()
{
    std::string text;
    const std::size_t count = sheets::ScaleErrorTable.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The first entry is tested before the last, so that a table of one point would get no
        // separator at all. Three points a, b and c read "a, b and c".
        text += (i == 0           ? ""
                 : i + 1 == count ? " and "
                                  : ", ") +
                core::NumberText(sheets::ScaleErrorTable[i].altitudeFeet);
    }
    return text;
}

// The three range values are positional and told apart by their order, FROM, TO, STEP; that they
// go together is checked later, in RowTexts.
void AddRowOptions(CLI::App& sub, TableOptions& options)
{
    AddNumberOption(sub, "FROM", options.from, "First row's value");
    AddNumberOption(sub, "TO", options.to, "Last row's value");
    AddNumberOption(sub, "STEP", options.step, "Step between rows, signed");
    sub.add_option("--points", options.points, "Test points instead of FROM TO STEP")
        ->type_name("LIST");
}

// Builds either subcommand; altitudeRows decides the context option, the help and the columns
// described.
void AddRowsCommand(CLI::App& table, Invocation& invocation, bool altitudeRows)
{
    const auto fill = [&invocation, altitudeRows](CLI::App* sub) {
        // Shared, because the parser writes into these fields after this function has returned.
        // The callback's copy keeps them alive until then.
        auto options = std::make_shared<TableOptions>();
        options->altitudeRows = altitudeRows;
        AddRowOptions(*sub, *options);
        if (altitudeRows) {
            AddNumberOption(*sub, "--airspeed", options->context,
                            "Calibrated airspeed for every row (default 0)");
        } else {
            AddNumberOption(*sub, "--altitude", options->context,
                            "Pressure altitude for every row (default 0)");
        }
        AddTemperatureOptions(*sub, options->temperature);
        AddUnitOptions(*sub, options->units);
        AddOutputOptions(*sub, options->output);
        const std::string help =
            altitudeRows
                ? RowsHelp() +
                      "--points altimeter gives the altimeter scale-error test altitudes: " +
                      AltimeterPointsText() +
                      " ft; with "
                      "--altitude-unit m each is typed as its equivalent in meters.\n"
                      "\n"
                      "Columns: Altitude, Airspeed, Pstat, Ptot.\n"
                      "\n"
                      "Examples:\n"
                      "  velmora-cli table altitude -1000 10000 1000\n"
                      "  velmora-cli table altitude --points altimeter --pressure-unit hPa\n"
                      "  velmora-cli table altitude 0 120000 10000 --reference --format csv -o "
                      "alt.csv\n"
                : RowsHelp() +
                      "Columns: Airspeed, Altitude, Pdin, Ptot, Mach.\n"
                      "\n"
                      "Examples:\n"
                      "  velmora-cli table airspeed 50 450 50 --altitude 10000\n"
                      "  velmora-cli table airspeed --points 60,80,100,150 --airspeed-unit kmh\n";
        sub->footer(Wrapped(
            help + "\n" + TemperatureHelp() + "\n" +
            OutputHelp("the altitude and the airspeed each row shows (held values included)")));
        // Only records what to run, and computes nothing during parsing. The output pointer leads
        // into the same options object that the tabulate closure holds, so it stays valid as long
        // as that closure does.
        sub->callback([options, &invocation, altitudeRows] {
            invocation.command = altitudeRows ? "table altitude" : "table airspeed";
            invocation.tabulate = [options] { return TabulateRows(*options); };
            invocation.output = &options->output;
        });
    };
    if (altitudeRows) {
        AddCommand(table, "altitude",
                   "Static and total pressure for each altitude, at a given airspeed", fill);
    } else {
        AddCommand(table, "airspeed",
                   "Impact and total pressure and Mach for each airspeed, at an altitude", fill);
    }
}

} // namespace

// invocation is captured by reference down to the subcommands' callbacks, so it must outlive the
// parsing of app.
void AddTableCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* table) {
        // Exactly one subcommand has to follow, so "table" alone is a usage error.
        table->require_subcommand(1);
        table->footer(Wrapped("Run 'velmora-cli table altitude --help' or 'velmora-cli table "
                              "airspeed --help' for their rows and columns.\n"
                              "\n"
                              "Example:\n"
                              "  velmora-cli table altitude --points altimeter --airspeed 0\n"));
        AddRowsCommand(*table, invocation, true);
        AddRowsCommand(*table, invocation, false);
    };
    AddCommand(app, "table", "Tables of test points: pressures per altitude or per airspeed", fill);
}

} // namespace cli
