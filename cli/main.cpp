// velmora-cli: the calculator's figures from the shell, computed by the same core as the windows.
// All of it lives in the cli library, where the tests run it on string streams.
#include "cli/app.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return cli::RunCli(args, std::cin, std::cout, std::cerr);
}
