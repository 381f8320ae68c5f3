// How a command hands its work to the program: parsing only records what was asked for, and
// the work runs after the whole command line has been read, so that a bad argument anywhere
// stops everything before anything is written.
#pragma once

#include "cli/calculator.h"
#include "cli/output.h"
#include "sheets/layout.h"
#include "sheets/sheet.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
} // namespace CLI

namespace cli {

struct Invocation
{
    std::string command; // "table altitude", for messages
    // A table-printing command: builds its table (or throws UsageError), then it is rendered
    // and delivered by the program under these options.
    std::function<Table()> tabulate;
    const OutputOptions* output = nullptr;
    // A command that does its own input and output (replay); returns the exit status.
    std::function<int(std::istream&, std::ostream&, std::ostream&)> run;
};

// A command of parent. Building every command's options, checks and help costs more than most
// runs take, so fill gives the command its own (options, subcommands, help, callback) only once
// the command line names it, just before the command's arguments are read.
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& description,
                     std::function<void(CLI::App*)> fill);

// Options shared by the commands. A number option (or positional, named without dashes) keeps
// the text as typed, checked strictly.
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, std::string& text,
                             const std::string& description);
// A number option read once, into target, where the number is wanted: a text that is no number
// is refused in the same words as the text option's check.
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, double& target,
                             const std::string& description);
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, std::optional<double>& target,
                             const std::string& description);
// "Pressure unit, shown as inHg, P.S.I., h.Pa or mmHg; mbar is hPa (default inHg)", taking
// the command-line names of category's units from the unit table.
CLI::Option* AddUnitOption(CLI::App& app, const std::string& name, std::string& target,
                           core::UnitCategory category, const std::string& what);
void AddUnitOptions(CLI::App& app, UnitChoice& units);
// Accepts one of names in any case and leaves the value spelt as in names.
CLI::Validator OneOf(const std::vector<std::string>& names);
// --format, one of names, the first the default.
void AddFormatOption(CLI::App& app, std::string& format, const std::vector<std::string>& names);
// -o, --output FILE, written only when written says ("the whole command succeeded").
void AddOutputFileOption(CLI::App& app, std::string& file, const std::string& written);
// A calendar date YYYY-MM-DD; anything else is refused naming the option.
CLI::Option* AddDateOption(CLI::App& app, const std::string& name, std::string& target,
                           const std::string& description);
void AddOutputOptions(CLI::App& app, OutputOptions& output);

// The value of the environment variable name, or empty when it is not set.
std::string FromEnvironment(const char* name);

// Today's date in the local time zone, YYYY-MM-DD: what a record is dated by default.
std::string Today();

// text wrapped at 79 columns; a line that starts with a blank (an example) is kept as it is.
std::string Wrapped(std::string_view text);

// The end of every table-printing command's help: formats, what the reference columns are
// computed from (referenceFrom completes "Reference columns take ..."), numbers, exit statuses.
std::string OutputHelp(const std::string& referenceFrom);

// The formats a sheet is written in: those of the tables, html and sheet (the sheet file).
const std::vector<std::string>& SheetFormatNames();
// A graded sheet in one of SheetFormatNames() other than sheet, as `sheet` writes it; laid is
// LayOut(sheet), made once by the caller, who may want more of it than the text.
std::string RenderSheet(const sheets::Sheet& sheet, const sheets::LaidSheet& laid,
                        const std::string& format);

// The table-printing commands, each in its own file.
void AddConvertCommand(CLI::App& app, Invocation& invocation);
void AddTableCommand(CLI::App& app, Invocation& invocation);
void AddDeltaCommand(CLI::App& app, Invocation& invocation);
void AddLeakCommand(CLI::App& app, Invocation& invocation);
// Does its own output: a short text or a JSON object, not a table.
void AddCrossoverCommand(CLI::App& app, Invocation& invocation);
void AddSheetCommand(CLI::App& app, Invocation& invocation);
void AddRecordsCommand(CLI::App& app, Invocation& invocation);
void AddEncoderCommand(CLI::App& app, Invocation& invocation);
// The command that does its own input and output through the controller driver.
void AddControllerCommand(CLI::App& app, Invocation& invocation);

} // namespace cli
