// velmora-cli: the calculator's figures from the shell, computed by the same core as the windows.
#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app{"Air data calculator: the main window's figures without a window"};
    app.require_subcommand(1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
