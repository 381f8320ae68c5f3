#include "cli/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace cli {
namespace {

const std::string AtStart = R"({"parm":["29.9213"," 0.0000","29.9213","    0.0","   0.00",)"
                            R"(" 0.0000"],"units":["inHg","feet","kts"],"mode":"MA=>KN"})"
                            "\n";
const std::string At10000Feet = R"({"parm":["20.5770"," 0.0000","20.5770","10000.0","   0.00",)"
                                R"(" 0.0000"],"units":["inHg","feet","kts"],"mode":"MA=>KN"})"
                                "\n";
const std::string At250Knots = R"({"parm":["20.5770"," 3.1002","23.6772","10000.0"," 250.00",)"
                               R"(" 0.4522"],"units":["inHg","feet","kts"],"mode":"MA=>KN"})"
                               "\n";

struct ReplayResult
{
    int status;
    std::string out;
    std::string err;
};

ReplayResult Replayed(const std::string& steps)
{
    std::istringstream in(steps);
    std::ostringstream out;
    std::ostringstream err;
    const int status = Replay(in, out, err);
    return {status, out.str(), err.str()};
}

struct MalformedRow
{
    const char* name;
    std::string steps;
    long answered; // lines printed: the start-up state and every step before the bad one
    std::string fault;
};

// Each run stops at its bad line, with the lines before it answered and one message.
template <std::size_t N> void ExpectMalformed(const MalformedRow (&rows)[N])
{
    for (const MalformedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ReplayResult run = Replayed(row.steps);
        EXPECT_EQ(run.status, MalformedStepStatus);
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), row.answered);
        EXPECT_EQ(run.err, "velmora-cli replay: " + row.fault + "\n");
    }
}

TEST(Replay, AnswersStartUpAndThenEachStep)
{
    struct Row
    {
        const char* name;
        std::string steps;
        std::string out;
    };
    const Row rows[] = {
        {"no steps: the start-up state alone", "", AtStart},
        {"two edits", "edit 3 10000\nedit 4 250\n", AtStart + At10000Feet + At250Knots},
        {"CR LF line ends", "edit 3 10000\r\nedit 4 250\r\n", AtStart + At10000Feet + At250Knots},
        {"a UTF-8 byte-order mark at the start",
         "\xEF\xBB\xBF"
         "edit 3 10000\r\n",
         AtStart + At10000Feet},
        {"a byte-order mark alone", "\xEF\xBB\xBF", AtStart},
        {"last line without its line end", "edit 3 10000", AtStart + At10000Feet},
        {"no text empties the box, which reads as 0", "edit 3 10000\nedit 3\n",
         AtStart + At10000Feet + AtStart},
        {"a blank after the index and no text", "edit 3 10000\nedit 3 \n",
         AtStart + At10000Feet + AtStart},
        {"the text keeps its blanks, which the box reads through", "edit 3  1 0000\n",
         AtStart + At10000Feet},
        {"an index with a leading zero", "edit 03 10000\n", AtStart + At10000Feet},
        {"a unit click", "edit 3 10000\nunit 1\n",
         AtStart + At10000Feet +
             R"({"parm":["20.5770","0","20.5770"," 3048.0","0"," 0.0000"],)"
             R"("units":["inHg","meters","kts"],"mode":"MA=>KN"})"
             "\n"},
        {"the Mach-mode switch changes no box", "edit 3 10000\nmode\n",
         AtStart + At10000Feet +
             R"({"parm":["20.5770"," 0.0000","20.5770","10000.0","   0.00"," 0.0000"],)"
             R"("units":["inHg","feet","kts"],"mode":"MA=>FT"})"
             "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReplayResult run = Replayed(row.steps);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Replay, MalformedLineStopsTheRunAndIsNamed)
{
    using Row = MalformedRow;
    const Row rows[] = {
        {"empty line", "edit 3 10000\n\nmode\n", 2,
         "line 2: empty line; expected edit, unit, mode or delta"},
        {"unknown step", "Mode\n", 1,
         "line 1: unknown step \"Mode\"; expected edit, unit, mode or delta"},
        {"a tab is not the blank", "edit\t3 1\n", 1,
         "line 1: unknown step \"edit\\x093\"; expected edit, unit, mode or delta"},
        {"only one CR is dropped", "mode\r\r\n", 1,
         "line 1: a carriage return inside the line; only a line's end may be CR LF"},
        {"a CR inside a typed text", "mode\nedit 3 100\rmode\n", 2,
         "line 2: a carriage return inside the line; only a line's end may be CR LF"},
        {"a lone CR as the line end", "edit 3 100\rmode", 1,
         "line 1: a carriage return inside the line; only a line's end may be CR LF"},
        {"a byte-order mark after the start", "mode\n\xEF\xBB\xBFmode\n", 2,
         "line 2: unknown step \"\\xEF\\xBB\\xBFmode\"; expected edit, unit, mode or delta"},
        {"a byte-order mark before an empty line", "\xEF\xBB\xBF\nmode\n", 1,
         "line 1: empty line; expected edit, unit, mode or delta"},
        {"edit without index", "mode\nedit\n", 2, "line 2: edit needs a parameter index 0 to 5"},
        {"edit with a blank and no index", "edit \n", 1,
         "line 1: edit needs a parameter index 0 to 5"},
        {"edit with two blanks before the index", "edit  3 1\n", 1,
         "line 1: edit needs a parameter index 0 to 5 right after a single blank"},
        {"edit index not a number", "edit x 1\n", 1, "line 1: parameter index \"x\" is not 0 to 5"},
        {"edit index negative", "edit -1 1\n", 1, "line 1: parameter index \"-1\" is not 0 to 5"},
        {"edit index above 5", "edit 6\n", 1, "line 1: parameter index \"6\" is not 0 to 5"},
        {"edit index too long for any integer", "edit 99999999999999999999 1\n", 1,
         "line 1: parameter index \"99999999999999999999\" is not 0 to 5"},
        {"unit without category", "unit\n", 1, "line 1: unit needs a unit category 0 to 2"},
        {"unit category above 2", "unit 3\n", 1, "line 1: unit category \"3\" is not 0 to 2"},
        {"unit with a trailing blank", "unit 1 \n", 1,
         "line 1: unexpected text after the unit category: \"\""},
        {"unit with more text", "unit 1 x\n", 1,
         "line 1: unexpected text after the unit category: \"x\""},
        {"mode with more text", "mode x\n", 1, "line 1: unexpected text after mode: \"x\""},
        {"a long field is cut in the message", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq\n", 1,
         "line 1: unknown step \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn...\"; expected edit, "
         "unit, mode or delta"},
    };
    ExpectMalformed(rows);
}

std::vector<nlohmann::json> Lines(const std::string& out)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

TEST(ReplayDelta, StepsDriveTheDeltaWindowAndItFollowsTheMainWindow)
{
    using nlohmann::json;
    struct Row
    {
        const char* name;
        std::string steps;
        json delta; // the members of the last line's "delta" that are checked
    };
    const Row rows[] = {
        {"an altitude delta at 10000 ft",
         "edit 3 10000\ndelta open\ndelta alt 100\n",
         {{"feet0", "10000.0"}, {"feet1", "100"}, {"feet2", " 0.0798"}, {"message", nullptr}}},
        {"the reference follows an altitude edit",
         "edit 3 10000\ndelta open\ndelta alt 1000\nedit 3 0\n",
         {{"feet0", "    0.0"}, {"feet2", " 1.0814"}}},
        {"the result follows a pressure unit click",
         "delta open\ndelta alt 1000\nunit 0\nunit 0\n",
         {{"feet2", "  36.62"}}},
        {"an airspeed delta",
         "edit 4 100\ndelta open\ndelta speed 10\n",
         {{"knots0", " 100.00"}, {"knots2", " 0.0968"}, {"knots1_enabled", true}}},
        {"an airspeed of 0 blanks and disables the airspeed delta",
         "edit 4 100\ndelta open\ndelta speed 10\nedit 4 0\n",
         {{"knots1", " "}, {"knots2", " "}, {"knots1_enabled", false}}},
        {"an airspeed delta while its box is disabled does nothing",
         "delta open\ndelta speed 10\n",
         {{"knots1", ""}, {"knots2", " 0.0000"}, {"knots1_enabled", false}, {"message", nullptr}}},
        {"a refused delta empties its box and its result",
         "delta open\ndelta alt 1000\ndelta alt -5\n",
         {{"feet1", ""}, {"feet2", ""}, {"message", "Not Correct Value"}}},
        {"a reference that refuses the step clears its result too",
         "edit 4 250\ndelta open\ndelta speed 10\nedit 4 5\n",
         {{"knots0", "   5.00"}, {"knots1", ""}, {"knots2", ""}, {"message", nullptr}}},
        {"the message belongs to its own step only",
         "delta open\ndelta alt -5\nmode\n",
         {{"message", nullptr}}},
        {"an empty TEXT reads as 0",
         "delta open\ndelta alt \n",
         {{"feet1", ""}, {"feet2", " 0.0000"}, {"message", nullptr}}},
        {"reopened after a close, the window starts from its design texts",
         "delta open\ndelta alt 1000\ndelta close\ndelta open\n",
         {{"feet1", ""}, {"feet2", " 0.0000"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReplayResult run = Replayed(row.steps);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const std::vector<json> lines = Lines(run.out);
        ASSERT_TRUE(lines.back().contains("delta"));
        for (const auto& [key, value] : row.delta.items()) {
            EXPECT_EQ(lines.back()["delta"][key], value) << key;
        }
    }
}

TEST(ReplayDelta, ClosedWindowCarriesNoDeltaMember)
{
    const std::vector<nlohmann::json> lines =
        Lines(Replayed("delta open\nedit 3 5000\ndelta close\nedit 3 0\n").out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_FALSE(lines[0].contains("delta"));
    EXPECT_EQ(lines[2]["delta"]["feet0"], " 5000.0");
    EXPECT_FALSE(lines[3].contains("delta"));
    EXPECT_FALSE(lines[4].contains("delta"));
}

TEST(ReplayDelta, MalformedOrUntimelyDeltaStepStopsTheRun)
{
    using Row = MalformedRow;
    const Row rows[] = {
        {"no sub-step", "delta\n", 1,
         "line 1: delta needs a step; expected open, close, alt TEXT or speed TEXT"},
        {"unknown sub-step", "delta opn\n", 1,
         "line 1: unknown delta step \"opn\"; expected open, close, alt TEXT or speed TEXT"},
        {"text after open", "delta open x\n", 1, "line 1: unexpected text after delta open: \"x\""},
        {"alt without its TEXT field", "delta open\ndelta alt\n", 2,
         "line 2: delta alt needs a blank and the TEXT to type"},
        {"speed without its TEXT field", "delta open\ndelta speed\n", 2,
         "line 2: delta speed needs a blank and the TEXT to type"},
        {"alt while the window is closed", "edit 3 100\ndelta alt 5\n", 2,
         "line 2: the delta window is not open"},
        {"close while the window is closed", "delta close\n", 1,
         "line 1: the delta window is not open"},
        {"speed after the window was closed", "delta open\ndelta close\ndelta speed 1\n", 3,
         "line 3: the delta window is not open"},
    };
    ExpectMalformed(rows);
}

} // namespace
} // namespace cli
