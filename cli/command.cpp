/*
 * Holds the building blocks the commands share: registering options, checking their values during
 * the parse, and laying out help text. Most option helpers tie an option to a variable of the
 * caller, which must therefore outlive the parse. A check answers with a message, or with an empty
 * string to accept, as CLI11 expects. Names from a fixed list may be typed in any case but are
 * stored in the listed spelling, so later code can compare them exactly.
 */
#include "cli/command.h"

#include "core/number_text.h"
#include "core/units.h"
#include "sheets/sheet.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ctime>
#include <span>
#include <utility>

namespace cli {

namespace {

std::string NotANumber(const std::string& text)
{
    return "\"" + text + "\" is not a number";
}

std::string NumberCheck(const std::string& text)
{
    return NumberArgument(text) ? std::string() : NotANumber(text);
}

// The number option's value, given to take; a text that is no number stops the parse with the
// check's own message.
CLI::Option* NumberInto(CLI::App& app, const std::string& name, std::function<void(double)> take,
                        const std::string& description)
{
    // A function is registered instead of the variable, so that NumberArgument decides what a
    // number is and not CLI11's own conversion.
    CLI::Option* option = app.add_option(
        name,
        [name, take = std::move(take)](const CLI::results_t& results) {
            const std::string text = results.empty() ? std::string() : results.back();
            const std::optional<double> number = NumberArgument(text);
            if (!number) {
                // Thrown rather than returning false, for which CLI11 would give its own
                // conversion message. The target is untouched at this point and keeps its earlier
                // value.
                throw CLI::ValidationError(name, NotANumber(text));
            }
            take(*number);
            return true;
        },
        description);
    // Fixes the option at exactly one value, so the argument after it is never taken as a second
    // number.
    return option->type_name("NUMBER")->type_size(1)->expected(1);
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

} // namespace

// An unset variable and one set to nothing look the same to the caller.
std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The date in the machine's local time zone, so it can differ from the UTC date around midnight.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // strftime returns the length without the terminator, which is the length the string needs. A
    // four-digit year takes 10 characters and the terminator, well within 16; a text that did not
    // fit would return 0 and give an empty string.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &local));
}

// The options are added late: fill runs when the parser has met the command's name and before it
// reads the command's own arguments. Until then the command has only its name and description.
// Whatever fill captured must still be alive during the parse.
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& description,
                     std::function<void(CLI::App*)> fill)
{
    CLI::App* command = parent.add_subcommand(name, description);
    // A cleared app would call this again, and the command has its options already.
    command->preparse_callback(
        [command, fill = std::move(fill), filled = false](std::size_t) mutable {
            if (!filled) {
                filled = true;
                fill(command);
            }
        });
    return command;
}

// Has to be attached with transform: CLI11 discards a value changed inside a check. With the name
// "csv", a typed "CSV" is accepted and stored as "csv". The names are copied into the validator,
// so the caller's list may go out of scope.
CLI::Validator OneOf(const std::vector<std::string>& names)
{
    return CLI::Validator(
        [names](std::string& value) -> std::string {
            for (const std::string& name : names) {
                if (core::SameIgnoringCase(name, value)) {
                    value = name;
                    return {};
                }
            }
            return "\"" + value + "\" is not one of " + Listed(names);
        },
        "");
}

// Keeps the text as typed and only checks it, for values that are later handed to a box or shown
// in a message: "250.0" stays "250.0".
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, std::string& text,
                             const std::string& description)
{
    return app.add_option(name, text, description)->type_name("NUMBER")->check(NumberCheck);
}

// Without the option the target keeps its value, so the caller sets the default beforehand.
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, double& target,
                             const std::string& description)
{
    return NumberInto(
        app, name, [&target](double number) { target = number; }, description);
}

// The target stays empty without the option, which tells "not given" apart from a given 0.
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, std::optional<double>& target,
                             const std::string& description)
{
    return NumberInto(
        app, name, [&target](double number) { target = number; }, description);
}

// "Pressure unit, shown as inHg, P.S.I., h.Pa or mmHg (default inHg)"
CLI::Option* AddUnitOption(CLI::App& app, const std::string& name, std::string& target,
                           core::UnitCategory category, const std::string& what)
{
    const std::vector<std::string> options = UnitOptions(category);
    std::vector<std::string> shown;
    std::string aliases;
    // Builds the two parts of the description from the unit table: the names as the window shows
    // them, and for each alias a remark of the form "; ALIAS is NAME".
    for (const core::UnitRow& unit : core::UnitsOf(category)) {
        shown.emplace_back(unit.shown);
        if (!unit.alias.empty()) {
            aliases += "; " + std::string(unit.alias) + " is " + std::string(unit.option);
        }
    }
    // The default in the description is the target's value at this moment, so the target must hold
    // its default before the option is added.
    return app
        .add_option(name, target,
                    what + ", shown as " + core::SpokenList(shown, "or") + aliases + " (default " +
                        target + ")")
        ->type_name(Listed(options))
        ->transform(OneOf(options));
}

void AddUnitOptions(CLI::App& app, UnitChoice& units)
{
    AddUnitOption(app, "--pressure-unit", units.pressure, core::PressureUnits, "Pressure unit");
    AddUnitOption(app, "--altitude-unit", units.altitude, core::AltitudeUnits, "Altitude unit");
    AddUnitOption(app, "--airspeed-unit", units.airspeed, core::AirspeedUnits, "Airspeed unit");
}

void AddFormatOption(CLI::App& app, std::string& format, const std::vector<std::string>& names)
{
    // The help calls the first name the default, so names must not be empty and the caller's
    // format must start out as that first name.
    app.add_option("--format", format, "Output format (default " + names.front() + ")")
        ->type_name(Listed(names))
        ->transform(OneOf(names));
}

void AddOutputFileOption(CLI::App& app, std::string& file, const std::string& written)
{
    app.add_option("-o,--output", file,
                   "Write to FILE instead of standard output; it is written only when " + written)
        ->type_name("FILE")
        ->check([](const std::string& path) {
            // Stops an empty name, as a shell passes for an unset variable in quotes, during the
            // parse and before any figure is computed.
            return path.empty() ? std::string("the file name is empty") : std::string();
        });
}

CLI::Option* AddDateOption(CLI::App& app, const std::string& name, std::string& target,
                           const std::string& description)
{
    return app.add_option(name, target, description)
        ->type_name("YYYY-MM-DD")
        ->check([](const std::string& typed) {
            return sheets::IsCalendarDate(typed)
                       ? std::string()
                       : "\"" + typed + "\" is not a date; give a calendar date as YYYY-MM-DD";
        });
}

void AddOutputOptions(CLI::App& app, OutputOptions& output)
{
    AddFormatOption(app, output.format, FormatNames());
    AddOutputFileOption(app, output.file, "the whole command succeeded");
    app.add_flag("--reference", output.reference,
                 "Add, after each pressure and Mach column, the value from the exact relations "
                 "(\"ref\") and the shown value minus it (\"diff\")");
    app.add_flag("--quiet", output.quiet,
                 "Leave out the notes on values held at the window's limits");
}

// Breaks paragraphs at blanks to at most 79 columns, apart from long words and lone signs, and
// keeps the line breaks already in the text. Widths are counted in bytes, so a character outside
// ASCII counts as more than one column.
std::string Wrapped(std::string_view text)
{
    constexpr std::size_t width = 79;
    std::string wrapped;
    std::size_t start = 0;
    // For a text that ends in a newline the last pass starts at text.size(), finds an empty line
    // and adds nothing, so that newline appears once.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // A line that starts with a blank is copied as it is, which keeps indented examples in one
        // piece however long they are.
        if (!line.empty() && line[0] == ' ') {
            wrapped += line;
        } else {
            std::size_t column = 0;
            std::size_t at = 0;
            while (at < line.size()) {
                std::size_t wordEnd = line.find(' ', at);
                if (wordEnd == std::string_view::npos) {
                    wordEnd = line.size();
                }
                const std::string_view word = line.substr(at, wordEnd - at);
                // A lone sign stays with the word before it: "H - R" never starts a line "- R".
                const bool sign = word == "-" || word == "+";
                // The 1 is the blank before the word: at column 74 a word of 4 fits exactly (74 +
                // 1 + 4 = 79) and one of 5 moves to the next line. At column 0 there is no break,
                // so a word longer than the width stands on its own line uncut.
                if (column > 0 && column + 1 + word.size() > width && !sign) {
                    wrapped += '\n';
                    column = 0;
                } else if (column > 0) {
                    wrapped += ' ';
                    ++column;
                }
                wrapped += word;
                column += word.size();
                at = wordEnd + 1;
            }
        }
        // Adds back only a newline the text had, so a text without one at its end gets none.
        if (end < text.size()) {
            wrapped += '\n';
        }
        start = end + 1;
    }
    return wrapped;
}

// referenceFrom is set into the middle of a sentence, between "take" and "and apply", so it must
// be a phrase that reads on there, without a capital or a full stop.
std::string OutputHelp(const std::string& referenceFrom)
{
    return "Output: an aligned table by default; --format csv (quoted as RFC 4180, lines end in "
           "LF), json ({\"units\":{COLUMN:UNIT or null},\"rows\":[{COLUMN:NUMBER or null}]}) or "
           "markdown. Column headings carry the units. Values are the calculator's texts without "
           "their leading blanks; in JSON each is a number written with the same digits "
           "(20.5770), and an empty one is null.\n"
           "\n"
           "A value beyond the window's limits is held there, as the window holds it, and a note "
           "on standard error says so: one for each option, one for all the rows of a table, "
           "naming the value given and the value used. The exit status stays 0; --quiet leaves the "
           "notes out.\n"
           "\n"
           "Reference columns (--reference) take " +
           referenceFrom +
           " and apply the exact relations: the standard atmosphere in its layers (with its "
           "fourth layer from 104987 ft up), the subsonic and the Rayleigh supersonic pitot "
           "relations and the exact Mach relation, converted with the units' exact factors (1 ft "
           "= 0.3048 m, 1 kt = 1.852 km/h, 1 mph = 0.44704 m/s, 1 inHg = 33.8638866667 hPa, 1 "
           "psi = 68.9475729318 hPa, 1 mmHg = 1.33322387415 hPa). A difference thus shows "
           "everything that separates a shown figure from the truth: the fitted model, the "
           "calculator's own unit factors and the rounding of the shown values.\n"
           "\n"
           "Numbers are written plainly: an optional sign, digits with at most one point, an "
           "optional exponent (1e3). Unit and format names may be given in any case.\n"
           "\n"
           "Exit status: 0 done; 2 bad arguments or a refused value, with one message on "
           "standard error and nothing written; 1 the output could not be written.";
}

} // namespace cli
