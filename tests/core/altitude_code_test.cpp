/*
 * Checks the conversion between altitudes and their 12-line codes in both directions, first
 * against published pairs and then over every band and all 4096 patterns. Text goes through
 * ReadAltitudeCode, which yields a code, an altitude and a fault. A well-formed pattern that no
 * altitude uses still yields its code, but with a fault in place of the altitude. The remaining
 * tests fix the band edges, the accepted ways of writing a code and the start of each refusal
 * message.
 */
#include "core/altitude_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>

namespace {

using namespace core;

// Accepts the 12-digit form alone, so a mistyped table row cannot pass as a Mode A code. It
// returns a value, which rules out ASSERT_TRUE; after a failure it goes on with a default code
// instead of reading an empty optional.
AltitudeCode Bits(const std::string& text)
{
    const CodeReading reading = ReadAltitudeCode(text, CodeForms::Bits);
    EXPECT_TRUE(reading.code.has_value()) << text;
    return reading.code.value_or(AltitudeCode{});
}

// Band altitudes and their lines D1D2D4 A1A2A4 B1B2B4 C1C2C4: ICAO Annex 10 Vol IV, Appendix to
// Chapter 3, and the published encoder Gray-code table where they share altitudes.
const struct
{
    // The altitude the code reports, not an edge of its band: 0 stands for -50 up to, but not
    // including, 50 ft.
    int altitudeFeet;
    // Written in spaced groups of three, because it is also compared with the output of
    // CodeBitsText(code, true).
    const char* bits;
} Published[] = {
    {-1000, "000 000 000 010"}, // the first band, 50 ft wide
    {-900, "000 000 000 110"},   {-800, "000 000 000 100"},
    {-700, "000 000 001 100"},   {-600, "000 000 001 110"},
    {-500, "000 000 001 010"},   {-400, "000 000 001 011"},
    {-300, "000 000 001 001"},   {-200, "000 000 011 001"},
    {-100, "000 000 011 011"},   {0, "000 000 011 010"},
    {100, "000 000 011 110"},    {200, "000 000 011 100"},
    {300, "000 000 010 100"},    {400, "000 000 010 110"},
    {500, "000 000 010 010"},    {600, "000 000 010 011"},
    {700, "000 000 010 001"},    {800, "000 000 110 001"},
    {900, "000 000 110 011"},    {1000, "000 000 110 010"},
    {2500, "000 000 100 010"},   {6400, "000 001 000 110"},
    {9900, "000 011 101 011"},   {12300, "000 010 110 100"},
    {15000, "000 110 000 010"},  {18000, "000 110 101 010"},
    {24800, "000 101 110 001"},  {29900, "000 100 001 011"},
    {30000, "000 100 001 010"},  {30700, "000 100 000 001"}, // the last without a D line
    {30800, "001 100 000 001"},                              // D4 from here
    {31000, "001 100 000 010"},  {35000, "001 101 100 010"},
    {41000, "001 111 110 010"},  {45000, "001 110 010 010"},
    {50000, "001 010 101 010"},  {62700, "001 000 000 001"},
    {62800, "011 000 000 001"}, // D2 from here
    {80000, "011 110 011 010"},  {100000, "010 101 111 010"},
    {126500, "010 000 000 010"}, {126600, "010 000 000 011"},
    {126700, "010 000 000 001"}, // the last band
};

TEST(AltitudeCode, PublishedCodesDecodeAndEncode)
{
    for (const auto& row : Published) {
        SCOPED_TRACE(row.bits);
        const AltitudeCode code = Bits(row.bits);
        EXPECT_EQ(DecodeAltitude(code), row.altitudeFeet);
        EXPECT_EQ(InvalidCodeReason(code), "");
        // EncodeAltitude gives an optional, so this fails both for a missing code and for a
        // different one.
        EXPECT_EQ(EncodeAltitude(row.altitudeFeet), code);
        EXPECT_EQ(CodeBitsText(code, true), row.bits);
    }
}

// Every band both ways: its code decodes to it, and the next band's code differs in one line.
TEST(AltitudeCode, EveryBandRoundTripsAndStepsOneLine)
{
    std::set<AltitudeCode> codes;
    // Empty for the first band, which has no lower neighbour to compare with.
    std::optional<AltitudeCode> previous;
    for (int band = 0; band < CodeBandCount; ++band) {
        const int altitude = LowestCodeAltitudeFeet + band * CodeBandFeet;
        SCOPED_TRACE(altitude);
        const std::optional<AltitudeCode> code = EncodeAltitude(altitude);
        ASSERT_TRUE(code);
        EXPECT_EQ(DecodeAltitude(*code), altitude);
        if (previous) {
            EXPECT_EQ(std::popcount(static_cast<unsigned>(previous->lines ^ code->lines)), 1);
        }
        previous = code;
        codes.insert(*code);
    }
    // Ties the three constants together: from -1000 to 126700 ft in steps of 100 ft there are 1278
    // bands, counting both ends.
    EXPECT_EQ(LowestCodeAltitudeFeet + (CodeBandCount - 1) * CodeBandFeet, HighestCodeAltitudeFeet);
    // Of all 4096 patterns exactly the bands' codes decode.
    int decoded = 0;
    for (unsigned lines = 0; lines < 4096; ++lines) {
        const AltitudeCode code{static_cast<std::uint16_t>(lines)};
        if (DecodeAltitude(code)) {
            ++decoded;
            // Each decodable pattern must be a code collected above. With the equal count below,
            // this shows that no two bands share a code and no stray pattern decodes.
            EXPECT_TRUE(codes.count(code)) << CodeBitsText(code, true);
        }
    }
    EXPECT_EQ(decoded, CodeBandCount);
}

// Apart from the two ends, a band runs from 50 ft below its altitude up to, but not including, 50
// ft above. A half therefore goes upward even below zero: -50 gives 0, where rounding away from
// zero would give -100. The first and last bands are half as wide, cut at -1000 and 126700 ft, and
// both limits are included.
TEST(AltitudeCode, BandsHoldTheirLowerEdge)
{
    const struct
    {
        double altitudeFeet;
        // Empty where the altitude lies outside the bands; then there must be no code either.
        std::optional<int> band;
    } rows[] = {
        {-1000.5, std::nullopt}, // below the first band
        {-1000, -1000},
        {-950.01, -1000},
        {-950, -900}, // the first band's upper edge starts the next
        {-50, 0},
        {49.99, 0},
        {50, 100},
        {126650, 126700},
        {126700, 126700},
        {126700.5, std::nullopt}, // above the highest altitude reported
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.altitudeFeet);
        EXPECT_EQ(BandAltitude(row.altitudeFeet), row.band);
        const std::optional<AltitudeCode> code = EncodeAltitude(row.altitudeFeet);
        EXPECT_EQ(code.has_value(), row.band.has_value());
        if (code) {
            EXPECT_EQ(DecodeAltitude(*code), row.band);
        }
    }
    // NaN compares false with both limits, so a test for "too low or too high" alone would let it
    // through to the band arithmetic.
    EXPECT_FALSE(EncodeAltitude(std::nan("")));
}

// Three separate rules refuse a pattern: D1 is on, the C lines form a group no altitude uses, or
// the altitude falls below the first band. The last two rows have C groups that are valid
// elsewhere (001 at 126700 ft, 011 at 600 ft), so only the third rule catches them.
TEST(AltitudeCode, PatternsNeverSentAreRefusedWithTheirReason)
{
    const struct
    {
        const char* bits;
        const char* reason;
    } rows[] = {
        {"100 110 101 010", "D1 is on, and no altitude uses D1"},
        {"000 000 000 000", "C1 C2 C4 are 000, which no altitude uses"}, // "no altitude" in Mode S
        {"000 110 101 000", "C1 C2 C4 are 000, which no altitude uses"},
        {"000 110 101 101", "C1 C2 C4 are 101, which no altitude uses"},
        {"000 110 101 111", "C1 C2 C4 are 111, which no altitude uses"},
        // The encoder table's -1200 and -1100 ft lie below the bands of the ICAO table.
        {"000 000 000 001", "it gives -1200 ft, below -1000 ft where the code's bands begin"},
        {"000 000 000 011", "it gives -1100 ft, below -1000 ft where the code's bands begin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bits);
        const AltitudeCode code = Bits(row.bits);
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // reason may go on after the expected words.
        EXPECT_EQ(InvalidCodeReason(code).rfind(row.reason, 0), 0u) << InvalidCodeReason(code);
        EXPECT_FALSE(DecodeAltitude(code));
        const CodeReading reading = ReadAltitudeCode(row.bits);
        EXPECT_FALSE(reading.altitudeFeet);
        EXPECT_EQ(reading.fault, std::string("the code ") + row.bits +
                                     " is never sent: " + InvalidCodeReason(code));
    }
}

TEST(AltitudeCode, WrittenFormsGiveTheSameCode)
{
    // 18000 ft: 000 110 101 010, Mode A 3520; 35000 ft: 001 101 100 010, Mode A 5124;
    // 126 700 ft: 010 000 000 001, Mode A 0042.
    const struct
    {
        // A Mode A code is four octal digits in the order A, B, C, D, and a line's number is its
        // weight in its digit. So 3520 is A1+A2, B1+B4, C2 and no D line, while the bit form puts
        // the D lines first.
        const char* text;
        int altitudeFeet;
    } rows[] = {
        {"000110101010", 18000},
        {"000 110 101 010", 18000},
        {"  000  110\t101 010 ", 18000},
        {"3520", 18000},
        {"A1 A2 B1 B4 C2", 18000},
        {"c2 b4 a2 B1 A1", 18000}, // any order, any case
        {"A1,A2, B1,B4,C2", 18000},
        {"5124", 35000},
        {"D4 A1 A4 B1 C2", 35000},
        {"0042", 126700},
        {"D2 C4", 126700},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const CodeReading reading = ReadAltitudeCode(row.text);
        EXPECT_EQ(reading.fault, "");
        EXPECT_EQ(reading.altitudeFeet, row.altitudeFeet);
        ASSERT_TRUE(reading.code);
        // Compared with the encoder's result, so all the spellings of 18000 ft must give one
        // identical code.
        EXPECT_EQ(reading.code, EncodeAltitude(row.altitudeFeet));
    }
    const AltitudeCode code = Bits("000 110 101 010");
    EXPECT_EQ(CodeBitsText(code, false), "000110101010");
    // Lines are listed in the order D, A, B, C, whatever order they were typed in.
    EXPECT_EQ(CodeLinesText(code), "A1 A2 B1 B4 C2");
    EXPECT_EQ(ModeAText(code), "3520");
    // The leading zeros stay, since a Mode A code has four digits: C4 and D2 alone give 0042.
    EXPECT_EQ(ModeAText(Bits("010 000 000 001")), "0042");
    EXPECT_EQ(CodeLinesText(Bits("001 101 100 010")), "D4 A1 A4 B1 C2");
}

TEST(AltitudeCode, TextThatIsNoCodeSaysWhy)
{
    const struct
    {
        // Blanks may separate whole groups of three: "000 110 1010 10" has 12 digits and is still
        // refused. Commas are accepted between line names but not between groups of digits.
        const char* text;
        // With Bits, spellings that Any accepts, such as 3520 or line names, must be refused as
        // well.
        CodeForms forms;
        const char* fault; // its start
    } rows[] = {
        {"", CodeForms::Any, "no code is given"},
        {"00011010101", CodeForms::Any, "\"00011010101\" is not an altitude code;"}, // 11 digits
        {"0001101010100", CodeForms::Any, "\"0001101010100\" is not an altitude code;"},
        {"000 110 1010 10", CodeForms::Any, "\"000 110 1010 10\" is not an altitude code;"},
        {"000,110,101,010", CodeForms::Any, "\"000,110,101,010\" is not an altitude code;"},
        {"3528", CodeForms::Any, "\"3528\" is not an altitude code;"}, // 8 is no octal digit
        {"18000", CodeForms::Any, "\"18000\" is not an altitude code;"},
        {"A1 A3", CodeForms::Any,
         "\"A1 A3\" is not an altitude code (\"A3\" is not one of the lines"},
        {"A1 B2 a1", CodeForms::Any, "\"A1 B2 a1\" is not an altitude code (A1 is named twice)"},
        {"3520", CodeForms::Bits, "\"3520\" is not an altitude code; write the 12 lines"},
        {"A1 A2 B1 B4 C2", CodeForms::Bits, "\"A1 A2 B1 B4 C2\" is not an altitude code;"},
        // A Mode A D digit that is odd puts D1 on.
        {"3521", CodeForms::Any, "the code 100 110 101 010 is never sent: D1 is on"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const CodeReading reading = ReadAltitudeCode(row.text, row.forms);
        // Only the altitude has to be missing. The code is not checked, because 3521 is well
        // formed and does give one, with D1 on.
        EXPECT_FALSE(reading.altitudeFeet);
        EXPECT_EQ(reading.fault.rfind(row.fault, 0), 0u) << reading.fault;
    }
    // These look at the shape alone, 12 binary digits with or without blanks, and not at whether
    // an altitude uses the pattern.
    EXPECT_TRUE(IsCodeBitsText(" 000 110 101 010 "));
    EXPECT_TRUE(IsCodeBitsText("000000011010"));
    EXPECT_FALSE(IsCodeBitsText("11010"));
    EXPECT_FALSE(IsCodeBitsText("3520"));
}

} // namespace
