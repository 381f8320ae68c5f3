// convert: one parameter set, all six shown, as the main window would show them.
#include "cli/air_data_columns.h"
#include "cli/command.h"
#include "cli/held.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <tuple>
#include <utility>

namespace cli {

namespace {

// Filled by the command-line parser and read later by ConvertTable. The numbers stay as typed
// text, and an empty string means the option was not given.
struct ConvertOptions
{
    UnitChoice units;
    OutputOptions output;
    TemperatureOptions temperature;
    std::string machMode = "kn";
    std::string altitude;
    std::string airspeed;
    std::string pstat;
    std::string pdin;
    std::string ptot;
    std::string mach;
};

// Replays the edits on a calculator session, then copies what its boxes show into a one-row table.
// The order of the edits matters, because a later edit can move boxes set by an earlier one.
Table ConvertTable(const ConvertOptions& options)
{
    core::Session session = StartCalculator(options.units, options.machMode == "kn");
    std::vector<std::string> notes;
    // Both context boxes are typed even when not given, so that every box carries the
    // engine's format rather than the plain text a unit click leaves.
    TypeNoting(session, core::Altitude, "--altitude",
               options.altitude.empty() ? "0" : options.altitude, notes);
    TypeNoting(session, core::Airspeed, "--airspeed",
               options.airspeed.empty() ? "0" : options.airspeed, notes);
    // Holds pointers into the options, which outlive this call. The parser lets at most one of the
    // four be given, so the order of the entries does not affect the result.
    const std::tuple<core::ParamIndex, const char*, const std::string*> set[] = {
        {core::Pstat, "--pstat", &options.pstat},
        {core::Pdin, "--pdin", &options.pdin},
        {core::Ptot, "--ptot", &options.ptot},
        {core::MachNo, "--mach", &options.mach}};
    for (const auto& [index, name, text] : set) {
        if (!text->empty()) {
            TypeNoting(session, index, name, *text, notes);
        }
    }

    const core::CurrentUnitNamesRecord& names = session.State().CurrentUnitNames;
    // The four fields flagged true are the ones that get a reference figure below, in the same
    // order: Pstat, Pdin, Ptot, Mach. Change the two lists together.
    std::vector<TableBuilder::Field> fields = {
        {"Pstat", names.PressureName, true},     {"Pdin", names.PressureName, true},
        {"Ptot", names.PressureName, true},      {"Altitude", names.AltitudeName, false},
        {"Airspeed", names.AirspeedName, false}, {"Mach", "", true}};
    const AirDataColumns airData(options.temperature, session.State());
    // Must come before the builder is made, so that the builder gets the headings together with
    // whatever the temperature options add. AddTexts does the same for the row, and the two have
    // to agree column for column.
    airData.AddFields(fields);
    TableBuilder builder(fields, options.output.reference);
    std::vector<double> references;
    // When no reference was asked for, the list stays empty and the row is added without those
    // figures.
    if (builder.WithReference()) {
        const ReferenceFigures figures = ReferenceForShown(session);
        references = {figures.pstat, figures.pdin, figures.ptot, figures.mach};
    }
    // A copy, because AddTexts is given both this list and the session's own texts, and the two
    // must not be the same object.
    std::vector<std::string> texts(session.Texts().begin(), session.Texts().end());
    airData.AddTexts(texts, session.Texts());
    builder.AddRow(texts, references);
    // Not const, since each note is moved into the table; the local list is not used afterwards.
    for (std::string& note : notes) {
        builder.AddNote(std::move(note));
    }
    return builder.Take();
}

// Describes the same sequence that ConvertTable carries out, so a change to the order or the
// defaults there needs one here. The limits are read from WindowLimits rather than written into
// the text.
std::string ConvertHelp()
{
    const LimitTexts& limits = WindowLimits();
    return "The edits are made as a user of the window makes them: start-up; clicks on each unit "
           "label until it shows the unit asked for; a click on the Mach-mode button for "
           "--mach-mode "
           "ft; --altitude typed into its box and left, then --airspeed (each 0 when not given); "
           "last "
           "the one of --pstat, --pdin, --ptot or --mach given. Every value is typed as given, in "
           "the "
           "units chosen, and a value beyond the window's limits is held there as the window holds "
           "it "
           "(altitude " +
           limits.altitudeFeet + " ft, airspeed " + limits.airspeedKnots + " kt, Mach " +
           limits.mach +
           " or 0). With --mach "
           "and --mach-mode kn the airspeed follows and the altitude stays; with ft the altitude "
           "follows and the airspeed stays.\n"
           "\n"
           "Prints one row: Pstat, Pdin, Ptot, Altitude, Airspeed and Mach, as the six boxes show "
           "them.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli convert --altitude 35000 --airspeed 250\n"
           "  velmora-cli convert --mach 0.8 --altitude 30000 --pressure-unit hPa\n"
           "  velmora-cli convert --mach 0.8 --airspeed 300 --mach-mode ft --altitude-unit m\n"
           "  velmora-cli convert --pstat 500 --pressure-unit hPa --reference --format csv\n";
}

} // namespace

void AddConvertCommand(CLI::App& app, Invocation& invocation)
{
    // Captures the invocation by reference, as does the callback below, so the caller must keep it
    // alive until parsing is over.
    const auto fill = [&invocation](CLI::App* convert) {
        // CLI11 writes parsed values into these members by reference, after this function has
        // returned. Shared ownership, held on by the callback, keeps them alive until then.
        auto options = std::make_shared<ConvertOptions>();
        AddNumberOption(*convert, "--altitude", options->altitude,
                        "Pressure altitude, typed first (default 0)");
        AddNumberOption(*convert, "--airspeed", options->airspeed,
                        "Calibrated airspeed, typed second (default 0)");
        CLI::Option* set[] = {
            AddNumberOption(*convert, "--pstat", options->pstat, "Static pressure, typed last"),
            AddNumberOption(*convert, "--pdin", options->pdin, "Impact pressure, typed last"),
            AddNumberOption(*convert, "--ptot", options->ptot, "Total pressure, typed last"),
            AddNumberOption(*convert, "--mach", options->mach, "Mach number, typed last"),
        };
        for (CLI::Option* one : set) {
            // Makes the four options mutually exclusive by pairing each with the other three,
            // twelve calls in all. The test for the same option is needed because CLI11 throws
            // when an option is told to exclude itself.
            for (CLI::Option* other : set) {
                if (one != other) {
                    one->excludes(other);
                }
            }
        }
        // Limited to two words, so ConvertTable can compare with "kn" and take anything else as
        // "ft".
        convert
            ->add_option("--mach-mode", options->machMode,
                         "What a Mach edit moves: kn the airspeed (altitude kept), ft the altitude "
                         "(airspeed kept); default kn")
            ->type_name("kn|ft")
            ->transform(OneOf({"kn", "ft"}));
        AddTemperatureOptions(*convert, options->temperature);
        AddUnitOptions(*convert, options->units);
        AddOutputOptions(*convert, options->output);
        convert->footer(Wrapped(ConvertHelp() + "\n" + TemperatureHelp() + "\n" +
                                OutputHelp("the altitude and the airspeed the boxes show")));
        // Runs once the arguments are parsed, and only records what to do; the conversion happens
        // when tabulate is called. The output member is a plain pointer into the options, which
        // stays valid because tabulate holds a share of them.
        convert->callback([options, &invocation] {
            invocation.command = "convert";
            invocation.tabulate = [options] { return ConvertTable(*options); };
            invocation.output = &options->output;
        });
    };
    AddCommand(app, "convert", "Set one parameter and print all six as the main window shows them",
               fill);
}

} // namespace cli
