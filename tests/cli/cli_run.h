// The whole command line run in process, its streams caught.
#pragma once

#include "cli/app.h"

#include <sstream>
#include <string>
#include <vector>

struct CliRun
{
    int status;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args, const std::string& input = {})
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}
