/*
 * Reads steps line by line, runs them on one core::Session and answers each with the session's
 * state as a JSON line. A line passes through ParseStep, which only reads it and gives a Step or a
 * fault, then through Run, which changes the session, and last through PrintState. The session is
 * the one state that lasts from step to step, so what a step does depends on those before it: some
 * delta steps need the delta window opened first. The first fault ends the run, with the earlier
 * answers already written.
 */
#include "cli/replay.h"

#include "cli/command.h"
#include "core/session.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace cli {

namespace {

// The indices are written out here and in the fault texts, while the parsers take their bounds
// from core::ParamCount and core::CategoryCount and their order from AllParams and AllCategories.
// A change in core needs this text changed too.
constexpr std::string_view StepHelp =
    "Steps, one per line on standard input:\n"
    "  edit I TEXT  type TEXT into parameter box I and leave the box; I is 0 Pstat, 1 Pdin,\n"
    "               2 Ptot, 3 Altitude, 4 Airspeed or 5 MachNo. TEXT is everything after the\n"
    "               single blank that follows I, blanks kept; it may be empty (\"edit 3\").\n"
    "  unit C       click the unit label of category C: 0 pressure, 1 altitude, 2 airspeed\n"
    "  mode         click the Mach-mode button\n"
    "  delta open   click the DeltaCal button: the delta window opens (or, when open, takes\n"
    "               the main window's altitude and airspeed again)\n"
    "  delta alt TEXT    type TEXT into the delta window's altitude delta box and press\n"
    "                    Enter; TEXT is everything after the single blank, blanks kept, and\n"
    "                    may be empty, but the blank must be there\n"
    "  delta speed TEXT  the same for its airspeed delta box; while that box is disabled (at\n"
    "                    an airspeed of 0) nothing happens, as no key reaches it\n"
    "  delta close  close the delta window; the next open starts from its design texts\n"
    "The state after start-up is printed first, then one line after each step:\n"
    "  {\"parm\":[Pstat,Pdin,Ptot,Altitude,Airspeed,MachNo],\"units\":[pressure,altitude,\n"
    "  airspeed],\"mode\":\"MA=>KN\" or \"MA=>FT\"}\n"
    "with the box texts exactly as the window shows them. While the delta window is open the\n"
    "line also carries\n"
    "  \"delta\":{\"feet0\":..,\"feet1\":..,\"feet2\":..,\"knots0\":..,\"knots1\":..,\n"
    "  \"knots2\":..,\"knots1_enabled\":true or false,\"message\":\"Not Correct Value\" or null}\n"
    "with the message that step gave, if any; its references follow every edit and unit click.\n"
    "A line may end in CR LF, and a UTF-8 byte-order mark at the start of the input is skipped.\n"
    "Anything else (an empty line, an unknown step, an index out of range, a missing or extra\n"
    "field, a carriage return before the line's end, and a delta alt, speed or close while the\n"
    "delta window is not open) stops the run: the line's number and the fault go to standard\n"
    "error and the exit status is 2.\n"
    "\n"
    "Example:\n"
    "  printf 'edit 3 10000\\ndelta open\\ndelta alt 100\\n' | velmora-cli replay";

// Which members count depends on kind: Run reads param for an edit, category for a unit click, and
// text for an edit or a typed delta. The others keep their defaults.
struct Step
{
    enum class Kind
    {
        Edit,
        Unit,
        Mode,
        DeltaOpen,
        DeltaClose,
        DeltaAltitude,
        DeltaAirspeed,
    };
    // The one way to make a step from nothing but a kind, so no step goes without one.
    explicit Step(Kind stepKind) : kind(stepKind) {}
    Kind kind;
    core::ParamIndex param = core::Pstat;              // of an edit
    core::UnitCategory category = core::PressureUnits; // of a unit click
    std::string text;
};

// Holds either a step or a fault: the parsers leave fault empty whenever they give a step, and
// Replay tests step alone.
struct ParsedStep
{
    std::optional<Step> step;
    std::string fault; // set when step is empty
};

ParsedStep Fault(std::string fault)
{
    return {std::nullopt, std::move(fault)};
}

// A field quoted for a message, control and non-ASCII bytes escaped, long fields cut.
std::string Quoted(std::string_view field)
{
    constexpr std::size_t longest = 40;
    std::string quoted = "\"";
    // The limit counts bytes of the field, not of the message: 40 control bytes come out as 160
    // characters, four for each.
    for (std::size_t i = 0; i < field.size() && i < longest; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative without this cast and print
        // as FFFFFFE9 in place of E9.
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            quoted += escaped;
        } else {
            quoted += field[i];
        }
    }
    if (field.size() > longest) {
        quoted += "...";
    }
    return quoted + "\"";
}

// A whole field of decimal digits whose value is at most highest; leading zeros are allowed.
std::optional<int> SmallIndex(std::string_view field, int highest)
{
    // Without this an empty field would pass through the loop untouched and come back as index 0.
    if (field.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value stays at or below highest * 10 + 9 and a long field
        // cannot overflow it. With highest 5, "0003" gives 3 and "12" is refused at its second
        // digit.
        if (value > highest) {
            return std::nullopt;
        }
    }
    return value;
}

// Splits "word rest" at the first blank; without a blank, rest is absent.
std::pair<std::string_view, std::optional<std::string_view>> SplitAtBlank(std::string_view text)
{
    // Only the first blank splits. "3  100" with two blanks gives "3" and " 100", and "3 " gives
    // "3" and an empty rest, which is not the same as an absent one. Both views point into the
    // caller's text and must not outlive it.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}

ParsedStep ParseEdit(std::optional<std::string_view> rest)
{
    if (!rest || rest->empty()) {
        return Fault("edit needs a parameter index 0 to 5");
    }
    const auto [field, text] = SplitAtBlank(*rest);
    // Met when two blanks follow "edit": the first one was split off by ParseStep, and the second
    // leaves an empty field here.
    if (field.empty()) {
        return Fault("edit needs a parameter index 0 to 5 right after a single blank");
    }
    const std::optional<int> index = SmallIndex(field, core::ParamCount - 1);
    if (!index) {
        return Fault("parameter index " + Quoted(field) + " is not 0 to 5");
    }
    Step step{Step::Kind::Edit};
    step.param = core::AllParams[static_cast<std::size_t>(*index)];
    // "edit 3" and "edit 3 " both type an empty text. The step takes its own copy, as the view
    // points into the line being read.
    step.text = std::string(text.value_or(""));
    return {step, {}};
}

ParsedStep ParseUnit(std::optional<std::string_view> rest)
{
    if (!rest || rest->empty()) {
        return Fault("unit needs a unit category 0 to 2");
    }
    const auto [field, extra] = SplitAtBlank(*rest);
    if (field.empty()) {
        return Fault("unit needs a unit category 0 to 2 right after a single blank");
    }
    const std::optional<int> category = SmallIndex(field, core::CategoryCount - 1);
    if (!category) {
        return Fault("unit category " + Quoted(field) + " is not 0 to 2");
    }
    // An empty extra counts as well, so "unit 1 " with a trailing blank is refused.
    if (extra) {
        return Fault("unexpected text after the unit category: " + Quoted(*extra));
    }
    Step step{Step::Kind::Unit};
    step.category = core::AllCategories[static_cast<std::size_t>(*category)];
    return {step, {}};
}

ParsedStep ParseDelta(std::optional<std::string_view> rest)
{
    constexpr std::string_view expected = "; expected open, close, alt TEXT or speed TEXT";
    if (!rest || rest->empty()) {
        return Fault("delta needs a step" + std::string(expected));
    }
    const auto [word, text] = SplitAtBlank(*rest);
    if (word == "open" || word == "close") {
        if (text) {
            return Fault("unexpected text after delta " + std::string(word) + ": " + Quoted(*text));
        }
        return {Step{word == "open" ? Step::Kind::DeltaOpen : Step::Kind::DeltaClose}, {}};
    }
    if (word == "alt" || word == "speed") {
        // Unlike an edit, an absent text is a fault here: "delta alt" is refused, while "delta alt
        // " types an empty text.
        if (!text) {
            return Fault("delta " + std::string(word) + " needs a blank and the TEXT to type");
        }
        Step step{word == "alt" ? Step::Kind::DeltaAltitude : Step::Kind::DeltaAirspeed};
        step.text = std::string(*text);
        return {step, {}};
    }
    return Fault("unknown delta step " + Quoted(word) + std::string(expected));
}

// Compares the first word whole and by case, so "Edit" is an unknown step. The session is not
// touched here, so a malformed line changes nothing.
ParsedStep ParseStep(std::string_view line)
{
    if (line.empty()) {
        return Fault("empty line; expected edit, unit, mode or delta");
    }
    const auto [word, rest] = SplitAtBlank(line);
    if (word == "edit") {
        return ParseEdit(rest);
    }
    if (word == "unit") {
        return ParseUnit(rest);
    }
    if (word == "mode") {
        if (rest) {
            return Fault("unexpected text after mode: " + Quoted(*rest));
        }
        return {Step{Step::Kind::Mode}, {}};
    }
    if (word == "delta") {
        return ParseDelta(rest);
    }
    return Fault("unknown step " + Quoted(word) + "; expected edit, unit, mode or delta");
}

// Runs a step; returns the fault when the windows cannot take it now.
std::optional<std::string> Run(const Step& step, core::Session& session)
{
    // Tested before the session is changed, so a refused step leaves it as it was. DeltaOpen is
    // left out because it may also be run on an open window.
    const bool needsOpenPanel = step.kind == Step::Kind::DeltaClose ||
                                step.kind == Step::Kind::DeltaAltitude ||
                                step.kind == Step::Kind::DeltaAirspeed;
    if (needsOpenPanel && !session.Delta().IsShown()) {
        return "the delta window is not open";
    }
    switch (step.kind) {
    case Step::Kind::Edit:
        session.Type(step.param, step.text);
        break;
    case Step::Kind::Unit:
        session.ClickUnit(step.category);
        break;
    case Step::Kind::Mode:
        session.SwitchMachMode();
        break;
    case Step::Kind::DeltaOpen:
        session.OpenDelta();
        break;
    case Step::Kind::DeltaClose:
        session.CloseDelta();
        break;
    case Step::Kind::DeltaAltitude:
        session.EnterDelta(core::DeltaBand::Altitude, step.text);
        break;
    case Step::Kind::DeltaAirspeed:
        session.EnterDelta(core::DeltaBand::Airspeed, step.text);
        break;
    }
    return std::nullopt;
}

// Flushes after each line, so a program that drives replay through a pipe can read the answer
// before it sends the next step. The message shows only while the delta window is open.
void PrintState(std::ostream& out, const core::Session& session,
                const std::optional<std::string>& message)
{
    nlohmann::ordered_json line = MainWindowJson(session);
    if (session.Delta().IsShown()) {
        line["delta"] = DeltaWindowJson(session.Delta().Texts(), message);
    }
    // Box texts are the engine's own, but typed delta texts may hold any byte; a replaced byte
    // is better than a thrown exception.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n'
        << std::flush;
}

} // namespace

// An ordered_json keeps its members in the order they are put in, so the order of these
// assignments is the order of the output.
nlohmann::ordered_json MainWindowJson(const core::Session& session)
{
    const core::CurrentUnitNamesRecord& names = session.State().CurrentUnitNames;
    nlohmann::ordered_json line;
    line["parm"] = session.Texts();
    line["units"] = {names.PressureName, names.AltitudeName, names.AirspeedName};
    line["mode"] = core::MachModeFace(session.State().MachMode).caption;
    return line;
}

nlohmann::ordered_json DeltaWindowJson(const core::DeltaTexts& texts,
                                       const std::optional<std::string>& message)
{
    nlohmann::ordered_json delta;
    delta["feet0"] = texts.feet0;
    delta["feet1"] = texts.feet1;
    delta["feet2"] = texts.feet2;
    delta["knots0"] = texts.knots0;
    delta["knots1"] = texts.knots1;
    delta["knots2"] = texts.knots2;
    delta["knots1_enabled"] = texts.knots1Enabled;
    // A default-made JSON value is null, so "message" is there in every delta object, with or
    // without a message.
    delta["message"] = message ? nlohmann::ordered_json(*message) : nlohmann::ordered_json();
    return delta;
}

int Replay(std::istream& in, std::ostream& out, std::ostream& err)
{
    core::Session session;
    session.StartUp();
    PrintState(out, session, std::nullopt);

    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        // Editors on some systems open a UTF-8 file with a byte-order mark; it is no step.
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        if (number == 1 && line.starts_with(byteOrderMark)) {
            line.erase(0, byteOrderMark.size());
            // Tells a mark at the very end of the input from a mark followed by a line end. The
            // first is an empty input and ends with 0; the second is an empty first line and a
            // fault.
            if (line.empty() && in.eof()) {
                break; // a mark alone: an empty input
            }
        }
        // getline has taken the line feed, and one carriage return goes with it. Of two at the
        // end, one stays and is refused below.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A lone carriage return would otherwise end up inside a typed text.
        const ParsedStep parsed =
            line.find('\r') == std::string::npos
                ? ParseStep(line)
                : Fault("a carriage return inside the line; only a line's end may be CR LF");
        if (!parsed.step) {
            err << "velmora-cli replay: line " << number << ": " << parsed.fault << '\n';
            return MalformedStepStatus;
        }
        if (const auto fault = Run(*parsed.step, session)) {
            err << "velmora-cli replay: line " << number << ": " << *fault << '\n';
            return MalformedStepStatus;
        }
        // Only an Enter in the delta window gives a message, and only for its own step.
        const bool enter = parsed.step->kind == Step::Kind::DeltaAltitude ||
                           parsed.step->kind == Step::Kind::DeltaAirspeed;
        PrintState(out, session, enter ? session.Delta().LastMessage() : std::nullopt);
    }
    return 0;
}

void AddReplayCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* replay) {
        replay->footer(std::string(StepHelp));
        // Parsing only notes what to run. The steps are read later, when the invocation's run is
        // called, so invocation has to outlive the parsing.
        replay->callback([&invocation] {
            invocation.command = "replay";
            invocation.run = Replay;
        });
    };
    AddCommand(app, "replay",
               "Run the windows' steps from standard input, printing their state as JSON", fill);
}

} // namespace cli
