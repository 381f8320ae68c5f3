/*
 * Turns a parse error of the CLI11 library into one line for the user. ParseFault finds the
 * command the arguments reached, and Fault picks a helper by the class of the exception. Most
 * helpers work the fault out again from what the parsed app still holds, such as option counts,
 * exclusions, needs and leftover arguments, so app must be passed just as the failed parse left
 * it. Two of them take the option's name from the library's message instead, and fall back to a
 * general sentence when they can't find it.
 */
#include "cli/parse_fault.h"

#include "cli/calculator.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

namespace {

// The command the arguments reached ("table altitude"), and its app.
std::pair<std::string, const CLI::App*> DeepestCommand(const CLI::App& app)
{
    std::string path;
    const CLI::App* deepest = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Called without a filter, get_subcommands lists the commands met while parsing; the first
        // is followed at each level. If none was met, path stays empty and deepest stays at app.
        for (const CLI::App* sub : deepest->get_subcommands()) {
            path += (path.empty() ? "" : " ") + sub->get_name();
            deepest = sub;
            deeper = true;
            break;
        }
    }
    return {path, deepest};
}

// "a, b or c"
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

bool IsHelp(const CLI::Option* option)
{
    return option->get_name() == "--help";
}

// What an option or argument takes, after its type name in the help.
std::string Accepts(const CLI::Option& option)
{
    const std::string type = option.get_type_name();
    if (type == "NUMBER") {
        return "a number";
    }
    if (type == "FILE") {
        return "a file name";
    }
    if (type == "LIST") {
        return "numbers separated by commas, or altimeter";
    }
    // A type name holding a bar, such as "text|csv", is itself the list of choices.
    if (type.find('|') != std::string::npos) {
        return "one of " + type;
    }
    return "a value";
}

// The help's description as the end of a sentence: "Reference airspeed" gives "the reference
// airspeed".
std::string Described(const CLI::Option& option)
{
    std::string text = option.get_description();
    // A second capital marks an abbreviation, so "ISA deviation" keeps its capital I.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || text[1] < 'A' || text[1] > 'Z')) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return "the " + text;
}

// The option a message of the argument library names in front of its first colon.
const CLI::Option* NamedBefore(const std::string& message, std::string_view end,
                               const CLI::App& command)
{
    // Gives null both when end is not in the message and when the text before it names no option
    // of command, so callers need a general message ready.
    const std::size_t at = message.find(end);
    return at == std::string::npos ? nullptr : command.get_option_no_throw(message.substr(0, at));
}

std::string SeeHelp(const std::string& path)
{
    return "see 'velmora-cli " + (path.empty() ? "" : path + " ") + "--help'";
}

// No command, or an unknown one, where the command line needs one.
std::string MissingCommand(const CLI::App& command)
{
    std::vector<std::string> names;
    // The filter that accepts everything makes the library list all the commands; without it only
    // those met while parsing would come back.
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(sub->get_name());
    }
    const std::vector<std::string> left = command.remaining();
    if (left.empty()) {
        return "give a command: " + Joined(names);
    }
    if (left.front().starts_with('-')) {
        return "unknown option \"" + left.front() + "\"; give a command first: " + Joined(names);
    }
    return "unknown command \"" + left.front() + "\"; give " + Joined(names);
}

std::string MissingRequired(const CLI::App& command, const std::string& path)
{
    for (const CLI::Option* option : command.get_options()) {
        // Names the first one missing, in the order of the command's options; positional arguments
        // are in this list too.
        if (option->get_required() && option->count() == 0) {
            return option->get_name() + " is required: " + Accepts(*option) + ", " +
                   Described(*option);
        }
    }
    return "an argument is missing; " + SeeHelp(path);
}

// Two options of which only one may be given.
std::string BothGiven(const CLI::App& command, const std::string& path)
{
    const std::vector<const CLI::Option*> options = command.get_options();
    for (const CLI::Option* given : options) {
        const std::set<CLI::Option*> excluded = given->get_excludes();
        // The set holds non-const pointers and can't be searched for a const one, so its members
        // are compared in turn.
        const auto excludes = [&](const CLI::Option* other) {
            return std::any_of(excluded.begin(), excluded.end(),
                               [&](const CLI::Option* one) { return one == other; });
        };
        for (const CLI::Option* other : options) {
            if (given->count() == 0 || other->count() == 0 || !excludes(other)) {
                continue;
            }
            // In the order of the help.
            std::vector<std::string> group;
            // The choices offered are given and all that it excludes, not just the clashing two:
            // --pstat with --mach also lists --pdin and --ptot when --pstat excludes them.
            for (const CLI::Option* member : options) {
                if (member == given || excludes(member)) {
                    group.push_back(member->get_name());
                }
            }
            return given->get_name() + " and " + other->get_name() +
                   " can't be given together; give one of " + Joined(group);
        }
    }
    return "two options that exclude each other were given; " + SeeHelp(path);
}

// An option given twice, or without its value.
std::string WrongCount(const std::string& message, const CLI::App& command, const std::string& path)
{
    const CLI::Option* option = NamedBefore(message, ":", command);
    if (option == nullptr) {
        return "an option has no value or too many; " + SeeHelp(path);
    }
    // The count tells the two mismatches apart: above one the option was repeated, otherwise its
    // value is missing.
    if (option->count() > 1) {
        return option->get_name() + " is given more than once; give it once";
    }
    return option->get_name() + " needs a value: " + Accepts(*option);
}

// Arguments that no option or argument of the command takes; app is the whole command line,
// which keeps those met before the command was.
std::string Unexpected(const CLI::App& app, const CLI::App& command, const std::string& path)
{
    std::string extra;
    // Looks through the subcommands' leftovers too and names the first; "--" only marks the end of
    // the options and is passed over.
    for (const std::string& left : app.remaining(true)) {
        if (left != "--") {
            extra = left;
            break;
        }
    }
    // A negative number starts with a minus too, so what NumberArgument accepts is reported as an
    // unexpected argument further down.
    if (extra.starts_with('-') && !NumberArgument(extra)) {
        // "--bogus=5" names the option "--bogus".
        const std::string name = extra.substr(0, extra.find('='));
        // For "--=5" the name would be bare dashes, so the argument is shown whole.
        return "unknown option \"" +
               (name.find_first_not_of('-') == std::string::npos ? extra : name) + "\"; " +
               SeeHelp(path) + " for the options it takes";
    }
    std::vector<std::string> positionals;
    bool hasOptions = false;
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) {
            // Help is not counted as an option here, so a command with nothing else is said to
            // take "no arguments".
            positionals.push_back(option->get_name());
        } else if (!IsHelp(option)) {
            hasOptions = true;
        }
    }
    std::string takes;
    for (const std::string& name : positionals) {
        takes += name + " ";
    }
    // Positionals FROM and TO give "FROM TO and options", or "FROM TO only" when there are no
    // options.
    takes = positionals.empty() ? (hasOptions ? "options only" : "no arguments")
                                : takes + (hasOptions ? "and options" : "only");
    return "unexpected argument \"" + extra + "\"; " + (path.empty() ? "velmora-cli" : path) +
           " takes " + takes;
}

// A switch given a value ("--reference=abc").
std::string SwitchWithValue(const std::string& message, const CLI::App& command,
                            const std::string& path)
{
    constexpr std::string_view lead = "Could not convert: ";
    // Rests on the library's wording: "Could not convert: --reference = abc" loses its lead, and
    // what stands before " =" is "--reference".
    const CLI::Option* option = message.starts_with(lead)
                                    ? NamedBefore(message.substr(lead.size()), " =", command)
                                    : nullptr;
    if (option == nullptr) {
        return "a value can't be read; " + SeeHelp(path);
    }
    return option->get_name() + " is a switch; give it without a value";
}

// An option given without one it needs ("--pressurized" without "--cabin-differential").
std::string NeedsMissing(const CLI::App& command, const std::string& path)
{
    for (const CLI::Option* option : command.get_options()) {
        if (option->count() == 0) {
            continue;
        }
        // Only an option that was given can have an unmet need; the first such pair is named.
        for (const CLI::Option* needed : option->get_needs()) {
            if (needed->count() == 0) {
                return option->get_name() + " needs " + needed->get_name() + " too";
            }
        }
    }
    return "the arguments can't be read; " + SeeHelp(path);
}

std::string Fault(const CLI::ParseError& e, const CLI::App& app, const CLI::App& command,
                  const std::string& path)
{
    const std::string message = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        // The library throws RequiredError for a missing command as well as a missing option, so
        // the command itself decides: it needs a subcommand and none was met.
        if (command.get_require_subcommand_min() > 0 && command.get_subcommands().empty()) {
            return MissingCommand(command);
        }
        return MissingRequired(command, path);
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        return BothGiven(command, path);
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
        return NeedsMissing(command, path);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        return WrongCount(message, command, path);
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        return Unexpected(app, command, path);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        return SwitchWithValue(message, command, path);
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        return message; // "--altitude: "abc" is not a number": the checks' own words
    }
    return "the arguments can't be read; " + SeeHelp(path);
}

} // namespace

// The command's path goes in front, as in "velmora-cli table altitude: ", and is left out when no
// command was reached.
std::string ParseFault(const CLI::ParseError& e, const CLI::App& app)
{
    const auto [path, deepest] = DeepestCommand(app);
    return "velmora-cli" + (path.empty() ? "" : " " + path) + ": " + Fault(e, app, *deepest, path);
}

} // namespace cli
