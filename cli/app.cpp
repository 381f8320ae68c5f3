#include "cli/app.h"

#include "cli/command.h"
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
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '.' && arg[2] >= '0' && arg[2] <= '9') {
        return "-0" + arg.substr(1);
    }
    return arg;
}

// The command the arguments reached ("table altitude"), and its app.
std::pair<std::string, const CLI::App*> DeepestCommand(const CLI::App& app)
{
    std::string path;
    const CLI::App* deepest = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const CLI::App* sub : deepest->get_subcommands()) {
            path += (path.empty() ? "" : " ") + sub->get_name();
            deepest = sub;
            deeper = true;
            break;
        }
    }
    return {path, deepest};
}

// CLI11's messages, with a missing or unknown command named in the caller's terms.
std::string ParseFault(const CLI::ParseError& e, const CLI::App& app)
{
    const auto [path, deepest] = DeepestCommand(app);
    std::string fault = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
        fault.find("subcommand") != std::string::npos) {
        std::string names;
        const auto subs = deepest->get_subcommands([](const CLI::App*) { return true; });
        for (std::size_t i = 0; i < subs.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == subs.size() ? " or " : ", ") + subs[i]->get_name();
        }
        const std::vector<std::string> left = deepest->remaining();
        if (left.empty()) {
            fault = "give a command: " + names;
        } else if (left.front().starts_with('-')) {
            fault = "unknown option \"" + left.front() + "\"; give a command first: " + names;
        } else {
            fault = "unknown command \"" + left.front() + "\"; give " + names;
        }
    }
    return "velmora-cli" + (path.empty() ? "" : " " + path) + ": " + fault;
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
                       "written."));
    app.set_version_flag("--version", std::string("velmora-cli ") + core::VersionText);
    app.require_subcommand(1);
    Invocation invocation;
    AddReplayCommand(app, invocation);
    AddConvertCommand(app, invocation);
    AddTableCommand(app, invocation);
    AddDeltaCommand(app, invocation);
    AddLeakCommand(app, invocation);
    AddSheetCommand(app, invocation);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
        reversed.push_back(AsArgument(*arg));
    }
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e, out, err); // --help
        }
        err << ParseFault(e, app) << '\n';
        return UsageStatus;
    }

    if (invocation.run) {
        return invocation.run(in, out, err);
    }
    if (!invocation.tabulate || invocation.output == nullptr) {
        err << "velmora-cli: no command given\n";
        return UsageStatus;
    }
    std::string text;
    try {
        text = Render(invocation.tabulate(), FormatNamed(invocation.output->format));
    } catch (const UsageError& e) {
        err << "velmora-cli " << invocation.command << ": " << e.what() << '\n';
        return UsageStatus;
    }
    return Deliver(text, invocation.output->file, out, err);
}

} // namespace cli
