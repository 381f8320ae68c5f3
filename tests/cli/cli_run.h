// The whole command line run in process, its streams caught.
#pragma once

#include "cli/app.h"
#include "cli/output.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A refused command line: status 2, nothing written, one line on standard error holding message.
inline void ExpectRefused(const std::vector<std::string>& args, const std::string& message)
{
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, cli::UsageStatus);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
