// velmora-controller-sim: the simulated two-module pressure controller on a TCP port and a
// pseudo-terminal, for trying the driver and the command line without an instrument and for
// the tests. It prints the links it serves on, one a line, and runs until SIGTERM or SIGINT.
#include "core/number_text.h"
#include "core/version.h"
#include "simulator/server.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

// Holds the command line as CLI11 stores it. The list options stay as text or module numbers here;
// each entry is checked during the parse, and main turns it into simulator settings only
// afterwards. Noise and ambient pressure bypass this struct and are written straight into
// SimSettings.
struct Options
{
    int port = 5025;
    bool noTcp = false;
    bool noSerial = false;
    double timeScale = 1.0;
    unsigned seed = 1;
    std::vector<std::string> ranges;
    std::vector<std::string> leaks;
    std::vector<std::string> slow;
    std::vector<std::string> overshoot;
    std::vector<int> stuckVents;
    std::vector<std::string> faults;
    int faultAfter = 0;
    bool log = false;
};

// "MODULE:REST" with MODULE 1 or 2; the rest, or "" when the text is not of that form.
std::string AfterModule(const std::string& text, int& module)
{
    // The length test demands at least one character after the colon, so "1:" is refused and an
    // empty result can only mean failure. On failure module keeps the caller's value.
    if (text.size() < 3 || (text[0] != '1' && text[0] != '2') || text[1] != ':') {
        return {};
    }
    module = text[0] - '0';
    return text.substr(2);
}

// The character filter runs first, so words such as "nan" or "inf", hexadecimal and blanks are
// refused whatever the parser would accept. The finite test then stops an exponent that overflows
// to infinity.
std::optional<double> Number(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return std::nullopt;
    }
    const std::optional<double> value = core::StrictNumber(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// Follows CLI11's validator contract, as the other Check functions do: an empty string accepts the
// text, anything else is the error shown. "2:35,3500" splits at the first comma into 35 and 3500
// and passes; in "2:35,40,50" the upper part "40,50" still holds a comma, which Number refuses.
std::string CheckRange(const std::string& text)
{
    int module = 0;
    const std::string rest = AfterModule(text, module);
    const std::size_t comma = rest.find(',');
    if (comma != std::string::npos) {
        const std::optional<double> low = Number(rest.substr(0, comma));
        const std::optional<double> high = Number(rest.substr(comma + 1));
        if (low && high && *low > 0.0 && *high > *low && *high <= 100000.0) {
            return {};
        }
    }
    return "\"" + text +
           "\" is not MODULE:LOW,HIGH (1 or 2, then two absolute pressures in mbar, "
           "low above 0 and below high)";
}

// A bad module prefix needs no test of its own: AfterModule then returns an empty text, which
// Number refuses. The rate has no upper bound beyond being finite.
std::string CheckLeak(const std::string& text)
{
    int module = 0;
    const std::optional<double> rate = Number(AfterModule(text, module));
    if (rate && *rate >= 0.0) {
        return {};
    }
    return "\"" + text + "\" is not MODULE:RATE (1 or 2, then mbar per minute, 0 or more)";
}

// 1 is accepted as the full slew, while 0 is refused.
std::string CheckFactor(const std::string& text)
{
    int module = 0;
    const std::optional<double> factor = Number(AfterModule(text, module));
    if (factor && *factor > 0.0 && *factor <= 1.0) {
        return {};
    }
    return "\"" + text + "\" is not MODULE:FACTOR (1 or 2, then a fraction above 0, at most 1)";
}

// The value needs no conversion on its way to overshootHpa, since 1 mbar is 1 hPa.
std::string CheckOvershoot(const std::string& text)
{
    int module = 0;
    const std::optional<double> hpa = Number(AfterModule(text, module));
    if (hpa && *hpa >= 0.0 && *hpa <= 1000.0) {
        return {};
    }
    return "\"" + text + "\" is not MODULE:MBAR (1 or 2, then 0 to 1000 mbar)";
}

// The exact, case-sensitive names that --fault takes. A new kind must be added here and also in
// the option's help and error text, which spell the names out separately.
const std::vector<std::pair<std::string, simulator::FaultKind>> FaultKinds = {
    {"noreply", simulator::FaultKind::NoReply}, {"garble", simulator::FaultKind::Garble},
    {"flood", simulator::FaultKind::Flood},     {"error", simulator::FaultKind::Error},
    {"drop", simulator::FaultKind::Drop},       {"stray", simulator::FaultKind::Stray},
};

// Splits at the first colon only, so a pattern may itself contain colons: "error:A:B" gives the
// kind "error" and the match "A:B". Without a colon the whole text is the kind and match stays
// empty. An unknown kind gives nullopt.
std::optional<simulator::Fault> FaultOf(const std::string& text)
{
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    for (const auto& [name, value] : FaultKinds) {
        if (name == kind) {
            simulator::Fault fault;
            fault.kind = value;
            fault.match = colon == std::string::npos ? std::string() : text.substr(colon + 1);
            return fault;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    simulator::SimSettings sim;
    CLI::App app{"Simulated two-module pressure controller for Velmora's driver and tests",
                 "velmora-controller-sim"};
    app.set_version_flag("--version", std::string("velmora-controller-sim ") + core::VersionText);
    app.add_option("--port", options.port,
                   "TCP port on 127.0.0.1 (default 5025; 0 takes any free port)")
        ->check(CLI::Range(0, 65535));
    app.add_flag("--no-tcp", options.noTcp, "Serve no TCP port");
    app.add_flag("--no-serial", options.noSerial, "Open no pseudo-terminal");
    app.add_option("--time-scale", options.timeScale,
                   "Run simulated time this many times faster than real time (default 1)")
        ->check(CLI::Range(1.0, controller::MostTimeScale));
    app.add_option("--seed", options.seed, "Seed of the readings' noise (default 1)");
    // Bound directly to the simulator's settings, so leaving the option out keeps the default
    // SimSettings was built with.
    app.add_option("--noise", sim.noisePercent,
                   "Noise of each reading, +/- this % of the module's upper full scale "
                   "(default 0.002)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--ambient", sim.ambientHpa,
                   "The room's pressure in mbar, where a vent or a leak takes a module "
                   "(default 1013.25)")
        ->check(CLI::Range(500.0, 1100.0));
    app.add_option("--range", options.ranges,
                   "A module's control range in mbar absolute (default 1:35,1100 and 2:35,3500)")
        ->type_name("MODULE:LOW,HIGH")
        ->check(CheckRange);
    app.add_option("--leak", options.leaks,
                   "A module's leak toward the room's pressure while its control is off")
        ->type_name("MODULE:RATE")
        ->check(CheckLeak);
    app.add_option("--slow", options.slow,
                   "A module that moves at this fraction of its slew (a low supply, a large "
                   "connected volume)")
        ->type_name("MODULE:FACTOR")
        ->check(CheckFactor);
    app.add_option("--overshoot", options.overshoot,
                   "A module that overshoots each set-point it reaches: a damped swing of this "
                   "many mbar about it")
        ->type_name("MODULE:MBAR")
        ->check(CheckOvershoot);
    // The range check is what keeps module - 1 a valid index when the list is applied below.
    app.add_option("--stuck-vent", options.stuckVents,
                   "A module whose vent never opens (VENT 1 is taken, the pressure stays)")
        ->type_name("MODULE")
        ->check(CLI::Range(1, 2));
    app.add_option("--fault", options.faults,
                   "Inject a fault into every command line holding PATTERN (any case; * for "
                   "every line): noreply (swallowed), garble (its reply's data garbled), flood "
                   "(5000 bytes before its line end), stray (its reply led by blanks, ended LF "
                   "CR and followed by a stray byte), error (refused with -240,\"Hardware "
                   "error\"), drop (the link closed)")
        ->type_name("KIND:PATTERN")
        ->check([](const std::string& text) {
            return FaultOf(text) ? std::string()
                                 : "\"" + text +
                                       "\" is not KIND:PATTERN with KIND one of noreply, garble, "
                                       "flood, stray, error, drop";
        });
    app.add_option("--fault-after", options.faultAfter,
                   "Faults act only once this many commands have been answered (default 0)")
        ->check(CLI::Range(0, 1000000000));
    app.add_flag("--log", options.log, "Write each command line received to standard error");
    app.footer("Prints the links it serves on, one a line, as velmora-cli's --link takes them "
               "(tcp:127.0.0.1:PORT, serial:/dev/pts/N), and runs until SIGTERM or SIGINT.\n"
               "\n"
               "Exit status: 0 stopped by a signal; 1 the port or the pseudo-terminal could not "
               "be opened; 2 bad arguments.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help and --version by throwing, with the Success code; app.exit
        // prints their text and gives status 0. Real argument errors skip app.exit, so they end
        // with status 2 instead of CLI11's own codes.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e);
        }
        std::cerr << "velmora-controller-sim: " << e.what() << '\n';
        return 2;
    }
    if (options.noTcp && options.noSerial) {
        std::cerr << "velmora-controller-sim: --no-tcp and --no-serial leave nothing to serve\n";
        return 2;
    }
    // CheckRange accepted each text during the parse, which the unchecked dereferences below rely
    // on. Entries apply in command-line order, so a later one for the same module replaces the
    // earlier: "2:35,3500" sets modules[1] to 35 and 3500.
    for (const std::string& text : options.ranges) {
        int module = 0;
        const std::string rest = AfterModule(text, module);
        const std::size_t comma = rest.find(',');
        sim.modules[static_cast<std::size_t>(module - 1)] = {*Number(rest.substr(0, comma)),
                                                             *Number(rest.substr(comma + 1))};
    }
    for (const std::string& text : options.leaks) {
        int module = 0;
        // The index depends on C++17 evaluating the right side of an assignment first: AfterModule
        // sets module there before module - 1 is computed. With the order reversed, module would
        // still be 0 and the index would wrap round. The slew and overshoot loops rely on the same
        // order.
        sim.leakHpaPerMinute[static_cast<std::size_t>(module - 1)] =
            *Number(AfterModule(text, module));
    }
    for (const std::string& text : options.slow) {
        int module = 0;
        sim.moduleFaults[static_cast<std::size_t>(module - 1)].slewFactor =
            *Number(AfterModule(text, module));
    }
    for (const std::string& text : options.overshoot) {
        int module = 0;
        sim.moduleFaults[static_cast<std::size_t>(module - 1)].overshootHpa =
            *Number(AfterModule(text, module));
    }
    for (int module : options.stuckVents) {
        sim.moduleFaults[static_cast<std::size_t>(module - 1)].stuckVent = true;
    }
    sim.seed = options.seed;

    // The signals are taken by sigwait below; blocked before the server's thread starts, so
    // that it inherits the mask and none of them ends the program halfway through a reply.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Writing to a connection the peer has closed would otherwise raise SIGPIPE and end the
    // program; ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared outside the try block, so it outlives the server that is given it.
    const controller::ScaledClock clock(options.timeScale);
    simulator::ServeSettings serve;
    serve.tcp = !options.noTcp;
    serve.port = options.port;
    serve.pty = !options.noSerial;
    if (options.log) {
        serve.log = [](const std::string& line) { std::cerr << line << std::endl; };
    }
    try {
        simulator::Server server(clock, sim, serve);
        // Faults go in before Start, so they are in place before the first command can be served.
        // FaultOf cannot come back empty here, because the option's check already accepted each
        // text. All faults share the one --fault-after count.
        server.WithInstrument([&](simulator::Instrument& instrument) {
            for (const std::string& text : options.faults) {
                simulator::Fault fault = *FaultOf(text);
                fault.after = options.faultAfter;
                instrument.AddFault(fault);
            }
        });
        server.Start();
        // Printed only after Start has returned, so a script that reads a name can connect to it
        // at once.
        for (const std::string& name : server.LinkNames()) {
            std::cout << name << '\n';
        }
        // Standard output to a pipe is normally buffered in full; without the flush a test waiting
        // for the link names would not see them while the program sits in sigwait.
        std::cout.flush();
        int signal = 0;
        // Blocks the main thread until a stop signal comes. One that arrived since the mask was
        // set is still pending and is taken at once, so an early stop is not lost. Either signal
        // leads to the same orderly Stop and status 0.
        sigwait(&stops, &signal);
        server.Stop();
    } catch (const std::exception& e) {
        // Leaving the try block has already destroyed the server by the time the message is
        // printed.
        std::cerr << "velmora-controller-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
