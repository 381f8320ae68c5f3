// velmora-cli: the calculator's figures from the shell, computed by the same core as the windows.
// Each command registers itself here; this file holds no logic of its own.
#include "cli/replay.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app{"Air data calculator: the main window's figures without a window"};
    app.footer("Run 'velmora-cli COMMAND --help' for a command's input and output.");
    app.require_subcommand(1);
    int exitStatus = 0;
    cli::AddReplayCommand(app, exitStatus);
    CLI11_PARSE(app, argc, argv);
    return exitStatus;
}
