// leak: the pressure rate that matches a climb or an airspeed rate, through the delta window's
// central difference with the rate of one minute as its step.
#include "cli/command.h"
#include "cli/delta_cmd.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

namespace cli {

namespace {

// Arguments of one leak run as typed text. Exactly one of altitude and airspeed may be filled, and
// which one it is decides the kind of step. LeakTable passes that reference and the rate to
// DeltaWindowFigures, the same path the delta command takes, and relabels the result per minute.
struct LeakOptions
{
    UnitChoice units;
    OutputOptions output;
    std::string altitude;
    std::string airspeed;
    std::string rate;
};

Table LeakTable(const LeakOptions& options)
{
    const bool altitudeStep = !options.altitude.empty();
    // Equal values mean both or neither were given: with neither it is false == false, with both
    // true == true. The parser already refuses both, so this is what catches neither.
    if (altitudeStep == !options.airspeed.empty()) {
        throw UsageError("give one of --altitude or --airspeed");
    }
    // The rate serves as the step unscaled, because a step of R is one minute's worth. --altitude
    // 35000 --rate 1000 takes half the difference between the pressures at 34000 and 36000, which
    // is the change over 1000 ft. A negative altitude rate is refused like a negative delta.
    DeltaFigures figures = DeltaWindowFigures(
        options.units, altitudeStep, altitudeStep ? options.altitude : options.airspeed,
        altitudeStep ? "--altitude" : "--airspeed", options.rate, "rate");
    const std::string perMinute = "/min";
    TableBuilder builder(
        {{altitudeStep ? "Altitude" : "Airspeed", figures.stepUnitName},
         {"Rate", figures.stepUnitName + perMinute},
         {altitudeStep ? "Pstat rate" : "Pdin rate", figures.pressureName + perMinute, true}},
        options.output.reference);
    // The window rounds a change to its pressure box's decimals, which leaves a slow leak in
    // h.Pa or mmHg with a digit or two; a rate to check against needs more.
    constexpr int rateDigits = 4;
    // Starts from the unrounded change, where the delta command prints changeText as it stands.
    builder.AddRow({figures.referenceText, figures.deltaText,
                    SignificantText(figures.change, figures.changeText, rateDigits)},
                   {figures.referenceChange});
    for (std::string& note : figures.notes) {
        builder.AddNote(std::move(note));
    }
    return builder.Take();
}

std::string LeakHelp()
{
    // The limits quoted below come from the same source as those in the refusal messages, so the
    // two agree.
    const LimitTexts& limits = WindowLimits();
    return "The pressure change per minute that matches a rate: with --altitude H, a climb or "
           "descent of R altitude units per minute at H gives the static-pressure rate; with "
           "--airspeed V, an airspeed change of R airspeed units per minute at V gives the "
           "impact-pressure rate. A leak limit in ft/min or kt/min thus becomes the pressure rate "
           "to "
           "check against.\n"
           "\n"
           "The figure is the delta window's, with R as its step: H (or V) typed into the main "
           "window's box, the delta window opened, R typed into its box and Enter pressed; the "
           "change is the central difference over H - R and H + R (for an airspeed, V + R and V - "
           "R), "
           "whose step is one minute's worth, given with at least four significant digits (more "
           "than the window's box shows for a slow leak in hPa or mmHg). Its limits are the "
           "window's: R from 0 to " +
           limits.altitudeDeltaFeet +
           " ft/min at an "
           "altitude, "
           "no larger in size than V nor than " +
           limits.airspeedDeltaKnots +
           " kt/min at an airspeed, and no airspeed rate at all "
           "at V = 0.\n"
           "\n"
           "Columns: Altitude (or Airspeed), Rate, Pstat rate (or Pdin rate).\n"
           "\n"
           "Examples:\n"
           "  velmora-cli leak --altitude 35000 --rate 1000\n"
           "  velmora-cli leak --airspeed 250 --rate 5 --pressure-unit hPa --reference\n";
}

} // namespace

void AddLeakCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* leak) {
        auto options = std::make_shared<LeakOptions>();
        CLI::Option* altitude = AddNumberOption(*leak, "--altitude", options->altitude,
                                                "Pressure altitude of a static-pressure leak test");
        CLI::Option* airspeed =
            AddNumberOption(*leak, "--airspeed", options->airspeed,
                            "Calibrated airspeed of an impact-pressure leak test");
        // One call bars the pair in either order. Neither option is marked required, since the
        // parser would then insist on that one; LeakTable checks that one was given.
        altitude->excludes(airspeed);
        AddNumberOption(*leak, "--rate", options->rate,
                        "Altitude or airspeed change per minute, in the selected unit")
            ->required();
        AddUnitOptions(*leak, options->units);
        AddOutputOptions(*leak, options->output);
        leak->footer(Wrapped(LeakHelp() + "\n" +
                             OutputHelp("the altitude (or airspeed) and the rate shown")));
        // The closure stored in tabulate holds the shared options, so the output pointer set
        // beside it stays valid while the invocation keeps that closure.
        leak->callback([options, &invocation] {
            invocation.command = "leak";
            invocation.tabulate = [options] { return LeakTable(*options); };
            invocation.output = &options->output;
        });
    };
    AddCommand(app, "leak", "Pressure change per minute for a leak limit in ft/min or kt/min",
               fill);
}

} // namespace cli
