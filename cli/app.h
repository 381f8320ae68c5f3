// The whole command line: every command registered, the arguments parsed, the chosen command
// run, its output rendered and delivered. main() only hands over its arguments and streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// args without the program name. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

} // namespace cli
