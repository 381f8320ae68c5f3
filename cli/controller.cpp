// controller identify / read / set / vent: the bench's pressure controller driven from the
// shell, over the link --link names. Every check and every command is the driver's; this file
// only reads the options and writes what the driver gives.
#include "controller/controller.h"

#include "cli/calculator.h"
#include "cli/command.h"
#include "cli/controller_output.h"
#include "cli/stop_on_signal.h"
#include "core/number_text.h"
#include "sheets/altimeter_sheet.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace cli {

namespace {

using controller::ControllerError;
using controller::Role;

// One record for the options of all five controller commands; a command binds just the fields it
// offers, and the rest keep their defaults. Figures are held as text, with empty meaning not
// given, so that the code can tell an absent option from a typed 0, fall back to an environment
// variable or a default, and quote the user's own spelling in a refusal.
struct ControllerOptions
{
    std::string link;
    // Compared as text with "2" in SettingsOf; whatever else it holds counts as module 1.
    std::string staticModule = "1";
    std::string format = "text";
    // A module number, a role name or, for vent, "both". Left empty, it tells SetArgumentsOf that
    // the pair form of set may have been asked for.
    std::string module;
    // Empty has two meanings: read leaves the module in the unit it shows, while set, vent and
    // ground take inHg.
    std::string unit;
    // set
    std::string pressure;
    std::string staticPressure;
    std::string pitotPressure;
    std::string inLimits;
    std::string inLimitsTime;
    std::string timeout;
    std::string maxAltitude;
    std::string climbRate;
    std::string airspeedRate;
    std::string maxAirspeed;
    std::string timeScale;
    bool hold = false;
    // Set by the run for a hold: where its live lines go, and whether the hold was reached.
    std::ostream* live = nullptr;
    // Points at a local of RunController, which reads it after the work has ended to tell a signal
    // that ends a hold (status 0) from one that cuts the work short (a fault).
    bool* holding = nullptr;
};

// The set command's default wait until in limits, and vent's.
constexpr double DefaultSetTimeoutSeconds = 600;
// For one module only; vent with --module both goes through Ground and takes the longer default
// below.
constexpr double DefaultVentTimeoutSeconds = 300;
// Going to ground from the highest altitude a sheet allows takes some ten minutes at the pair's
// default rates; the vent comes on top.
constexpr double DefaultGroundTimeoutSeconds = 1800;
// The longest wait a command takes: a day. Beyond it a figure is a slip, not a plan.
constexpr double MostTimeoutSeconds = 86400;

// The names come from the option column of the driver's unit table, so a unit added there is
// accepted on the command line without a change here.
std::vector<std::string> UnitNames()
{
    std::vector<std::string> names;
    for (const controller::PressureUnitRow& row : controller::PressureUnitTable) {
        names.emplace_back(row.option);
    }
    return names;
}

// The option wins over the environment. FromEnvironment gives an empty text for a variable that is
// not set, so one set to nothing counts as absent too, and the UsageError follows before any link
// is opened.
std::string LinkOf(const ControllerOptions& options)
{
    if (!options.link.empty()) {
        return options.link;
    }
    const std::string shared = FromEnvironment("VELMORA_CONTROLLER");
    if (!shared.empty()) {
        return shared;
    }
    throw UsageError("give the controller's link with --link (or VELMORA_CONTROLLER)");
}

// The option name serves the message alone, so a caller may pass the name of an environment
// variable instead, as TimeScaleOf does, and the refusal then points at the place the figure came
// from.
double Figure(const std::string& text, const std::string& option)
{
    const std::optional<double> value = NumberArgument(text);
    if (!value) {
        throw UsageError(option + " \"" + text + "\" is not a number");
    }
    return *value;
}

// An empty result means the option was not given, and the driver then picks the rate; a text that
// is no number still throws, so a typing slip is not taken for an absent option.
std::optional<double> OptionalFigure(const std::string& text, const std::string& option)
{
    return text.empty() ? std::nullopt : std::optional<double>(Figure(text, option));
}

// Zero is refused and the upper bound is included: "0" and "86401" throw, "86400" passes. The
// fallbacks used in these commands (600, 300 and 1800) lie inside the range, so a refusal always
// has a typed text to quote.
double Seconds(const std::string& text, const std::string& option, double fallback)
{
    const double seconds = text.empty() ? fallback : Figure(text, option);
    // Written as a negated range rather than two comparisons joined by "or", so that a NaN, for
    // which every comparison is false, is refused as well. The other range checks here follow the
    // same form.
    if (!(seconds > 0.0 && seconds <= MostTimeoutSeconds)) {
        throw UsageError(option + " " + text + " s is not between 0 and " +
                         core::NumberText(MostTimeoutSeconds) + " s");
    }
    return seconds;
}

// A simulated controller run faster than real time is watched at its own pace: every wait and
// every read of both sides comes that many times sooner.
double TimeScaleOf(const ControllerOptions& options)
{
    // The text and the name of its source change together, so that a bad value is reported under
    // --time-scale or under the variable, whichever supplied it. The variable is not looked at
    // when the option is given.
    std::string text = options.timeScale;
    std::string option = "--time-scale";
    if (text.empty()) {
        text = FromEnvironment("VELMORA_CONTROLLER_TIME_SCALE");
        option = "VELMORA_CONTROLLER_TIME_SCALE";
    }
    if (text.empty()) {
        return 1.0;
    }
    const double scale = Figure(text, option);
    // The scale can only shorten waits: 1 is real time and the least allowed, so "0.5" is refused,
    // while "10" passes if MostTimeScale is at least 10.
    if (!(scale >= 1.0 && scale <= controller::MostTimeScale)) {
        throw UsageError(option + " " + text + " is not between 1 and " +
                         core::NumberText(controller::MostTimeScale));
    }
    return scale;
}

// Turns the texts into the settings the driver is opened with, and throws UsageError at the first
// bad one. It touches no device, so RunController can call it before connecting and SetArgumentsOf
// can call it again just to learn which module is the static one.
controller::ControllerSettings SettingsOf(const ControllerOptions& options)
{
    controller::ControllerSettings settings;
    settings.staticModule = options.staticModule == "2" ? 2 : 1;
    // A reference, so that the assignments below land in the settings that are returned.
    controller::SafetyLimits& limits = settings.limits;
    // The altitude limit always gets a value from the sheets' own maximum, which is also the most
    // the option may ask for: the option can lower the ceiling but not raise it. The airspeed
    // limit, by contrast, keeps the default of ControllerSettings unless the option is given.
    limits.maxAltitudeFeet = sheets::HighestMaxAltitudeFeet;
    if (!options.maxAltitude.empty()) {
        limits.maxAltitudeFeet = Figure(options.maxAltitude, "--max-altitude");
        if (!(limits.maxAltitudeFeet >= 0.0 &&
              limits.maxAltitudeFeet <= sheets::HighestMaxAltitudeFeet)) {
            throw UsageError("--max-altitude " + options.maxAltitude + " ft is not between 0 and " +
                             core::NumberText(sheets::HighestMaxAltitudeFeet) +
                             " ft, the highest a sheet allows");
        }
    }
    if (!options.maxAirspeed.empty()) {
        limits.maxAirspeedKnots = Figure(options.maxAirspeed, "--max-airspeed");
        // Zero is refused here though it is allowed for the altitude.
        if (!(limits.maxAirspeedKnots > 0.0 &&
              limits.maxAirspeedKnots <= controller::MostMaxAirspeedKnots)) {
            throw UsageError("--max-airspeed " + options.maxAirspeed +
                             " kt is not more than 0 and at most " +
                             core::NumberText(controller::MostMaxAirspeedKnots) + " kt");
        }
    }
    limits.climbFeetPerMinute = OptionalFigure(options.climbRate, "--climb-rate");
    limits.airspeedKnotsPerMinute = OptionalFigure(options.airspeedRate, "--airspeed-rate");
    // Both rates go through one check after parsing, with the option's name alongside for the
    // message. A rate that was not given is skipped, because its absence has a meaning of its own
    // and must not be refused as 0. The two literals differ in length, but std::pair's deduction
    // turns each into a const char*, which gives the list a single element type.
    for (const auto& [rate, option] :
         {std::pair{limits.climbFeetPerMinute, "--climb-rate"},
          std::pair{limits.airspeedKnotsPerMinute, "--airspeed-rate"}}) {
        if (rate && !(*rate > 0.0)) {
            throw UsageError(std::string(option) + " must be more than 0");
        }
    }
    return settings;
}

// Expects one of the four names and does not check it: any other text, such as "both" or an empty
// one, would be taken as if it were "2". Callers must rule those out first.
Role RoleOf(const std::string& module, const controller::ControllerSettings& settings)
{
    if (module == "static" || module == "pitot") {
        return module == "static" ? Role::Static : Role::Pitot;
    }
    // Equal answers mean the static side. With static module 1, "1" gives true == true, static,
    // and "2" gives false == true, pitot. With static module 2, "1" gives true == false, pitot,
    // and "2" gives false == false, static.
    return (module == "1") == (settings.staticModule == 1) ? Role::Static : Role::Pitot;
}

// Builds the text lines and the JSON side by side from a single round of questions to the
// controller, and lets the format choose between them only at the end, so both forms carry the
// same figures.
std::string Identify(controller::Controller& device, const ControllerOptions& options)
{
    const controller::Identity identity = device.Identify();
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Maker", identity.maker},          {"Model", identity.model},
        {"Serial number", identity.serial}, {"Version", identity.version},
        {"Software", identity.software},
    };
    // Left open after the modules bracket: the loop adds one object for each module, and the
    // closing brackets come with the return of the JSON form.
    std::string json = "{\n  \"maker\": " + JsonString(identity.maker) +
                       ",\n  \"model\": " + JsonString(identity.model) +
                       ",\n  \"serial\": " + JsonString(identity.serial) +
                       ",\n  \"version\": " + JsonString(identity.version) +
                       ",\n  \"software\": " + JsonString(identity.software) +
                       ",\n  \"modules\": [";
    // Goes by module number, not by role, so that module 1 comes first whichever port it holds;
    // the device says which role the number has. The serials are indexed from 0, hence module - 1
    // below.
    for (int module = 1; module <= 2; ++module) {
        const Role role = device.RoleOf(module);
        // The status is read for its unit, which labels the range in both forms; the measured
        // pressure itself is not printed by identify.
        const controller::ModuleStatus status = device.Read(role);
        const controller::ModuleRange range = device.ReadRange(role);
        const std::string name = "Module " + std::to_string(module) + " (" +
                                 std::string(controller::RoleName(role)) + ")";
        lines.push_back({name + " serial", identity.moduleSerials[module - 1]});
        lines.push_back(
            {name + " range", "\"" + range.name + "\", " + core::NumberText(range.lower) + " to " +
                                  core::NumberText(range.upper) + " " + UnitText(status)});
        json += std::string(module == 1 ? "\n    " : ",\n    ") +
                "{\"module\": " + std::to_string(module) +
                ", \"role\": " + JsonString(std::string(controller::RoleName(role))) +
                ", \"serial\": " + JsonString(identity.moduleSerials[module - 1]) +
                ", \"range\": " + JsonString(range.name) +
                ", \"lower\": " + JsonFigure(core::NumberText(range.lower)) +
                ", \"upper\": " + JsonFigure(core::NumberText(range.upper)) +
                ", \"unit\": " + JsonString(UnitText(status)) + "}";
    }
    if (options.format == "json") {
        return json + "\n  ]\n}\n";
    }
    // The widest label sets the column where the values start. With a widest label of 24
    // characters, a label of 5 gets its colon and 24 + 2 - 5 = 21 spaces, and the widest gets 2,
    // so both values start after 27 characters.
    std::size_t width = 0;
    for (const auto& [label, value] : lines) {
        width = std::max(width, label.size());
    }
    std::string text;
    for (const auto& [label, value] : lines) {
        text += label + ":" + std::string(width + 2 - label.size(), ' ') + value + "\n";
    }
    return text;
}

std::string Read(controller::Controller& device, const ControllerOptions& options)
{
    const Role role = RoleOf(options.module, device.Settings());
    // The unit is switched before the reading is taken, so that the status comes back in the unit
    // asked for. The lookup result is used without a test: the option's check lets through only
    // names from the same unit table.
    if (!options.unit.empty()) {
        device.SelectUnit(role, *controller::PressureUnitByOption(options.unit));
    }
    const controller::ModuleStatus status = device.Read(role);
    return options.format == "json" ? StatusesJson({status}, {}) : StatusText(status);
}

// What set was asked for, read and checked before the link is opened.
struct SetArguments
{
    // Tells which of the two requests was filled in; the other keeps its defaults and must not be
    // sent.
    bool both = false;
    controller::SetRequest one;
    controller::PairRequest pair;
};

// Runs twice for a set: first as the command's check, where the result is dropped and only the
// UsageError matters, then in Set, where the result is used. It must therefore depend on the
// options alone and have no side effects.
SetArguments SetArgumentsOf(const ControllerOptions& options)
{
    const bool one = !options.module.empty() || !options.pressure.empty();
    const bool both = !options.staticPressure.empty() || !options.pitotPressure.empty();
    // Equal means neither form was begun or both were. No option at all gives false == false, and
    // --pressure together with --static gives true == true; both get the same message. Past this
    // line exactly one form is in play, so the two checks below only have to look for its missing
    // half.
    if (one == both) {
        throw UsageError("give --module and --pressure, or --static and --pitot");
    }
    if (one && (options.module.empty() || options.pressure.empty())) {
        throw UsageError(options.module.empty() ? "--pressure needs --module"
                                                : "--module needs --pressure");
    }
    if (both && (options.staticPressure.empty() || options.pitotPressure.empty())) {
        throw UsageError(options.staticPressure.empty() ? "--pitot needs --static"
                                                        : "--static needs --pitot");
    }
    const controller::PressureUnit unit = *controller::PressureUnitByOption(
        options.unit.empty() ? std::string("inHg") : options.unit);
    const double inLimitsPercent = options.inLimits.empty()
                                       ? controller::DefaultInLimitsPercent
                                       : Figure(options.inLimits, "--in-limits");
    const double inLimitsTime = options.inLimitsTime.empty()
                                    ? controller::DefaultInLimitsSeconds
                                    : Figure(options.inLimitsTime, "--in-limits-time");
    // The whole-number test comes first: 2.5 differs from its floor 2 and is refused, and a NaN
    // differs even from itself. Together with the range test this makes the later cast to int
    // exact.
    if (inLimitsTime != std::floor(inLimitsTime) ||
        !(inLimitsTime >= controller::LeastInLimitsSeconds &&
          inLimitsTime <= controller::MostInLimitsSeconds)) {
        throw UsageError("--in-limits-time " + options.inLimitsTime +
                         " is not a whole number of seconds from " +
                         std::to_string(controller::LeastInLimitsSeconds) + " to " +
                         std::to_string(controller::MostInLimitsSeconds));
    }
    if (!(inLimitsPercent >= 0.0 && inLimitsPercent <= controller::MostInLimitsPercent)) {
        throw UsageError("--in-limits " + options.inLimits +
                         " % is not between 0 and 100 % of full scale");
    }
    // Also worked out before the link is opened, so that a bad --timeout stops the command with
    // nothing sent.
    const controller::Seconds timeout{
        Seconds(options.timeout, "--timeout", DefaultSetTimeoutSeconds)};
    SetArguments arguments;
    arguments.both = both;
    if (one) {
        controller::SetRequest& request = arguments.one;
        // The device is not open yet when this runs as a check, so the static module is taken from
        // the options through SettingsOf rather than from the device, as Read and Vent do.
        request.role = RoleOf(options.module, SettingsOf(options));
        request.setPoint = Figure(options.pressure, "--pressure");
        request.unit = unit;
        request.inLimitsPercent = inLimitsPercent;
        request.inLimitsSeconds = static_cast<int>(inLimitsTime);
        request.timeout = timeout;
    } else {
        controller::PairRequest& request = arguments.pair;
        // Static first, then pitot: the same order as the texts that Set passes on for the report.
        request.setPoints = {Figure(options.staticPressure, "--static"),
                             Figure(options.pitotPressure, "--pitot")};
        request.unit = unit;
        request.inLimitsPercent = inLimitsPercent;
        request.inLimitsSeconds = static_cast<int>(inLimitsTime);
        request.timeout = timeout;
    }
    return arguments;
}

// Sends the single or the pair request and reports it. With --hold it then stays here, writing
// straight to the output stream, until the hold ends; every other way out hands the text back for
// RunController to deliver.
std::string Set(controller::Controller& device, const ControllerOptions& options)
{
    const SetArguments arguments = SetArgumentsOf(options);
    const controller::SetOutcome outcome =
        arguments.both ? device.SetBoth(arguments.pair) : device.Set(arguments.one);
    // The set-points go into the report as the user typed them, not as the parsed numbers, in the
    // order static, pitot for a pair.
    const std::vector<std::optional<std::string>> setPoints =
        arguments.both
            ? std::vector<std::optional<std::string>>{options.staticPressure, options.pitotPressure}
            : std::vector<std::optional<std::string>>{options.pressure};
    std::string text = SetText(outcome, setPoints, options.format == "json");
    // A set that was stopped must not go on to hold, even with --hold: the pressure was not
    // reached. The holding flag is then still false, so RunController reports the signal as a
    // fault.
    if (!options.hold || outcome.outcome == controller::WaitOutcome::Stopped) {
        return text;
    }
    // Held until a signal: what was set is said at once, then a line a second.
    *options.live << text << std::flush;
    *options.holding = true;
    // The hold carries over the unit, set-points and band of the request just completed, so that
    // what is watched is what was set.
    controller::Controller::HoldRequest hold;
    hold.unit = arguments.both ? arguments.pair.unit : arguments.one.unit;
    hold.holdsStatic = arguments.both || arguments.one.role == Role::Static;
    hold.holdsPitot = arguments.both || arguments.one.role == Role::Pitot;
    // For a single module its set-point is put in both places, because the structure has no empty
    // one; holdsStatic and holdsPitot say which side is really held.
    hold.setPoints = arguments.both
                         ? arguments.pair.setPoints
                         : controller::PitotStatic{arguments.one.setPoint, arguments.one.setPoint};
    hold.inLimitsPercent =
        arguments.both ? arguments.pair.inLimitsPercent : arguments.one.inLimitsPercent;
    // Each line is flushed as it is written, so that a program reading through a pipe sees it at
    // once rather than when a buffer fills. The function returns true every time, so it does not
    // ask for an end itself.
    device.Hold(hold, [&](const controller::Progress& seen) {
        *options.live << HeldLine(seen, hold.unit, options.format == "json") << std::flush;
        return true;
    });
    // The text has already gone out live; returning it again would print it a second time.
    return {};
}

controller::PressureUnit UnitOf(const ControllerOptions& options)
{
    return *controller::PressureUnitByOption(options.unit.empty() ? std::string("inHg")
                                                                  : options.unit);
}

// Serves both the ground command and vent --module both. A stopped run returns an empty text,
// since RunController replaces it with the message about the signal.
std::string Ground(controller::Controller& device, const ControllerOptions& options)
{
    const controller::Seconds timeout{
        Seconds(options.timeout, "--timeout", DefaultGroundTimeoutSeconds)};
    if (device.VentBoth(timeout, {}, UnitOf(options)) == controller::WaitOutcome::Stopped) {
        return {};
    }
    // The readings are taken after the vents are complete, and a braced list is evaluated from
    // left to right, so the static side is read and listed first.
    return VentedText({device.Read(Role::Static), device.Read(Role::Pitot)},
                      options.format == "json");
}

std::string Vent(controller::Controller& device, const ControllerOptions& options)
{
    // Must come before RoleOf, which knows only single modules and would give "both" a role of its
    // own.
    if (options.module == "both") {
        return Ground(device, options);
    }
    const controller::Seconds timeout{
        Seconds(options.timeout, "--timeout", DefaultVentTimeoutSeconds)};
    const Role role = RoleOf(options.module, device.Settings());
    if (device.Vent(role, timeout, {}, UnitOf(options)) == controller::WaitOutcome::Stopped) {
        return {};
    }
    return VentedText({device.Read(role)}, options.format == "json");
}

using Work = std::string (*)(controller::Controller&, const ControllerOptions&);
// A command's own arguments checked before the link is opened; throws UsageError.
using Check = void (*)(const ControllerOptions&);

// The link opened, work done, the controller closed (control off where this command put it on,
// the front panel given back) whatever happened, and what closing did said on standard error.
int RunController(const ControllerOptions& options, const std::string& command, Check check,
                  Work work, std::ostream& out, std::ostream& err)
{
    // Declared before the controller because Connect is given a reference to the clock: locals are
    // destroyed in reverse order, so the clock outlives the controller that uses it.
    std::unique_ptr<controller::ScaledClock> clock;
    std::unique_ptr<controller::Controller> device;
    // After the controller, so that it is gone (its thread joined) before the controller is.
    StopOnSignal stop;
    std::string text;
    std::string fault;
    int status = 0;
    bool holding = false;
    // Link, settings, the command's own check and the time scale are all settled before Connect,
    // so an error in any of them ends the run with no link opened and no device to close. Errors
    // are kept in fault and status rather than returned, so that the closing steps below run on
    // every path.
    try {
        const std::string link = LinkOf(options);
        const controller::ControllerSettings settings = SettingsOf(options);
        if (check != nullptr) {
            check(options);
        }
        clock = std::make_unique<controller::ScaledClock>(TimeScaleOf(options));
        device = controller::Connect(link, *clock, settings);
        stop.Attach(device.get());
        // The options are shared and constant here, so this run's stream and flag go into a copy.
        // Both pointers refer to things that live until RunController returns, which is longer
        // than the work lasts.
        ControllerOptions running = options;
        running.live = &out;
        running.holding = &holding;
        text = work(*device, running);
    } catch (const UsageError& e) {
        // The particular errors are caught ahead of std::exception, since handlers are tried in
        // order and a general one placed first would take every error derived from it and lose the
        // difference in status.
        fault = e.what();
        status = UsageStatus;
    } catch (const ControllerError& e) {
        fault = e.what();
        // A refusal by the driver counts as a bad argument, like a UsageError; the other kinds are
        // faults of the controller or the link.
        status = e.GetKind() == ControllerError::Kind::Refused ? UsageStatus : ControllerFault;
    } catch (const std::exception& e) {
        fault = e.what();
        status = ControllerFault;
    }
    // Detached before the controller is closed, so that closing it is no longer tied to the signal
    // handling. The signal already received is still remembered and is asked for below.
    stop.Attach(nullptr);
    // The work may return normally after a signal, with an empty or partial text, so the stop is
    // turned into a fault here. During a hold the signal is the ordinary way to end and the status
    // stays 0. An error already caught keeps its own message.
    if (status == 0 && stop.Signal() != 0 && !holding) {
        fault = "stopped by " + SignalName(stop.Signal());
        status = ControllerFault;
    }
    // There is no device if an option was bad or Connect threw; there is then nothing to close and
    // there are no notes.
    const std::vector<std::string> notes = device ? device->Close() : std::vector<std::string>();
    // Asked only after Close, which is what tries to switch control off. An earlier fault keeps
    // its place as the message, and the notes are printed in either case. If several modules are
    // left under control, the message names the first.
    if (status == 0 && device && !device->LeftUnderControl().empty()) {
        // The work is done, but the way out is not safe: that is the news.
        fault = "control could not be confirmed off on module " +
                std::to_string(device->LeftUnderControl().front()) +
                "; see the note below, and switch it off on the controller";
        status = ControllerFault;
    }
    // The result is written only once the controller has been closed, and Deliver's own status
    // becomes the exit status, so a failure to write the output is not hidden. On a fault the text
    // is dropped and only the message goes out, on standard error.
    if (status == 0) {
        status = Deliver(text, {}, out, err);
    } else {
        err << "velmora-cli " << command << ": " << fault << '\n';
    }
    for (const std::string& note : notes) {
        err << "velmora-cli " << command << ": note: " << note << '\n';
    }
    return status;
}

// Ends without a full stop because both places that use it add one. Wrapped does the line
// breaking, so the text holds newlines only between paragraphs.
const std::string ControllerHelp =
    "Link: --link serial:DEVICE[:BAUD] (RS-232, 8 data bits, no parity, 1 stop bit, no "
    "handshake; BAUD one of 2400 4800 9600 19200 38400 115200, default 9600) or --link "
    "tcp:HOST[:PORT] (a raw socket, default port 5025). Without --link, VELMORA_CONTROLLER names "
    "it. A reply must come within 2 s.\n"
    "\n"
    "Modules: 1 or 2, or static or pitot; module 1 holds the static port and module 2 the "
    "pitot port unless --static-module 2 says otherwise.\n"
    "\n"
    "On leaving, control is switched off on every module this command switched on, read back, "
    "and the front panel is given back (:LOC); a note on standard error says so. A lost link is "
    "opened again once, within 5 s, to do so. Ctrl-C (SIGINT), SIGTERM, SIGHUP (a closed "
    "terminal) or SIGQUIT stops a wait and leaves the same way, with status 1 (0 when it ends a "
    "hold); a stop during the set-up sends no set-point. Nothing is ever vented unless vent or "
    "ground is asked for.\n"
    "\n"
    "Exit status: 0 done; 1 a fault of the controller or the link (its error, no reply in time, "
    "a garbled reply, a lost link), a module followed off its path, control that reads back on "
    "as the command leaves, or a stop by a signal, with one message on standard error naming "
    "the command sent and the controller's own text; 2 bad arguments or a refused set-point, "
    "with nothing sent that moves a pressure";

// The options are bound by reference to the fields of the record, which must therefore stay at the
// same address until the command has run. The time scale is kept as text so that an empty one can
// still give way to the environment variable.
void AddLinkOptions(CLI::App& sub, ControllerOptions& options, bool withFormat)
{
    sub.add_option("--link", options.link,
                   "The controller's link: serial:DEVICE[:BAUD] or tcp:HOST[:PORT] (default "
                   "$VELMORA_CONTROLLER)")
        ->type_name("LINK");
    sub.add_option("--static-module", options.staticModule,
                   "The module that holds the static port; the other holds the pitot port "
                   "(default 1)")
        ->type_name("1|2")
        ->transform(OneOf({"1", "2"}));
    AddNumberOption(sub, "--time-scale", options.timeScale,
                    "Only for a simulated controller run faster than real time: its "
                    "--time-scale, so that the waits and the reads of both sides keep its pace "
                    "(default $VELMORA_CONTROLLER_TIME_SCALE, or 1)");
    if (withFormat) {
        AddFormatOption(sub, options.format, {"text", "json"});
    }
}

// The option is not marked as required here, because set can do without it when --static and
// --pitot are given; read and vent mark it themselves.
void AddModuleOption(CLI::App& sub, ControllerOptions& options, bool both)
{
    std::vector<std::string> names = {"1", "2", "static", "pitot"};
    if (both) {
        names.emplace_back("both");
    }
    // OneOf leaves the value spelt as in the list, so "STATIC" is stored as "static". RoleOf and
    // Vent depend on that, as they compare the text exactly.
    sub.add_option("--module", options.module,
                   both ? "The module to vent, or both at once"
                        : "The module: 1 or 2, or static or pitot")
        ->type_name(both ? "1|2|static|pitot|both" : "1|2|static|pitot")
        ->transform(OneOf(names));
}

// Shared by the commands that move a pressure. Nothing is checked for range here: SettingsOf does
// that at the start of the run, and the defaults quoted in these texts are set elsewhere, so a
// change there has to be repeated here.
void AddEnvelopeOptions(CLI::App& sub, ControllerOptions& options)
{
    AddNumberOption(sub, "--max-airspeed", options.maxAirspeed,
                    "Highest airspeed the pair may put across the indicator, before and all "
                    "through a move, in knots (default 450)");
    AddNumberOption(sub, "--max-altitude", options.maxAltitude,
                    "Highest altitude the static set-point may stand for, in feet (default 50000, "
                    "the highest a sheet allows)");
    AddNumberOption(sub, "--climb-rate", options.climbRate,
                    "Largest altitude rate of the static module, ft/min (default: 6000 for both "
                    "modules together, the controller's fastest for one alone)");
    AddNumberOption(sub, "--airspeed-rate", options.airspeedRate,
                    "Largest airspeed rate of the pitot module, kt/min (default: 300 for both "
                    "modules together, the controller's fastest for one alone)");
}

void AddUnitChoice(CLI::App& sub, ControllerOptions& options, const std::string& description)
{
    // The type name is only what the help shows, while the accepted names come from the unit
    // table; a new unit has to be added here by hand to appear in the help.
    sub.add_option("--pressure-unit", options.unit, description)
        ->type_name("inHg|psi|hPa|mbar|mmHg")
        ->transform(OneOf(UnitNames()));
}

// A command of controller: its options filled by fill, its work done on the opened controller.
void AddControllerSub(CLI::App& group, Invocation& invocation, const std::string& name,
                      const std::string& description,
                      const std::function<std::string(CLI::App&, ControllerOptions&)>& fill,
                      Work work, Check check = nullptr)
{
    // This function is called later, when the command line names the command, and the caller's
    // name and fill may be gone by then, so they are captured by copy. The invocation is captured
    // by reference and must outlive the parsing, since the callback writes the chosen command into
    // it.
    AddCommand(group, name, description, [&invocation, name, fill, work, check](CLI::App* sub) {
        // Made when the command is filled in and then shared by the option bindings' owner, the
        // callback and the run. The shared pointer keeps the record alive, at one address, from
        // the reading of the arguments to the end of the work.
        auto options = std::make_shared<ControllerOptions>();
        // fill adds the command's own options first and returns its help text; the link options
        // follow, so they come after the others in the help.
        const std::string help = fill(*sub, *options);
        AddLinkOptions(*sub, *options, true);
        sub->footer(Wrapped(help + "\n\n" + ControllerHelp + "."));
        const std::string command = "controller " + name;
        // The callback comes after the command's arguments have been read and only stores what is
        // to be done; the controller is not touched until the program calls run.
        sub->callback([options, &invocation, command, work, check] {
            invocation.command = command;
            invocation.run = [options, command, work, check](std::istream&, std::ostream& out,
                                                             std::ostream& err) {
                return RunController(*options, command, check, work, out, err);
            };
        });
    });
}

} // namespace

void AddControllerCommand(CLI::App& app, Invocation& invocation)
{
    // Captured through a reference parameter, the invocation here is the caller's own object, so
    // the function may be called after AddControllerCommand has returned.
    const auto fill = [&invocation](CLI::App* group) {
        // Exactly one command must follow controller; with none, or with two, parsing fails and
        // nothing is run.
        group->require_subcommand(1);
        // Has no options of its own and no check: only the link, static module and time scale can
        // be refused before the connection is made.
        AddControllerSub(
            *group, invocation, "identify", "The controller's maker, model, serials and ranges",
            [](CLI::App&, ControllerOptions&) {
                return std::string(
                    "Asks *IDN?, the two module controllers' serial numbers, the software's "
                    "version and each module's control range, in the unit the module shows.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli controller identify --link tcp:192.168.1.20");
            },
            Identify);
        AddControllerSub(
            *group, invocation, "read", "One module's measured pressure and state",
            [](CLI::App& sub, ControllerOptions& options) {
                AddModuleOption(sub, options, false);
                // get_option finds only an option that already exists, so this has to follow
                // AddModuleOption. RoleOf relies on it too, as it cannot tell an empty module from
                // module 2.
                sub.get_option("--module")->required();
                AddUnitChoice(sub, options,
                              "Switch the module to this unit first (default: read in the "
                              "unit it shows)");
                return std::string(
                    "The measured pressure as the controller writes it, every digit kept, in "
                    "the unit the module shows; whether control is on; whether the pressure is "
                    "in limits.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli controller read --module static --link serial:/dev/ttyUSB0");
            },
            Read);
        AddControllerSub(
            *group, invocation, "set", "Set a pressure, wait until it is held, read it",
            [](CLI::App& sub, ControllerOptions& options) {
                // None of the set-point options is marked as required, since which ones are needed
                // depends on the others; SetArgumentsOf sorts that out once all are known.
                AddModuleOption(sub, options, false);
                AddNumberOption(sub, "--pressure", options.pressure,
                                "The module's set-point, in the pressure unit");
                AddNumberOption(sub, "--static", options.staticPressure,
                                "Set both modules: the static set-point");
                AddNumberOption(sub, "--pitot", options.pitotPressure,
                                "Set both modules: the pitot (total pressure) set-point");
                AddUnitChoice(sub, options, "Pressure unit (default inHg)");
                AddNumberOption(sub, "--in-limits", options.inLimits,
                                "In-limits band, % of the module's full scale (default 0.01)");
                AddNumberOption(sub, "--in-limits-time", options.inLimitsTime,
                                "Seconds the pressure must stay in the band, 2 to 999 "
                                "(default 2)");
                AddNumberOption(sub, "--timeout", options.timeout,
                                "Seconds to wait for in limits, per module (default 600)");
                AddEnvelopeOptions(sub, options);
                sub.add_flag("--hold", options.hold,
                             "Keep control on once in limits, watched, with a line a second, "
                             "until Ctrl-C, SIGTERM or SIGHUP (then status 0)");
                return std::string(
                    "Sets one module (--module, --pressure) or both (--static, --pitot), waits "
                    "until each is in limits (within the band for the in-limits time) and prints "
                    "the measured pressure. With --hold, control stays on while the instrument "
                    "is read: once a second a line gives both sides' measured pressures, the "
                    "altitude, the airspeed and whether each is in limits, until Ctrl-C, SIGTERM "
                    "or SIGHUP ends the hold; the command then leaves as always (control off, "
                    "the front panel back), with status 0.\n"
                    "\n"
                    "Refused before anything that changes a state is sent (status 2): a "
                    "set-point outside the module's control range as the controller gives it, "
                    "or on a range that is not absolute; a static set-point above --max-altitude "
                    "plus 1000 ft; a pitot set-point below the static pressure, or a static one "
                    "above the pitot pressure (beyond 1 hPa, the two sensors' offsets); a target, "
                    "or one module's set-point with the other side as it stands, that puts more "
                    "than --max-airspeed across the indicator; a move longer than --timeout at "
                    "the rate limits.\n"
                    "\n"
                    "Watched all the way: both modules are read at least every 0.25 s. A module "
                    "that does not follow its slew, or goes past its set-point, is followed by "
                    "the other so that the pair stays inside the envelope (the pitot side at or "
                    "above the static side, the airspeed no higher than --max-airspeed); the move "
                    "then ends with status 1 and a message giving both measured pressures, the "
                    "altitude, the airspeed and what is still under control. A module set alone "
                    "that leaves the envelope has its control switched off where it stands.\n"
                    "\n"
                    "Both modules move together and arrive together: the set-points go out "
                    "static first on a climb and pitot first on a descent, and each module slews "
                    "at the rate that brings it to its set-point in the same time, so that the "
                    "pitot pressure never falls below the static one and the airspeed never "
                    "passes the larger of its two ends. That time comes from --climb-rate and "
                    "--airspeed-rate, or from 6000 ft/min and 300 kt/min. A module set alone "
                    "slews at the controller's fastest unless its rate is given; overshoot is "
                    "always off. A rate holds over the whole move: it is converted where a "
                    "pressure rate means the most feet or knots per minute.\n"
                    "\n"
                    "Examples:\n"
                    "  velmora-cli controller set --module static --pressure 20.577 "
                    "--link tcp:192.168.1.20\n"
                    "  velmora-cli controller set --static 696.82 --pitot 814.57 "
                    "--pressure-unit hPa --climb-rate 2000 --airspeed-rate 60 "
                    "--link tcp:192.168.1.20");
            },
            Set, [](const ControllerOptions& options) { SetArgumentsOf(options); });
        AddControllerSub(
            *group, invocation, "vent", "Vent a module, or both, to the room's pressure",
            [](CLI::App& sub, ControllerOptions& options) {
                // The last argument adds "both" to the accepted names, which only Vent knows how
                // to handle.
                AddModuleOption(sub, options, true);
                sub.get_option("--module")->required();
                AddNumberOption(sub, "--timeout", options.timeout,
                                "Seconds to wait for the vent to complete (default 300; 1800 for "
                                "both, the way down included)");
                AddUnitChoice(sub, options,
                              "Pressure unit the pair is watched and reported in (default inHg)");
                AddEnvelopeOptions(sub, options);
                return std::string(
                    "One module (--module 1|2|static|pitot): switches control off, opens the "
                    "vent and waits until the controller reports it complete, then prints the "
                    "measured pressure. Refused (status 2) when that side at the room's "
                    "pressure (the controller's barometer, or 1013.25 hPa without one) and the "
                    "other side as it stands would put the pitot side more than 1 hPa below the "
                    "static side or the airspeed past --max-airspeed: move both sides together "
                    "or go to ground. Both sides are read all through the vent, and the vent is "
                    "aborted where it stands if the pair leaves that envelope (status 1).\n"
                    "\n"
                    "Both (--module both) is the same as ground: both sides come down together "
                    "to the room's pressure, then both are vented at once.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli controller vent --module both --link tcp:192.168.1.20");
            },
            Vent,
            [](const ControllerOptions& options) {
                // Called for its UsageError alone, and the value is dropped; Vent or Ground works
                // it out again. The choice of default mirrors the one those two make.
                Seconds(options.timeout, "--timeout",
                        options.module == "both" ? DefaultGroundTimeoutSeconds
                                                 : DefaultVentTimeoutSeconds);
            });
        AddControllerSub(
            *group, invocation, "ground", "Bring both sides down together and vent them",
            [](CLI::App& sub, ControllerOptions& options) {
                AddNumberOption(sub, "--timeout", options.timeout,
                                "Seconds for the way down and the vent (default 1800)");
                AddUnitChoice(sub, options,
                              "Pressure unit the pair is watched and reported in (default inHg)");
                AddEnvelopeOptions(sub, options);
                return std::string(
                    "Go to ground: both modules are set together to the room's pressure (the "
                    "controller's barometer, or 1013.25 hPa without one) at --climb-rate and "
                    "--airspeed-rate (default 6000 ft/min and 300 kt/min), so that the pitot "
                    "side stays at or above the static side and the airspeed only falls on the "
                    "way; then both are vented at once. Should the controller refuse one vent, "
                    "the other is stopped too, and the message says so. Prints both measured "
                    "pressures.\n"
                    "\n"
                    "Example:\n"
                    "  velmora-cli controller ground --link tcp:192.168.1.20");
            },
            Ground,
            [](const ControllerOptions& options) {
                // Same purpose as vent's check: a bad timeout is refused before the link is
                // opened, not after the controller has been taken over.
                Seconds(options.timeout, "--timeout", DefaultGroundTimeoutSeconds);
            });
        // The shared help is repeated on the group itself, so that the link, the modules and the
        // exit statuses can be read without choosing a command first.
        group->footer(Wrapped("Run 'velmora-cli controller COMMAND --help' for a command's "
                              "options.\n"
                              "\n" +
                              ControllerHelp + "."));
    };
    AddCommand(app, "controller",
               "The bench's pressure controller: identify, read, set, vent, ground", fill);
}

} // namespace cli
