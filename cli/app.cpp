/*
 * Takes one command line from its arguments to an exit status. All commands register on one parser
 * and share one invocation record, which afterwards holds either a function that handles the
 * streams itself or one that returns a table. A table is computed and rendered to text in full
 * before any of it is delivered, so a value refused on the way leaves the output untouched.
 */
#include "cli/app.h"

#include "cli/command.h"
#include "cli/parse_fault.h"
#include "cli/replay.h"
#include "core/version.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <utility>

namespace cli {

namespace {

// "-.5" would be taken for a cluster of short options; "-0.5" is the same number to the box.
std::string AsArgument(const std::string& arg)
{
    // A digit must follow the point: "-.5" becomes "-0" + ".5" = "-0.5", while "-o" and "-.x" pass
    // unchanged.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '.' && arg[2] >= '0' && arg[2] <= '9') {
        return "-0" + arg.substr(1);
    }
    return arg;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err)
{
    CLI::App app{"Air data calculator: the windows' figures from the shell", "velmora-cli"};
    app.footer(Wrapped("Every figure comes from the same code as the windows, so a row shows "
                       "the texts the window shows for the same input.\n"
                       "Run 'velmora-cli COMMAND --help' for a command's input, output and "
                       "examples.\n"
                       "\n"
                       "Example:\n"
                       "  velmora-cli convert --altitude 35000 --airspeed 250\n"
                       "\n"
                       "Exit status: 0 done; 2 bad arguments or a refused value (one message "
                       "on standard error, nothing written); 1 the output could not be "
                       "written, or a fault of the pressure controller or its link."));
    app.set_version_flag("--version", std::string("velmora-cli ") + core::VersionText);
    app.require_subcommand(1);
    Invocation invocation;
    AddReplayCommand(app, invocation);
    AddConvertCommand(app, invocation);
    AddTableCommand(app, invocation);
    AddDeltaCommand(app, invocation);
    AddLeakCommand(app, invocation);
    AddCrossoverCommand(app, invocation);
    AddSheetCommand(app, invocation);
    AddRecordsCommand(app, invocation);
    AddControllerCommand(app, invocation);
    AddEncoderCommand(app, invocation);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
        reversed.push_back(AsArgument(*arg));
    }
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as exceptions too, with the success code; exit prints
        // their text to out and returns 0. Real faults get the program's own message and status
        // instead of CLI11's codes.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e, out, err); // --help
        }
        err << ParseFault(e, app) << '\n';
        return UsageStatus;
    }

    // A command with its own run function skips the rendering and delivery below, and its status
    // is returned as it is.
    if (invocation.run) {
        return invocation.run(in, out, err);
    }
    if (!invocation.tabulate || invocation.output == nullptr) {
        err << "velmora-cli: no command given\n";
        return UsageStatus;
    }
    Table table;
    std::string text;
    // Rendering is inside the try as well, so a UsageError from either step ends with one message
    // and status 2. Other exceptions go on to the caller.
    try {
        table = invocation.tabulate();
        text = Render(table, FormatNamed(invocation.output->format));
    } catch (const UsageError& e) {
        err << "velmora-cli " << invocation.command << ": " << e.what() << '\n';
        return UsageStatus;
    }
    const int status = Deliver(text, invocation.output->file, out, err);
    // Notes are left out when delivery failed, since they speak of values in a table that was not
    // delivered.
    if (status == 0 && !invocation.output->quiet) {
        // After the table, where they are read with it; they change no figure or status.
        for (const std::string& note : table.notes) {
            err << "velmora-cli: note: " << note << '\n';
        }
    }
    return status;
}

} // namespace cli
