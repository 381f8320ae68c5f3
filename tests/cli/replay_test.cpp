#include "cli/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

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
    struct Row
    {
        const char* name;
        std::string steps;
        long answered; // lines printed: the start-up state and every step before the bad one
        std::string fault;
    };
    const Row rows[] = {
        {"empty line", "edit 3 10000\n\nmode\n", 2,
         "line 2: empty line; expected edit, unit or mode"},
        {"unknown step", "Mode\n", 1, "line 1: unknown step \"Mode\"; expected edit, unit or mode"},
        {"a tab is not the blank", "edit\t3 1\n", 1,
         "line 1: unknown step \"edit\\x093\"; expected edit, unit or mode"},
        {"only one CR is dropped", "mode\r\r\n", 1,
         "line 1: unknown step \"mode\\x0D\"; expected edit, unit or mode"},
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
         "unit or mode"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReplayResult run = Replayed(row.steps);
        EXPECT_EQ(run.status, MalformedStepStatus);
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), row.answered);
        EXPECT_EQ(run.err, "velmora-cli replay: " + row.fault + "\n");
    }
}

} // namespace
} // namespace cli
