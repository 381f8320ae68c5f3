// delta altitude / delta airspeed: the delta window's figures, its refusals as errors.
#include "cli/delta_cmd.h"

#include "cli/command.h"
#include "cli/held.h"
#include "core/delta.h"
#include "core/display_physics.h"
#include "core/number_text.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

namespace cli {

namespace {

// One step command's arguments, both numbers kept as typed text so that the window's own limits
// apply to them. AddDeltaKind binds the parser to an instance and stores a closure in the
// invocation. When that closure runs, DeltaTable hands the texts to DeltaWindowFigures, which
// types them into a session, and lays the figures out as one row. A refused step leaves as a
// UsageError before there is a table.
struct DeltaOptions
{
    bool altitudeStep = true;
    UnitChoice units;
    OutputOptions output;
    std::string reference;
    std::string delta;
};

Table DeltaTable(const DeltaOptions& options)
{
    // The two words go only into messages: a REF of 130000 against a limit of 120000 ft gives the
    // note "REF 130000 is beyond the window's limit; held at 120000 ft", and a refused step is
    // called "the altitude delta".
    DeltaFigures figures = DeltaWindowFigures(options.units, options.altitudeStep,
                                              options.reference, "REF", options.delta, "delta");
    TableBuilder builder(
        {{options.altitudeStep ? "Altitude" : "Airspeed", figures.stepUnitName},
         {"Delta", figures.stepUnitName},
         {options.altitudeStep ? "Pstat change" : "Pdin change", figures.pressureName, true}},
        options.output.reference);
    builder.AddRow({figures.referenceText, figures.deltaText, figures.changeText},
                   {figures.referenceChange});
    for (std::string& note : figures.notes) {
        builder.AddNote(std::move(note));
    }
    return builder.Take();
}

void AddDeltaKind(CLI::App& delta, Invocation& invocation, bool altitudeStep)
{
    const auto fill = [&invocation, altitudeStep](CLI::App* sub) {
        // Shared because the parser writes into these strings after fill has returned, and the
        // table is made later still. The pointer copies held by the closures below keep them
        // alive.
        auto options = std::make_shared<DeltaOptions>();
        options->altitudeStep = altitudeStep;
        const LimitTexts& limits = WindowLimits();
        std::string help;
        if (altitudeStep) {
            AddNumberOption(*sub, "REF", options->reference, "Reference altitude")->required();
            AddNumberOption(*sub, "DELTA", options->delta,
                            "Altitude step, 0 to " + limits.altitudeDeltaFeet + " ft")
                ->required();
            // Pressure falls with height, so the lower altitude's pressure comes first: for REF 0
            // and DELTA 1000 the change is half of the pressure at -1000 less that at 1000, a
            // positive figure.
            help = "REF is typed into the main window's altitude box (with the airspeed 0), the "
                   "delta window is opened and DELTA is typed into its altitude box and confirmed "
                   "with Enter. The change is half the static pressure at REF - DELTA less that at "
                   "REF + DELTA, so it is positive for a positive DELTA. REF beyond the window's "
                   "limits (" +
                   limits.altitudeFeet +
                   " ft) is held there, as the window holds it.\n"
                   "\n"
                   "Refused, as the window refuses it with \"" +
                   core::NotCorrectValueMessage +
                   "\": a negative DELTA "
                   "or one above " +
                   limits.altitudeDeltaFeet +
                   " ft.\n"
                   "\n"
                   "Columns: Altitude, Delta, Pstat change.\n"
                   "\n"
                   "Examples:\n"
                   "  velmora-cli delta altitude 0 1000\n"
                   "  velmora-cli delta altitude 10000 100 --pressure-unit hPa --reference\n";
        } else {
            AddNumberOption(*sub, "REF", options->reference, "Reference airspeed")->required();
            AddNumberOption(*sub, "DELTA", options->delta,
                            "Airspeed step, no larger in size than REF nor than " +
                                limits.airspeedDeltaKnots + " kt")
                ->required();
            // The two pressures stand in the reverse order of the altitude text, as impact
            // pressure grows with airspeed: REF 100 and DELTA 10 give half of the pressure at 110
            // less that at 90.
            help = "REF is typed into the main window's airspeed box (with the altitude 0), the "
                   "delta window is opened and DELTA is typed into its airspeed box and confirmed "
                   "with Enter. The change is half the impact pressure at REF + DELTA less that "
                   "at REF - DELTA. REF beyond the window's limits (" +
                   limits.airspeedKnots +
                   " kt) is held there, "
                   "as the window holds it.\n"
                   "\n"
                   "Refused, as the window refuses it with \"" +
                   core::NotCorrectValueMessage +
                   "\": a DELTA larger in "
                   "size than REF or than " +
                   limits.airspeedDeltaKnots +
                   " kt. At a REF of 0 the window takes no airspeed "
                   "delta at all, which is an error too.\n"
                   "\n"
                   "Columns: Airspeed, Delta, Pdin change.\n"
                   "\n"
                   "Examples:\n"
                   "  velmora-cli delta airspeed 100 10\n"
                   "  velmora-cli delta airspeed 250 10 --pressure-unit hPa --format json\n";
        }
        AddUnitOptions(*sub, options->units);
        AddOutputOptions(*sub, options->output);
        sub->footer(Wrapped(help + "\n" + OutputHelp("the reference and the delta shown")));
        // Only records what to run, so a refused DELTA shows up when tabulate is called, not
        // during parsing. output is a plain pointer into options, valid as long as a closure
        // holding the shared pointer lives.
        sub->callback([options, &invocation, altitudeStep] {
            invocation.command = altitudeStep ? "delta altitude" : "delta airspeed";
            invocation.tabulate = [options] { return DeltaTable(*options); };
            invocation.output = &options->output;
        });
    };
    if (altitudeStep) {
        AddCommand(delta, "altitude",
                   "Static-pressure change for an altitude step of +/-DELTA around REF", fill);
    } else {
        AddCommand(delta, "airspeed",
                   "Impact-pressure change for an airspeed step of +/-DELTA around REF", fill);
    }
}

} // namespace

// Drives a session local to the call and reads back its boxes. The texts are what the window
// shows; the two changes are worked out again from those texts, unrounded, for callers that need
// more digits or the exact relations.
DeltaFigures DeltaWindowFigures(const UnitChoice& units, bool altitudeStep,
                                const std::string& reference, const std::string& referenceName,
                                const std::string& step, const std::string& stepWord)
{
    core::Session session = StartCalculator(units, true);
    DeltaFigures figures;
    // The other box gets an explicit 0, so the result does not rest on the value the session
    // started with. Both boxes are filled before the delta window opens, as its reference texts
    // come from them.
    TypeNoting(session, core::Altitude, referenceName, altitudeStep ? reference : "0",
               figures.notes);
    TypeNoting(session, core::Airspeed, referenceName, altitudeStep ? "0" : reference,
               figures.notes);
    session.OpenDelta();

    const core::CalcState& state = session.State();
    const core::CurrentUnitNamesRecord& names = state.CurrentUnitNames;
    const LimitTexts& limits = WindowLimits();
    constexpr core::Relations exact = core::Relations::Exact;
    figures.pressureName = names.PressureName;
    // Kept as a reference because feet1, feet2 and their airspeed counterparts are read through it
    // after EnterDelta has run; a copy taken here would hold the texts from before the step.
    const core::DeltaTexts& texts = session.Delta().Texts();
    if (altitudeStep) {
        figures.stepUnitName = names.AltitudeName;
        if (session.EnterDelta(core::DeltaBand::Altitude, step)) {
            throw UsageError(core::NotCorrectValueMessage + ": the altitude " + stepWord +
                             " must be from 0 to " + limits.altitudeDeltaFeet + " feet");
        }
        figures.referenceText = core::Trimmed(texts.feet0);
        figures.deltaText = texts.feet1;
        figures.changeText = texts.feet2;
        // Read back from the window's texts, not from the arguments: a reference of 130000 held at
        // 120000 is worked out at 120000, in agreement with the row shown.
        const double ref = core::ParseNumber(texts.feet0);
        const double delta = core::ParseNumber(texts.feet1);
        figures.change = core::AltitudeStepChange(state, ref, delta);
        figures.referenceChange = core::AltitudeStepChange(state, ref, delta, exact);
        return figures;
    }
    figures.stepUnitName = names.AirspeedName;
    // Tested before the step is entered, so that a zero airspeed gets its own message and not the
    // one about size.
    if (!texts.knots1Enabled) {
        throw UsageError("at an airspeed of 0 the delta window takes no airspeed " + stepWord);
    }
    // At a reference of 100 a step of 120 is refused for being over 100. The message quotes the
    // reference box, which shows the held value when the argument was beyond the limit.
    if (session.EnterDelta(core::DeltaBand::Airspeed, step)) {
        throw UsageError(core::NotCorrectValueMessage + ": the airspeed " + stepWord +
                         " must be no larger in size than the reference airspeed (" +
                         core::Trimmed(texts.knots0) + " " + names.AirspeedName + ") nor than " +
                         limits.airspeedDeltaKnots + " kts");
    }
    figures.referenceText = core::Trimmed(texts.knots0);
    figures.deltaText = texts.knots1;
    figures.changeText = texts.knots2;
    const double ref = core::ParseNumber(texts.knots0);
    const double delta = core::ParseNumber(texts.knots1);
    figures.change = core::AirspeedStepChange(state, ref, delta);
    figures.referenceChange = core::AirspeedStepChange(state, ref, delta, exact);
    return figures;
}

void AddDeltaCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* delta) {
        // Exactly one kind must follow. delta sets no callback of its own, so without this a bare
        // "delta" would parse and leave the invocation with nothing to tabulate.
        delta->require_subcommand(1);
        delta->footer(Wrapped("Run 'velmora-cli delta altitude --help' or 'velmora-cli delta "
                              "airspeed --help' for their inputs and refusals.\n"
                              "\n"
                              "Example:\n"
                              "  velmora-cli delta altitude 0 1000\n"));
        AddDeltaKind(*delta, invocation, true);
        AddDeltaKind(*delta, invocation, false);
    };
    AddCommand(app, "delta", "The delta window's pressure change for an altitude or airspeed step",
               fill);
}

} // namespace cli
