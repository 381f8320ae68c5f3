// Reading the controller's replies: the manual's own reply lines, and what must not read as a
// figure.
#include "controller/replies.h"

#include <gtest/gtest.h>

namespace {

// The split is at the first blank only, so a later one stays in the data, as in "990.0527344, 1".
// No result comes back when the blank is absent, when nothing follows it, or when nothing precedes
// it.
TEST(ReplyData, IsTheTextAfterTheFirstBlankWhateverTheHeader)
{
    EXPECT_EQ(controller::ReplyData(":SENS:PRES 3616.9282227"), "3616.9282227");
    EXPECT_EQ(controller::ReplyData(":SENS:PRES:INL 990.0527344, 1"), "990.0527344, 1");
    EXPECT_EQ(controller::ReplyData("*IDN <maker>,<model>,58784,01.05.04"),
              "<maker>,<model>,58784,01.05.04");
    EXPECT_EQ(controller::ReplyData("anything 1"), "1");
    EXPECT_FALSE(controller::ReplyData("3616.9282227"));
    EXPECT_FALSE(controller::ReplyData(":SENS:PRES "));
    EXPECT_FALSE(controller::ReplyData(" 1.0"));
}

// Blanks around the figure are dropped, then the whole remaining text must be one number. A
// partial parse would turn "1,000.0" into 1, a plausible but wrong pressure.
TEST(ReplyNumber, TakesAnyDecimalFormAndNothingElse)
{
    struct Row
    {
        const char* text;
        // Empty when the text must be refused, which keeps a refusal distinct from a genuine 0.0.
        std::optional<double> value;
    };
    const Row rows[] = {
        {"3616.9282227", 3616.9282227},
        {"0.0", 0.0},
        {"-2.6", -2.6},
        {".76", 0.76},
        {"+45.67", 45.67},
        {"4.6e-10", 4.6e-10},
        {"1E3", 1000.0},
        {" 99999999.0000000 ", 99999999.0},
        {"", std::nullopt},
        {"1,000.0", std::nullopt}, // no grouping in a reply
        {"12#.4", std::nullopt},   // a garbled digit
        {"1.0 1.0", std::nullopt}, // two numbers
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt}, // beyond a double: no figure to act on
        {"1e12", std::nullopt},  // beyond any figure of the controller
        {"100 m", std::nullopt}, // the multiplier is for commands, not replies
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Comparing optionals checks presence and value together. There is no tolerance, so the
        // parsed figure must be the same double as the literal.
        EXPECT_EQ(controller::ReplyNumber(row.text), row.value);
    }
}

TEST(ReplyFields, SplitsAtCommasOutsideQuotes)
{
    const std::vector<std::string_view> limits =
        controller::ReplyFields("\"7.00barg\", 7350.0000000, -1100.0000000");
    // A wrong count has to end the test here, because the lines below index into the vector.
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_EQ(controller::QuotedText(limits[0]), "7.00barg");
    EXPECT_EQ(limits[2], "-1100.0000000");
    // Splitting at every comma would give three fields here: the one inside the quotes belongs to
    // the text.
    EXPECT_EQ(controller::ReplyFields("\"a,b\",1").size(), 2u);
    EXPECT_FALSE(controller::QuotedText("7.00barg"));
    EXPECT_FALSE(controller::QuotedText("\"a\"b\""));
    // The leading blank is what remains after the comma in a reply such as "990.0527344, 1".
    EXPECT_EQ(controller::ReplyFlag(" 1"), true);
    EXPECT_FALSE(controller::ReplyFlag("2"));
    EXPECT_EQ(controller::ReplyInteger("-350"), -350);
    EXPECT_FALSE(controller::ReplyInteger("3.0"));
}

// The code must be an integer and the text may be bare or quoted. An opening quote that is never
// closed voids the entry, even though -102 alone would read.
TEST(ParseErrorEntry, ReadsEveryFormTheManualPrints)
{
    struct Row
    {
        const char* data;
        std::optional<int> code;
        const char* text;
    };
    const Row rows[] = {
        {"0, No error", 0, "No error"},
        {"0,\"No error\"", 0, "No error"}, // the manual's first edition
        {"-222,\"Data out of range; Parameter 1\"", -222, "Data out of range; Parameter 1"},
        {"-200,\"Execution error;Query or command violation\"", -200,
         "Execution error;Query or command violation"},
        {"-241, \"Hardware missing\"", -241, "Hardware missing"},
        {"No error", std::nullopt, ""},
        {"x,\"Syntax error\"", std::nullopt, ""},
        {"-102,\"unclosed", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        const std::optional<controller::ErrorEntry> entry = controller::ParseErrorEntry(row.data);
        // Stops on a mismatch, so that *row.code below is read only when it holds a value.
        ASSERT_EQ(entry.has_value(), row.code.has_value());
        if (entry) {
            EXPECT_EQ(entry->code, *row.code);
            EXPECT_EQ(entry->text, row.text);
        }
    }
}

TEST(Printable, KeepsControlBytesOffTheTerminal)
{
    // ESC, DEL and 0xff each become one '?', so the length stays 8. The "[2J" left behind is plain
    // text that no longer clears a screen.
    EXPECT_EQ(controller::Printable("a\x1b[2Jb\x7f\xff"), "a?[2Jb??");
}

} // namespace
