// What is wrong with a command line, in the program's own words: the argument library's
// faults turned into one line that names the command, the option or argument at fault and
// what it takes.
#pragma once

#include <string>

namespace CLI {
class App;
class ParseError;
} // namespace CLI

namespace cli {

// The message for e, thrown while app parsed its arguments: "velmora-cli convert: --pstat and
// --mach can't be given together; give one of --pstat, --pdin, --ptot or --mach".
std::string ParseFault(const CLI::ParseError& e, const CLI::App& app);

} // namespace cli
