// velmora-cli controller against the simulator program: each command's output and notes, and
// the exit statuses: 1 for a fault of the controller or the link, 2 for bad arguments and
// refused set-points. The simulator runs 50 times faster than real time.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Each test starts a simulator as a child process, takes the link lines it prints and hands them
// to velmora-cli commands, then checks exit status and text. SimProgram owns that child: its
// constructor returns once the links are read, and its destructor stops the child, so a link works
// only while the object lives. Most commands go through Controller, which adds the link and a
// matching time scale; the tests that send a signal spawn the program themselves to have a process
// id to signal. Within a test the order of commands matters, since they share the simulator's
// pressures and control state.
extern char** environ;

namespace {

// velmora-controller-sim as a child process, and the links it printed.
class SimProgram
{
public:
    // The options go after the defaults. Port 0 conventionally means any free port, so the real
    // one has to be read from the child's output.
    explicit SimProgram(std::vector<std::string> options = {})
    {
        std::vector<std::string> args = {VELMORA_CONTROLLER_SIM, "--port", "0", "--time-scale",
                                         "50"};
        args.insert(args.end(), options.begin(), options.end());
        // posix_spawn wants char pointers ended by a null. They point into the strings of args, so
        // args must not change or go away before the spawn.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int out[2];
        // With O_CLOEXEC neither pipe end survives the exec in the child; only the copy that
        // adddup2 puts on stdout does. Once this process has closed out[1] as well, the child
        // holds the last write end, and its exit shows up as end of output.
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // posix_spawn returns the error number itself. After a failure the pid must be 0 so that
        // Stop sends no signal and reports -1.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            m_pid = 0;
        }
        // Without this, a simulator started with --no-serial would keep ReadLinks waiting its full
        // 20 s for a line that is not expected.
        const bool serialToo =
            std::find(options.begin(), options.end(), "--no-serial") == options.end();
        ReadLinks(out[0], serialToo);
        ::close(out[0]);
    }
    ~SimProgram() { Stop(); }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // SIGTERM, then its exit status (-1 when it did not exit by itself).
    int Stop()
    {
        // A second call, such as the destructor's after an explicit Stop, returns the stored
        // status. Signalling again could hit another process, because the pid is free for reuse
        // once waitpid has collected it.
        if (m_pid == 0) {
            return m_status;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

    // Whole lines as printed, prefix included, since --link takes them in that form. An empty
    // string means the line was not seen.
    std::string tcp;
    std::string serial;

private:
    // The first lines, until each link expected is named, the output ends, or 20 s have passed
    // (a slow sanitized start).
    void ReadLinks(int fd, bool serialToo)
    {
        // Holds what has arrived but is not yet a full line, because one read may end in the
        // middle of a link.
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               (tcp.empty() || (serialToo && serial.empty()))) {
            // The wait is cut into 100 ms steps so that the deadline is still checked while the
            // simulator prints nothing.
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // End of output or a read error: the links not yet seen stay empty, which the first
            // test asserts against before using them.
            if (n <= 0) {
                break;
            }
            text.append(chunk, static_cast<std::size_t>(n));
            std::size_t end = 0;
            // Takes off one finished line at a time: "tcp:x\nser" fills tcp with "tcp:x" and
            // leaves "ser" for the next read to complete. A line that does not begin with "tcp:"
            // is stored as the serial link.
            while ((end = text.find('\n')) != std::string::npos) {
                const std::string line = text.substr(0, end);
                text.erase(0, end + 1);
                (line.starts_with("tcp:") ? tcp : serial) = line;
            }
        }
    }

    pid_t m_pid = 0;
    int m_status = -1;
};

// Turns {"read", "--module", "1"} into controller read --module 1 --link LINK --time-scale 50. The
// scale has to equal the one SimProgram gives the simulator, so that both count time alike.
CliRun Controller(std::vector<std::string> args, const std::string& link)
{
    args.insert(args.begin(), "controller");
    args.insert(args.end(), {"--link", link, "--time-scale", "50"});
    return Cli(args);
}

TEST(ControllerCommand, IdentifiesReadsSetsAndVentsTheSimulatedController)
{
    SimProgram sim;
    ASSERT_FALSE(sim.tcp.empty());
    ASSERT_FALSE(sim.serial.empty());

    // The commands below alternate between the two links of one simulator, so what is set over one
    // is read back over the other.
    CliRun run = Controller({"identify"}, sim.tcp);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Maker:                     Velmora Simulator\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Module 2 (pitot) range:    \"3.50bara\", 35 to 3500 mbar\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
    run = Controller({"identify", "--format", "json"}, sim.serial);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json identity = nlohmann::json::parse(run.out);
    EXPECT_EQ(identity["model"], "Two-module pressure controller");
    EXPECT_EQ(identity["modules"][0]["upper"], 1100);

    run = Controller({"read", "--module", "static"}, sim.tcp);
    EXPECT_EQ(run.status, 0) << run.err;
    // regex_match has to cover the whole output, so the pattern includes the final newline; that
    // is why the raw string closes on a line of its own. The last digits are left open because the
    // measured value carries noise.
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(R"(Module 1 \(static\): 1013\.2\d+ mbar, control off, not in limits
)"))) << run.out;

    // set, held, read; control back off as the command ends, and said so
    run = Controller({"set", "--module", "static", "--pressure", "20.577"}, sim.tcp);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(
        run.out,
        std::regex(R"(Module 1 \(static\): set 20\.577 inHg, measured 20\.57\d+ inHg, in limits
)"))) << run.out;
    // Comparing all of stderr also proves that nothing else was said, such as a note on module 2,
    // which this command did not move.
    EXPECT_EQ(run.err, "velmora-cli controller set: note: control switched off on module 1 "
                       "(static); its valves hold the pressure, which is not vented\n");

    run =
        Controller({"set", "--static", "28", "--pitot", "28.677", "--format", "json"}, sim.serial);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json pair = nlohmann::json::parse(run.out);
    EXPECT_EQ(pair["stopped"], false);
    ASSERT_EQ(pair["modules"].size(), 2u);
    EXPECT_EQ(pair["modules"][1]["role"], "pitot");
    EXPECT_EQ(pair["modules"][1]["setPoint"], 28.677);
    EXPECT_EQ(pair["modules"][1]["inLimits"], true);
    EXPECT_EQ(pair["modules"][1]["unit"], "inHg");

    // Depends on the pair set just before: 28.677 inHg is about 971.1 hPa, hence 97 and one more
    // digit. The pressure is still there although control is off, because the valves hold it.
    run = Controller({"read", "--module", "2", "--pressure-unit", "hPa"}, sim.serial);
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(R"(Module 2 \(pitot\): 97\d\.\d+ hPa, control off, not in limits
)"))) << run.out;

    // both come down together under control, then vent; both reported in one unit, at the
    // room's pressure within the simulated modules' noise (a few thousandths of an inch)
    run = Controller({"vent", "--module", "both"}, sim.tcp);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex(R"(Module 1 \(static\): vented, 29\.9\d+ inHg
Module 2 \(pitot\): vented, 29\.9\d+ inHg
)"))) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sim.Stop(), 0); // SIGTERM ends it cleanly
}

TEST(ControllerCommand, AFaultOfTheControllerOrTheLinkGivesStatusOneAndOneMessage)
{
    // The first colon ends the kind of fault, "error"; the second already belongs to the command
    // text it applies to, ":SOUR1 ", which the message below shows with its value.
    SimProgram sim({"--fault", "error::SOUR1 "});
    CliRun run = Controller({"set", "--module", "1", "--pressure", "20.577"}, sim.tcp);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli controller set: :SOUR1 20.5770000: the controller answered "
                       "-240,\"Hardware error\"\n");

    const std::string gone = sim.tcp;
    // Stop returns only after the child has ended, so its port no longer listens and the
    // connection is refused at once.
    sim.Stop();
    run = Controller({"read", "--module", "pitot"}, gone);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velmora-cli controller read: cannot connect to " + gone + ": Connection refused\n");
}

TEST(ControllerCommand, BadArgumentsAndRefusedSetPointsGiveStatusTwo)
{
    SimProgram sim;
    ::unsetenv("VELMORA_CONTROLLER");
    // The variable is unset first, since a link inherited from the environment running the tests
    // would satisfy the command and hide this refusal.
    ExpectRefused({"controller", "read", "--module", "static"},
                  "give the controller's link with --link (or VELMORA_CONTROLLER)");
    ExpectRefused({"controller", "read", "--module", "static", "--link", "udp:bench"},
                  "link \"udp:bench\": \"udp\" is no link type");
    ExpectRefused({"controller", "read", "--module", "3", "--link", sim.tcp},
                  "\"3\" is not one of 1|2|static|pitot");
    ExpectRefused({"controller", "vent", "--link", sim.tcp}, "--module is required");
    ExpectRefused({"controller", "set", "--static", "28", "--link", sim.tcp},
                  "--static needs --pitot");
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "25", "--static", "28",
                   "--pitot", "29", "--link", sim.tcp},
                  "give --module and --pressure, or --static and --pitot");
    // 2.5 lies inside 2 to 999, so it is refused only for not being whole.
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "25",
                   "--in-limits-time", "2.5", "--link", sim.tcp},
                  "--in-limits-time 2.5 is not a whole number of seconds from 2 to 999");
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "25", "--max-altitude",
                   "60000", "--link", sim.tcp},
                  "--max-altitude 60000 ft is not between 0 and 50000 ft");
    // refused by the driver's checks, after reading the controller but before any move
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "6.5", "--max-altitude",
                   "35000", "--link", sim.tcp},
                  "above the highest altitude allowed: 35000 ft and a margin of 1000 ft");
    // Each set-point could be reached alone; it is the pair that is refused, because the pitot
    // side may not be set below the static side.
    ExpectRefused({"controller", "set", "--static", "20", "--pitot", "19", "--link", sim.tcp},
                  "pitot set-point 19 inHg is below the static set-point 20 inHg");
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "25", "--max-airspeed",
                   "0", "--link", sim.tcp},
                  "--max-airspeed 0 kt is not more than 0 and at most 1000 kt");
    // the envelope, before anything moves: a pitot typo of 91.5 for 31.5 inHg, a static set
    // alone far below the pitot side as it stands (the room's pressure)
    ExpectRefused({"controller", "set", "--static", "29.92", "--pitot", "91.5", "--link", sim.tcp},
                  "the target would put 928 kt across the indicator, above the maximum airspeed "
                  "of 450 kt");
    // Only the static side is given, so the pitot side counts at the room's pressure, about 29.92
    // inHg. The difference of some 21 inHg is what gives the 599 kt.
    ExpectRefused(
        {"controller", "set", "--module", "static", "--pressure", "8.9", "--link", sim.tcp},
        "static set-point 8.9 inHg with the pitot side as it stands would put 599 kt");
    // Against the room's 29.92 inHg, 22 inHg comes to about 390 kt. That is below the 450 kt that
    // applies without the option, so this refusal shows that --max-airspeed 200 took effect.
    ExpectRefused({"controller", "set", "--module", "static", "--pressure", "22", "--max-airspeed",
                   "200", "--link", sim.tcp},
                  "above the maximum airspeed of 200 kt");
}

TEST(ControllerCommand, AModuleThatDoesNotFollowItsSlewIsFollowedAndTheMoveEndsWithStatusOne)
{
    // The slow module is module 1, the one the message must blame, while module 2 keeps its slew.
    // Only the TCP link is used, so no serial link is opened or waited for.
    SimProgram sim({"--slow", "1:0.4", "--no-serial"});
    const CliRun run = Controller({"set", "--static", "20.577", "--pitot", "23.677"}, sim.tcp);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    // The pressures, altitude and airspeed depend on the moment the move was ended, so only their
    // form is checked. The last figure has two forms, as the pitot side may by then lie below the
    // static side, where a difference in inHg is given in place of knots. A search is used because
    // the notes on control share stderr.
    EXPECT_TRUE(std::regex_search(
        run.err,
        std::regex(
            R"(velmora-cli controller set: module 1 \(static\) did not follow its slew; module 2 \(pitot\) followed it, and the move was ended \(static [0-9.]+ inHg, pitot [0-9.]+ inHg, -?\d+ ft, (\d+ kt|the pitot side [0-9.]+ inHg below the static side)\); still under control: module 1 \(static\) and module 2 \(pitot\)
)"))) << run.err;
    EXPECT_NE(run.err.find("note: control switched off on module 1 (static)"), std::string::npos);
}

TEST(ControllerCommand, AnInterruptOrAClosedTerminalStopsTheWaitSwitchesControlOffAndSaysSo)
{
    for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        // A new simulator for each signal: the first pass leaves the module part of the way down,
        // and the second must again start at the room's pressure with control off.
        SimProgram sim;
        // 4700 ft at 100 ft/min: close to an hour of the simulator's time, a minute of ours
        std::vector<std::string> args = {VELMORA_CLI, "controller",   "set",   "--module",
                                         "static",    "--pressure",   "25",    "--climb-rate",
                                         "100",       "--timeout",    "86400", "--link",
                                         sim.tcp,     "--time-scale", "50"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int err[2];
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        pid_t cli = 0;
        // Spawned as a program of its own, because the test must go on polling while the command
        // waits and then signal that process alone.
        ASSERT_EQ(posix_spawn(&cli, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(err[1]);

        // Once the module is under control (seen over the other link), the user presses Ctrl-C.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A signal sent before control is on would leave nothing to switch off, and the note
        // expected below would be missing. The deadline keeps a command that never takes control
        // from hanging the test; the signal is then sent anyway and the checks decide.
        while (Controller({"read", "--module", "1"}, sim.serial).out.find("control on") ==
                   std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(cli, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(cli, &status, 0), cli);
        std::string said;
        char chunk[512];
        // Reading after the exit works because the pipe keeps the few lines written. The loop ends
        // only because this process closed its own err[1]; otherwise read would wait for ever.
        for (ssize_t n = 0; (n = ::read(err[0], chunk, sizeof chunk)) > 0;) {
            said.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(err[0]);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(said, "velmora-cli controller set: stopped by " + std::string(name) +
                            "\n"
                            "velmora-cli controller set: note: control switched off on module 1 "
                            "(static); its valves hold the pressure, which is not vented\n");
        // Asks the controller itself over a new connection, so the check does not rest on what the
        // stopped command claimed.
        const CliRun after = Controller({"read", "--module", "1"}, sim.tcp);
        EXPECT_NE(after.out.find("control off"), std::string::npos) << after.out << after.err;
    }
}

// Everything fd gives until its end.
std::string ReadAll(int fd)
{
    std::string text;
    char chunk[512];
    // Stops at end of output or on an error. It blocks while some process still holds the write
    // end, so callers close theirs and wait for the child first.
    for (ssize_t n = 0; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(ControllerCommand, AHoldKeepsControlOnWithALineASecondUntilASignalThenStatusZero)
{
    SimProgram sim({"--no-serial"});
    std::vector<std::string> args = {VELMORA_CLI, "controller", "set",          "--static",
                                     "28",        "--pitot",    "28.677",       "--hold",
                                     "--link",    sim.tcp,      "--time-scale", "50"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    // Separate pipes, so that the notes can be compared as a whole without the held lines mixed
    // in.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t cli = 0;
    ASSERT_EQ(posix_spawn(&cli, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Held lines coming: the hold has begun.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The signal must wait for the first held line: during the approach it would count as an
    // interruption, which ends with status 1 as in the test above.
    while (said.find("Held:") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char chunk[512];
            const ssize_t n = ::read(out[0], chunk, sizeof chunk);
            // The command ended before holding. The checks on its status and output below then
            // fail and print what it said.
            if (n <= 0) {
                break;
            }
            said.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::kill(cli, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);
    // The last chunk may have stopped in the middle of a held line, and more may have followed
    // before the exit. The pattern below needs at least one such line complete.
    said += ReadAll(out[0]);
    const std::string notes = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    ASSERT_TRUE(WIFEXITED(status)) << notes;
    EXPECT_EQ(WEXITSTATUS(status), 0) << notes;
    // Measured values may fall on either side of the set-point, so 28 inHg may read 27.99 or
    // 28.00. A search rather than a full match lets any number of further held lines follow.
    EXPECT_TRUE(std::regex_search(
        said, std::regex(R"(^Module 1 \(static\): set 28 inHg, measured 2[78]\.\d+ inHg, in limits
Module 2 \(pitot\): set 28\.677 inHg, measured 28\.6\d+ inHg, in limits
Held: static 2[78]\.\d{4} inHg in limits, pitot 28\.6\d{3} inHg in limits; \d+ ft, \d+ kt
)"))) << said;
    EXPECT_EQ(notes, "velmora-cli controller set: note: control switched off on module 1 "
                     "(static); its valves hold the pressure, which is not vented\n"
                     "velmora-cli controller set: note: control switched off on module 2 "
                     "(pitot); its valves hold the pressure, which is not vented\n");
}

TEST(ControllerCommand, ControlThatDoesNotGoOffGivesStatusOne)
{
    // The fault is tied to ":OUTP1:STAT 0", the command that takes module 1 out of control, so the
    // rest of the exchange is answered as usual.
    SimProgram sim({"--fault", "noreply::OUTP1:STAT 0", "--no-serial"});
    const CliRun run = Controller({"set", "--module", "static", "--pressure", "29"}, sim.tcp);
    EXPECT_EQ(run.status, 1);
    // Both texts are needed: the error says that the switch-off was not confirmed, and the note
    // tells the user that the module must be taken as still controlling.
    EXPECT_NE(run.err.find("control could not be confirmed off on module 1"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("note: control on module 1 (static) is still on"), std::string::npos)
        << run.err;
}

TEST(ControllerCommand, TheEnvironmentNamesTheLinkWhenTheOptionDoesNot)
{
    SimProgram sim({"--no-serial"});
    ::setenv("VELMORA_CONTROLLER", sim.tcp.c_str(), 1);
    // Uses Cli directly, because Controller would add --link and the variable would not be put to
    // the test.
    const CliRun run = Cli({"controller", "read", "--module", "pitot", "--format", "json"});
    ::unsetenv("VELMORA_CONTROLLER");
    // The variable is already unset here: a failed ASSERT leaves the test at once, and the link of
    // a stopped simulator would otherwise stay in the environment for later tests.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["modules"][0]["module"], 2);
}

TEST(ControllerSimulator, RefusesAPortInUseAndBadOptions)
{
    SimProgram first({"--no-serial"});
    // The port follows the last colon: "tcp:host:4001" gives "4001". The simulator first must live
    // through the loop to keep that port taken.
    const std::string port = first.tcp.substr(first.tcp.rfind(':') + 1);
    // A port in use is a fault met while starting, status 1; the other three are bad options,
    // status 2.
    for (const auto& [args, status] :
         {std::pair{std::vector<std::string>{"--port", port, "--no-serial"}, 1},
          std::pair{std::vector<std::string>{"--range", "3:35,1100"}, 2},
          std::pair{std::vector<std::string>{"--fault", "explode:*"}, 2},
          std::pair{std::vector<std::string>{"--no-tcp", "--no-serial"}, 2}}) {
        std::vector<std::string> argv = {VELMORA_CONTROLLER_SIM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string command;
        for (const std::string& arg : argv) {
            // The quotes keep the shell from expanding the * in "explode:*". This is enough
            // because none of the arguments contains a single quote.
            command += "'" + arg + "' ";
        }
        const int result = std::system((command + ">/dev/null 2>&1").c_str());
        SCOPED_TRACE(command);
        // std::system returns a status in the form of waitpid, so the exit code has to be taken
        // out with the macros.
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), status);
    }
}

} // namespace
