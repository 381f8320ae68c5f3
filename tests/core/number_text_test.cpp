/*
 * Checks, mostly with tables of inputs and expected results, the functions that turn text into
 * numbers and numbers back into text. Reading comes in two strengths: ParseNumber takes what it
 * can from the front of a text and falls back to 0, while StrictNumber gives an empty optional
 * unless the whole text is one number. Writing uses either a limit on significant digits or a
 * NumberPattern, and FitRight brings the text to a column width. The tests share no state, so
 * their order does not matter.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace core;

// Where ordinary conversion would overflow to infinity, ParseNumber settles on this value with the
// sign of the text.
constexpr double Largest = std::numeric_limits<double>::max();

// Blanks, tabs and line feeds are dropped wherever they stand, and the number ends at the first
// character that cannot continue it. An exponent counts only if it has a digit, so "2E+x" reads as
// 2. A text without a leading number gives 0, so the result alone cannot tell "abc" from "0".
TEST(ParseNumber, ReadsTheLongestLeadingNumber)
{
    struct
    {
        const char* name;
        const char* text;
        double expected;
    } const rows[] = {
        {"zero with blanks", "   0.00", 0.0},
        {"negative with a blank", " -15000", -15000.0},
        {"fifteen digits", "29.9312999997765", 29.9312999997765},
        {"exponent", "4.911615E-05", 0.00004911615},
        {"blank inside the digits", "1 000", 1000.0},
        {"blank after the sign", "- 5", -5.0},
        {"tab and line feed are dropped too", "\t1\n2", 12.0},
        {"plus sign", "+7", 7.0},
        {"trailing letters", "12abc", 12.0},
        {"second point ends it", "1.2.3", 1.2},
        {"comma ends it", "1,5", 1.0},
        {"exponent with capital E", "1.5E3", 1500.0},
        {"exponent with small e and sign", "25e-1", 2.5},
        {"E without digits is not an exponent", "2E", 2.0},
        {"E and sign without digits", "2E+x", 2.0},
        {"point without integer part", "-.5", -0.5},
        {"blank before the point", " .01", 0.01},
        {"point without fraction", "5.", 5.0},
        {"letters first", "abc", 0.0},
        {"empty", "", 0.0},
        {"point alone", ".", 0.0},
        {"sign alone", "-", 0.0},
        {"sign and point", "+.", 0.0},
        {"hexadecimal is not read", "0x1A", 0.0},
        {"smallest normal", "2.2250738585072014E-308", 0x1p-1022},
        {"largest", "1.7976931348623157E308", Largest},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The comparison is exact: the text must round to the same double as the literal beside
        // it. It cannot see the sign of a zero, because -0.0 == 0.0.
        EXPECT_EQ(ParseNumber(row.text), row.expected);
    }
}

// Size is judged from digits and exponent together: 500 zeros after the point put the 1 at
// 10^-501, and E800 lifts it to 1e299, well within range. 1.7976931348623159E308 has an ordinary
// exponent, but rounding to the nearest double would carry it to infinity.
TEST(ParseNumber, NumbersBeyondTheDoubleRangeStayFinite)
{
    struct
    {
        const char* name;
        // Two rows build their text at run time, so the row has to own it; a pointer would outlive
        // the temporary string.
        std::string text;
        double expected;
    } const rows[] = {
        {"huge exponent", "1E400", Largest},
        {"huge negative exponent", "-1E999", -Largest},
        {"rounds up past the largest", "1.7976931348623159E308", Largest},
        {"four hundred digits", "9" + std::string(400, '0'), Largest},
        {"exponent too long for any integer", "1E99999999999999999999999", Largest},
        {"tiny", "1E-400", 0.0},
        {"tiny negative", "-1E-400", 0.0},
        {"many zeros then a large exponent", "0." + std::string(500, '0') + "1E800", 1e299},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double value = ParseNumber(row.text);
        EXPECT_EQ(value, row.expected);
        // The equality above accepts -0.0 as 0.0, so the lost minus of "-1E-400" needs its own
        // check.
        EXPECT_FALSE(std::signbit(value) && value == 0.0);
    }
}

TEST(ParseNumber, NegativeZeroReadsAsPlainZero)
{
    for (const char* text : {"-0", "-0.000", " - 0", "-0E5"}) {
        SCOPED_TRACE(text);
        const double value = ParseNumber(text);
        EXPECT_EQ(value, 0.0);
        EXPECT_FALSE(std::signbit(value));
    }
}

// Blanks may surround the number but not split it. Commas may stand between integer digits, so
// "-1,234,567" is -1234567, but not first, last or right before the point. Texts that ParseNumber
// reads in part, such as "12abc", are refused.
TEST(StrictNumber, AcceptsOnlyOneWholeNumber)
{
    struct
    {
        const char* name;
        const char* text;
        double expected;
    } const good[] = {
        {"zero with blanks", "   0.00", 0.0},        {"blanks both sides", " 250.00 ", 250.0},
        {"grouped thousands", "1,000.5", 1000.5},    {"two groups", "-1,234,567", -1234567.0},
        {"signed exponent", "+1.5E-3", 0.0015},      {"a written box text", "-15000.0", -15000.0},
        {"point without integer part", "-.5", -0.5},
    };
    for (const auto& row : good) {
        SCOPED_TRACE(row.name);
        const auto value = StrictNumber(row.text);
        // An ASSERT, because dereferencing an empty optional is undefined. It leaves the whole
        // test, so later rows and the refused texts are then not tried.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, row.expected);
    }
    for (const char* bad : {"", "   ", "12abc", "1 000", "abc", ".", "-", "1E", "1E+", "1.2.3",
                            ",100", "100,", "1,.5", "- 5", "0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(StrictNumber(bad).has_value());
    }
}

// Magnitudes from 0.0001 up to below 1E+15 are written fixed, without trailing zeros. The form is
// chosen after rounding: 999999999999999.9 becomes 1000000000000000 at fifteen digits, one digit
// too many, and so appears as 1E+15.
TEST(NumberText, FifteenDigitsFixedOrScientific)
{
    struct
    {
        const char* name;
        double value;
        const char* expected;
    } const rows[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"below one", 0.5, "0.5"},
        {"negative whole", -15000.0, "-15000"},
        {"sum with a single increment", 29.9213 + static_cast<double>(0.01f), "29.9312999997765"},
        {"binary noise rounds away", 0.1 + 0.2, "0.3"},
        {"smallest fixed exponent", 0.0001, "0.0001"},
        {"first scientific below", 0.00001, "1E-05"},
        {"negative scientific", -1.5e-7, "-1.5E-07"},
        {"largest fixed", 123456789012345.0, "123456789012345"},
        {"first scientific above", 1e15, "1E+15"},
        {"rounding carries into scientific", 999999999999999.9, "1E+15"},
        {"scientific with digits", 1.5e16, "1.5E+16"},
        {"three-digit exponent", 1e100, "1E+100"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NumberText(row.value), row.expected);
    }
}

// Seven digits move the change to scientific form down to 1E+07. They also hide what widening
// adds: 0.2f is about 0.200000003 as a double, which fifteen digits would show.
TEST(NumberTextSingle, SevenDigitsFixedOrScientific)
{
    struct
    {
        const char* name;
        float value;
        const char* expected;
    } const rows[] = {
        {"pressure limit", 50.1220131f, "50.12201"},
        {"widening noise is not shown", 0.2f, "0.2"},
        {"whole", 120000.0f, "120000"},
        {"largest fixed", 9999999.0f, "9999999"},
        {"first scientific above", 10000000.0f, "1E+07"},
        {"scientific with digits", 123456789.0f, "1.234568E+08"},
        {"scientific below", 0.00001f, "1E-05"},
        {"negative", -0.5f, "-0.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NumberTextSingle(row.value), row.expected);
    }
}

// The first column holds a blank or a minus, so texts of both signs line up. The zero before a
// point is dropped, but a zero value keeps its digit and loses its sign.
TEST(SignedNumberText, BlankOrMinusAndNoLeadingZero)
{
    struct
    {
        const char* name;
        float value;
        const char* expected;
    } const rows[] = {
        {"hundredth", 0.01f, " .01"},
        {"thousandth", 0.001f, " .001"},
        {"one", 1.0f, " 1"},
        {"five", 5.0f, " 5"},
        {"whole", 500.0f, " 500"},
        {"negative below one", -0.5f, "-.5"},
        {"zero", 0.0f, " 0"},
        {"negative zero", -0.0f, " 0"},
        {"six characters", 10000.0f, " 10000"},
        {"six characters with point", 185.2f, " 185.2"},
        {"digits after one", 1.234f, " 1.234"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SignedNumberText(row.value), row.expected);
    }
}

// Rounding goes first to fifteen significant digits, then to the pattern's decimals. The double
// nearest 1.005 lies slightly below it and would give 1.00 in one step; the first rounding
// restores 1.005 and the second gives 1.01. A 0 place is written even when there is no digit for
// it, a # place is not.
TEST(FormatPattern, RoundsTheFifteenDigitFormHalfAwayFromZero)
{
    struct
    {
        const char* name;
        double value;
        NumberPattern pattern;
        const char* expected;
    } const rows[] = {
        {"standard pressure", 29.9212712, "#0.0000", "29.9213"},
        {"zero", 0.0, "#0.0000", "0.0000"},
        {"zero, other pattern", 0.0, "0.0000", "0.0000"},
        {"negative zero has no sign", -0.0, "#0.0000", "0.0000"},
        {"half up", 0.00005, "#0.0000", "0.0001"},
        {"binary just below the half", 1.005, "###0.00", "1.01"},
        {"binary just below the half, again", 2.675, "###0.00", "2.68"},
        {"exact binary half goes away from zero", 0.125, "###0.00", "0.13"},
        {"negative half", -2.5, "######0", "-3"},
        {"negative rounding to zero keeps its sign", -0.04, "#####0.0", "-0.0"},
        {"carry into a new digit", 9.99995, "#0.0000", "10.0000"},
        {"carry through the point", 999.9996, "##0.000", "1000.000"},
        {"three decimals", 123.4567, "##0.000", "123.457"},
        {"integer digits beyond the placeholders", 123.4567, "#0.0000", "123.4567"},
        {"one decimal", 12345.67, "#####0.0", "12345.7"},
        {"one decimal, fewer placeholders", 12345.67, "####0.0", "12345.7"},
        {"negative whole under ######", -15000.0, "######", "-15000"},
        {"negative whole under ######0", -15000.0, "######0", "-15000"},
        {"negative whole under #####0", -15000.0, "#####0", "-15000"},
        {"zero under ######", 0.0, "######", ""},
        {"rounds to zero under ######", 0.4, "######", ""},
        {"negative rounds to zero under ######", -0.4, "######", ""},
        {"rounds to one under ######", 0.5, "######", "1"},
        {"zero under ######0", 0.0, "######0", "0"},
        {"many integer digits", 1234567.0, "####0", "1234567"},
        {"beyond fifteen digits", 1e20, "####0", "100000000000000000000"},
        {"below the fifteenth digit", 1.23456789012345678e-20, "#0.0000", "0.0000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatPattern(row.value, row.pattern), row.expected);
    }
}

// 1234.56789 has more integer digits than several patterns have places, and they are still
// written. 0.25 is an exact half at one decimal and becomes 0.3; without decimals it rounds to 0,
// which ###### leaves out.
TEST(FormatPattern, EveryPatternOfTheSystem)
{
    struct
    {
        NumberPattern pattern;
        const char* ofLarge;
        const char* ofQuarter;
    } const rows[] = {
        {"#0.0000", "1234.5679", "0.2500"},
        {"0.0000", "1234.5679", "0.2500"},
        {"##0.000", "1234.568", "0.250"},
        {"#0.000", "1234.568", "0.250"},
        {"0.000", "1234.568", "0.250"},
        {"###0.00", "1234.57", "0.25"},
        {"##0.0", "1234.6", "0.3"},
        {"####0.0", "1234.6", "0.3"},
        {"#####0.0", "1234.6", "0.3"},
        {"####0", "1235", "0"},
        {"#####0", "1235", "0"},
        {"######0", "1235", "0"},
        {"######", "1235", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern.Text());
        EXPECT_EQ(FormatPattern(1234.56789, row.pattern), row.ofLarge);
        EXPECT_EQ(FormatPattern(0.25, row.pattern), row.ofQuarter);
    }
}

TEST(FormatPattern, NonNumbersGiveTheEmptyText)
{
    EXPECT_EQ(FormatPattern(std::numeric_limits<double>::infinity(), "#0.0000"), "");
    EXPECT_EQ(FormatPattern(std::numeric_limits<double>::quiet_NaN(), "######0"), "");
}

// What a NumberPattern accepts when the program is built; the refused ones would not compile.
TEST(IsNumberPattern, OnlyPlacesAndOnePoint)
{
    struct
    {
        const char* text;
        bool accepted;
    } const rows[] = {
        {"#0.0000", true},   {"######", true}, {"0", true},      {".", true},     {"", false},
        {"#,##0.00", false}, {"0.0.0", false}, {"0.00 ", false}, {"E+00", false}, {"0.00%", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Called at run time on plain text, since a refused pattern could not be stored in a
        // NumberPattern row.
        EXPECT_EQ(IsNumberPattern(row.text), row.accepted);
    }
}

// Three commas give four items, so the empty text still gives one empty item. Blanks stay with
// their item.
TEST(ListItems, EveryPlaceBetweenCommasIsAnItem)
{
    using Items = std::vector<std::string_view>;
    EXPECT_EQ(ListItems("60,80, 100"), (Items{"60", "80", " 100"}));
    EXPECT_EQ(ListItems("60"), (Items{"60"}));
    EXPECT_EQ(ListItems(""), (Items{""}));
    EXPECT_EQ(ListItems("1,,2,"), (Items{"1", "", "2", ""}));
}

// Padding and cutting both happen on the left, so the last digits keep their columns. A number
// wider than n loses its highest digits, which makes a sufficient width the caller's concern.
TEST(FitRight, ExactlyNColumnsRightAligned)
{
    struct
    {
        const char* name;
        const char* text;
        std::size_t n;
        const char* expected;
    } const rows[] = {
        {"short text gets blanks", " .01", 5, "  .01"},
        {"exact width unchanged", "29.9213", 7, "29.9213"},
        {"one blank", "0.0000", 7, " 0.0000"},
        {"long text loses its first characters", "123.4567", 7, "23.4567"},
        {"leading blank cut", " 10000", 5, "10000"},
        {"empty text", "", 7, "       "},
        {"no columns", "abc", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitRight(row.text, row.n), row.expected);
    }
}

} // namespace
