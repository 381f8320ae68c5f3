// crossover: the pressure altitude where an airspeed limit hands over to a Mach limit (VMO to
// MMO), from the exact standard-atmosphere relations.
#include "core/crossover.h"

#include "cli/command.h"
#include "core/session.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

namespace cli {

namespace {

// Exact by definition of the international foot: 10000 ft is 3048 m.
constexpr double MetresPerFoot = 0.3048;

// Both limits are kept as typed, so that messages and results can quote them without reformatting.
struct CrossoverOptions
{
    std::string cas;
    std::string mach;
    std::string format = "text";
};

// Plain decimal notation with a fixed number of places: 1234.567 with 2 gives "1234.57". Output
// longer than the buffer would be cut short by snprintf, not written past its end.
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // "-0" of a value that rounds to zero reads as a sign that is not there.
    return std::string(text) == "-0" ? "0" : std::string(text);
}

// Checks both limits, computes the crossover, checks the altitude and only then prints. A refusal
// therefore writes to err alone and leaves out untouched, and the return value is the exit status.
int RunCrossover(const CrossoverOptions& options, std::ostream& out, std::ostream& err)
{
    // The calculator's own ranges: a crossover outside them is no altitude a tester sets.
    const core::CalcState& ranges = core::StartTables();
    const double highestKnots = ranges.RangeMax[core::Airspeed];
    const double highestMach = ranges.RangeMax[core::MachNo];
    const double lowestFeet = ranges.RangeMin[core::Altitude];
    const double highestFeet = ranges.RangeMax[core::Altitude];
    // Text that cannot be read as a number becomes 0, which the range checks below exclude, so it
    // ends in the same message as a value out of range.
    const double cas = NumberArgument(options.cas).value_or(0.0);
    const double mach = NumberArgument(options.mach).value_or(0.0);
    // Written as "not inside the range" rather than "outside it", because every comparison with
    // NaN is false and NaN is thus refused too. The Mach and altitude checks have the same form.
    if (!(cas > 0.0 && cas <= highestKnots)) {
        err << "velmora-cli crossover: --cas " << options.cas << " is not an airspeed from 0 to "
            << highestKnots << " kt (0 itself excluded)\n";
        return UsageStatus;
    }
    if (!(mach > 0.0 && mach <= highestMach)) {
        err << "velmora-cli crossover: --mach " << options.mach
            << " is not a Mach number from 0 to " << highestMach << " (0 itself excluded)\n";
        return UsageStatus;
    }
    const core::Crossover crossover = core::CrossoverOf(cas, mach);
    const std::string feet = Fixed(crossover.altitudeFeet, 0);
    // Two limits that are each in range can still cross at an altitude that is not, so the result
    // needs its own check. It compares the unrounded altitude, while the message shows whole feet.
    if (!(crossover.altitudeFeet >= lowestFeet && crossover.altitudeFeet <= highestFeet)) {
        err << "velmora-cli crossover: " << options.cas << " kt and Mach " << options.mach
            << " cross at " << feet << " ft, outside the " << Fixed(lowestFeet, 0) << " to "
            << Fixed(highestFeet, 0) << " ft the calculator covers\n";
        return UsageStatus;
    }
    // Converted from the unrounded altitude, not from the whole feet printed beside it: 27000.4 ft
    // gives 8229.72 m, where 27000 ft would give 8229.60.
    const std::string metres = Fixed(crossover.altitudeFeet * MetresPerFoot, 2);
    const std::string pressure = Fixed(crossover.pressureHpa, 2);
    // The two inputs are echoed from their typed text, while the results go in unquoted as
    // numbers. The altitude is known to be finite here, since the range check has passed.
    if (options.format == "json") {
        out << "{\n  \"casKnots\": " << JsonNumber(options.cas).value_or("null")
            << ",\n  \"mach\": " << JsonNumber(options.mach).value_or("null")
            << ",\n  \"altitudeFeet\": " << feet << ",\n  \"altitudeMetres\": " << metres
            << ",\n  \"pressureHpa\": " << pressure << "\n}\n";
    } else {
        out << "Crossover of " << options.cas << " kt CAS and Mach " << options.mach << "\n"
            << "Pressure altitude  " << feet << " ft (" << metres << " m)\n"
            << "Static pressure    " << pressure << " hPa\n"
            << "Below " << feet << " ft the airspeed is the limit; above it, the Mach number.\n";
    }
    // A stream keeps its failed state, so one test after the last write also catches an earlier
    // write that failed.
    return out ? 0 : WriteFailureStatus;
}

// The altitude range and the exit statuses are written out in this text, whereas RunCrossover
// takes its range from the start tables; a change to either has to be carried over by hand.
std::string CrossoverHelp()
{
    return "The pressure altitude at which a calibrated airspeed and a Mach number give the same "
           "true airspeed: where a VMO hands over to an MMO. Below it the airspeed is the "
           "tighter limit, above it the Mach number.\n"
           "\n"
           "The airspeed's impact pressure, referred to sea level, is the one the Mach number "
           "makes at the crossover's static pressure; that pressure gives the altitude in the "
           "standard atmosphere. Every step uses the exact relations (the isentropic pitot "
           "relation, Rayleigh's above Mach 1, the atmosphere's layers), not the calculator's "
           "fitted ones. The temperature drops out: the crossover is a pressure altitude on any "
           "day.\n"
           "\n"
           "Output: the altitude in feet (whole) and metres, and the static pressure in hPa. "
           "JSON keys: casKnots, mach, altitudeFeet, altitudeMetres, pressureHpa.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli crossover --cas 305 --mach 0.77\n"
           "  velmora-cli crossover --cas 311 --mach 0.78 --format json\n"
           "\n"
           "Exit status: 0 done; 1 the output could not be written; 2 bad arguments, or a "
           "crossover outside -15000 to 120000 ft.";
}

} // namespace

// Sets run rather than tabulate, because this command prints its own report and chooses its own
// exit status.
void AddCrossoverCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* crossover) {
        // Shared so that the strings the parser fills outlive this function; the callback and then
        // the run function each hold a copy of the pointer.
        auto options = std::make_shared<CrossoverOptions>();
        // Both limits are required, so parsing fails before RunCrossover is reached if either is
        // left out.
        AddNumberOption(*crossover, "--cas", options->cas, "Calibrated airspeed limit, in knots")
            ->required();
        AddNumberOption(*crossover, "--mach", options->mach, "Mach number limit")->required();
        // With only these two formats offered, RunCrossover tests for "json" and treats the other
        // case as text.
        AddFormatOption(*crossover, options->format, {"text", "json"});
        crossover->footer(Wrapped(CrossoverHelp()));
        crossover->callback([options, &invocation] {
            invocation.command = "crossover";
            // The input stream is part of the signature but goes unnamed, as nothing is read from
            // it.
            invocation.run = [options](std::istream&, std::ostream& out, std::ostream& err) {
                return RunCrossover(*options, out, err);
            };
        });
    };
    AddCommand(app, "crossover", "Altitude where a CAS limit and a Mach limit meet (VMO/MMO)",
               fill);
}

} // namespace cli
