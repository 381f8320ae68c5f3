// The readings and tolerances files: what a hand-written file may hold, and each fault named
// with its file and line.
#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/readings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks how hand-written text becomes readings and tolerance steps, both the values accepted and
// the exact wording of each fault. Readings are parsed against a built altimeter sheet, since a
// line's test name and point must match what that sheet holds, while tolerances are parsed with no
// sheet at all. Small helpers feed strings through a stream under a fixed file name and turn a
// ReadError into its message, so a table row can compare whole texts. The parser of a single typed
// number is called directly, as it returns its fault instead of throwing.
sheets::Sheet SheetTo41000()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    // The expected texts below depend on this figure. 20500 and 16400 are 50 % and 40 % of 41000,
    // so they are the hysteresis points, and with 41000 itself they also join the scale points.
    // Another maximum would change the point lists quoted in the faults.
    document.altimeter.maxAltitudeFeet = 41000;
    return sheets::BuildSheet(document);
}

sheets::Readings Read(const std::string& text, const sheets::Sheet& sheet)
{
    std::istringstream in(text);
    return sheets::ReadReadings(in, "r.csv", sheet);
}

// Input that is accepted gives "no fault", which matches no expected message, so a fault that
// stops being reported fails the comparison. Only ReadError is caught; another kind of exception
// fails the test.
std::string FaultOf(const std::string& text, const sheets::Sheet& sheet)
{
    try {
        Read(text, sheet);
    } catch (const sheets::ReadError& e) {
        return e.what();
    }
    return "no fault";
}

TEST(ReadReadings, TakesWhatAHandWrittenFileHolds)
{
    const sheets::Sheet sheet = SheetTo41000();
    // The text opens with a UTF-8 byte order mark, and a comment stands before the header. The
    // header and a test name are capitalised, and the line ends are mixed. In the literal, the hex
    // escape stops at "#" because that is no hex digit; a letter from A to F straight after it
    // would be taken into the escape.
    const sheets::Readings readings =
        Read("\xEF\xBB\xBF# N123AB, 2 May\r\n"
             "Test, Point, Reading, Second\r\n"
             "\r\n"
             "  # a comment after blanks\n"
             "SCALE,16400.0,16480\n" // the sheet's 16400, however written
             "baro,28.1,-1720,\n"    // the sheet's 28.10; an empty second field
             "after-effect,,10,30\n"
             "case-leak,,18090,18030\n" // a test of one row may leave its point empty
             "encoder,1e4, 10040 ,10000\n",
             sheet);
    using sheets::Test;
    // The keys hold the sheet's own spelling of a point, not the file's: 16400.0 is stored under
    // "16400", 28.1 under "28.10" and 1e4 under "10000". The empty case-leak point becomes
    // "18000", the one row of that test, while after-effect keeps its empty point.
    const std::map<sheets::ReadingKey, sheets::Reading> expected = {
        {{Test::Scale, "16400"}, {16480, {}}},      {{Test::Baro, "28.10"}, {-1720, {}}},
        {{Test::AfterEffect, ""}, {10, 30}},        {{Test::CaseLeak, "18000"}, {18090, 18030}},
        {{Test::Encoder, "10000"}, {10040, 10000}},
    };
    // The loop looks up expected keys only, so the size check is what catches an extra reading.
    ASSERT_EQ(readings.size(), expected.size());
    for (const auto& [key, reading] : expected) {
        SCOPED_TRACE(std::string(sheets::TestName(key.test)) + " " + key.point);
        // Stops here with the key in the trace, before at() would throw on a missing one.
        ASSERT_EQ(readings.count(key), 1u);
        EXPECT_EQ(readings.at(key).first, reading.first);
        EXPECT_EQ(readings.at(key).second, reading.second);
    }
}

TEST(ReadReadings, TakesQuotedFieldsAndEveryLineEnd)
{
    const sheets::Sheet sheet = SheetTo41000();
    // As a spreadsheet writes it: every field quoted, blanks around quotes, a quote doubled;
    // lines ended by CRLF, LF and a lone CR. (A comma inside quotes reaches the field, and no
    // number takes one: see the faults below.)
    const sheets::Readings readings = Read("\"test\",\"point\",\"reading\",\"second\"\r\n"
                                           "\"scale\",\"500\",\"485\"\n"
                                           "scale, \"1000\" ,1012\r"
                                           "# a comment with an \"unclosed quote, read whole\r"
                                           "friction,5000,\"5000\",\"4990\"\r\n"
                                           "\"case-leak\",\"\",\"18090\",18030",
                                           sheet);
    using sheets::Test;
    // The friction entry shows that the unclosed quote in the comment opened no field: otherwise
    // the line after it would have been swallowed. The last entry comes from a line with no line
    // end.
    const std::map<sheets::ReadingKey, sheets::Reading> expected = {
        {{Test::Scale, "500"}, {485, {}}},
        {{Test::Scale, "1000"}, {1012, {}}},
        {{Test::Friction, "5000"}, {5000, 4990}},
        {{Test::CaseLeak, "18000"}, {18090, 18030}},
    };
    EXPECT_EQ(readings, expected);
}

TEST(ReadReadings, NamesEachFaultWithItsLine)
{
    const sheets::Sheet sheet = SheetTo41000();
    const std::string header = "test,point,reading,second\n";
    const struct
    {
        const char* name;
        // Owns its characters because most rows join the header to a literal; a plain pointer into
        // that temporary string would dangle.
        std::string text;
        std::string fault;
    } rows[] = {
        {"empty file", "", "r.csv: no header line test,point,reading,second"},
        {"no header", "scale,0,5\n",
         "r.csv line 1: the first line must be the header "
         "test,point,reading,second"},
        {"unknown test", header + "# c\nscael,0,5\n",
         "r.csv line 3: unknown test \"scael\"; this sheet's tests are scale, hysteresis, "
         "after-effect, friction, case-leak, baro, encoder"},
        {"another sheet's test", header + "airspeed,100,101\n",
         "r.csv line 2: the airspeed test is not on this sheet; its tests are scale, "
         "hysteresis, after-effect, friction, case-leak, baro, encoder"},
        {"point not on the sheet", header + "hysteresis,20000,20010\n",
         "r.csv line 2: the point \"20000\" is not on this sheet's hysteresis test; its points "
         "are 20500, 16400"},
        {"scale point above the maximum", header + "scale,45000,45010\n",
         "r.csv line 2: the point \"45000\" is not on this sheet's scale test; its points are "
         "-1000, 0, 500, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 14000, "
         "16000, 16400, 18000, 20000, 20500, 22000, 25000, 30000, 35000, 40000, 41000"},
        {"point not a number", header + "friction,5000ft,5000,5010\n",
         "r.csv line 2: the point \"5000ft\" is not a number"},
        {"point missing", header + "friction,,5000,5010\n",
         "r.csv line 2: the point is missing; the friction test has 11 points on this sheet"},
        {"point for a test without one", header + "after-effect,0,10,20\n",
         "r.csv line 2: the after-effect test has no point; leave it empty, not \"0\""},
        {"duplicate", header + "scale,1000,1010\nscale,1000.0,1012\n",
         "r.csv line 3: the scale test at 1000 is already given on line 2"},
        {"reading missing", header + "scale,1000\n", "r.csv line 2: the reading is missing"},
        {"grouping comma makes a second field", header + "scale,1000,1,010\n",
         "r.csv line 2: the scale test takes one reading; leave the second empty"},
        // Quoted, a comma reaches the number: a decimal comma would read ten times too large.
        {"decimal comma in a reading", header + "after-effect,,\"1,5\",0\n",
         "r.csv line 2: the reading \"1,5\" holds a comma; write numbers without grouping "
         "marks, with a point before the decimals"},
        {"grouped point", header + "scale,\"1,000\",1010\n",
         "r.csv line 2: the point \"1,000\" holds a comma; write numbers without grouping "
         "marks, with a point before the decimals"},
        {"reading with a unit", header + "scale,1000,1010 ft\n",
         "r.csv line 2: the reading \"1010 ft\" is not a number"},
        {"reading of absurd size", header + "scale,1000,1e300\n",
         "r.csv line 2: the reading \"1e300\" is beyond 1000000 in size"},
        {"second reading missing", header + "friction,5000,5000\n",
         "r.csv line 2: the reading after vibration is missing"},
        {"encoder output not a number", header + "encoder,6000,6000,-\n",
         "r.csv line 2: the encoder output \"-\" is not a number"},
        {"too many fields", header + "case-leak,18000,18000,17990,x\n",
         "r.csv line 2: a line holds test,point,reading,second; this one has 5 fields"},
        {"a lone CR ends a line", header + "scale,1000,1010\rscale,1000,1011\n",
         "r.csv line 3: the scale test at 1000 is already given on line 2"},
        {"a quote left open", header + "scale,1000,\"1010\nscale,500,510\n",
         "r.csv line 2: a quoted field is not closed"},
        {"text after a closing quote", header + "scale,1000,\"10\"10\n",
         "r.csv line 2: text after the closing quote of a field; a quote inside a quoted field "
         "is written twice"},
        {"a line end inside quotes stays in the field", header + "scale,\"1000\n\",1010\n",
         "r.csv line 2: the point \"1000?\" is not a number"},
        {"control bytes quoted safely", header + "sc\x01\xff,0,5\n",
         "r.csv line 2: unknown test \"sc??\"; this sheet's tests are scale, hysteresis, "
         "after-effect, friction, case-leak, baro, encoder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FaultOf(row.text, sheet), row.fault);
    }
}

// Here too an accepted text yields "no fault", which equals no expected message.
std::string ToleranceFault(const std::string& text)
{
    std::istringstream in(text);
    try {
        sheets::ReadTolerances(in, "t.csv");
    } catch (const sheets::ReadError& e) {
        return e.what();
    }
    return "no fault";
}

TEST(ReadingFromText, TakesOneNumberWithinTheLargestReading)
{
    using F = sheets::ReadingFault;
    // Unlike a number in a readings file, a typed one may hold grouping commas. The limit of
    // 1000000 is itself allowed, and 1e999, too big for a double, counts as too large and not as
    // malformed. "10O20" has a letter O in it.
    const struct
    {
        const char* text;
        std::optional<double> value;
        F fault;
    } rows[] = {
        {" 10020 ", 10020, F::None},
        {"-5", -5, F::None},
        {"1,000,000", 1e6, F::None}, // grouped, and just at the largest
        {"1000000.001", std::nullopt, F::TooLarge},
        {"1e999", std::nullopt, F::TooLarge},
        {"10O20", std::nullopt, F::NotANumber},
        {"", std::nullopt, F::NotANumber},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const sheets::TypedReading reading = sheets::ReadingFromText(row.text);
        // An empty optional equals only another empty one, so this also proves that a faulty text
        // yields no value.
        EXPECT_EQ(reading.value, row.value);
        EXPECT_EQ(reading.fault, row.fault);
    }
}

TEST(ReadTolerances, TakesRisingSpeedsAndNamesEachFault)
{
    // Only the speeds have to rise; the tolerance falls here from 4 to 3.
    std::istringstream in("# from the manual\nspeed,tolerance\n40,4\n100,3\n");
    const std::vector<sheets::ToleranceStep> steps = sheets::ReadTolerances(in, "t.csv");
    // Must stop the test on failure, since steps[1] is read next.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].fromKnots, 100);
    EXPECT_EQ(steps[1].toleranceKnots, 3);

    const struct
    {
        const char* name;
        const char* text;
        const char* fault;
    } rows[] = {
        {"nothing", "speed,tolerance\n", "t.csv: no tolerances; give lines speed,tolerance"},
        {"falling speeds", "100,3\n40,4\n",
         "t.csv line 2: the speeds must rise; \"40\" follows 100"},
        {"zero tolerance", "40,0\n", "t.csv line 1: the tolerance must be above 0"},
        {"one field", "40\n", "t.csv line 1: a line holds speed,tolerance; this one has 1 field"},
        {"not a number", "40,3kt\n", "t.csv line 1: the tolerance \"3kt\" is not a number"},
        // "2,5" read as 25 kt would pass a 20 kt error.
        {"decimal comma", "100,\"2,5\"\n",
         "t.csv line 1: the tolerance \"2,5\" holds a comma; write numbers without grouping "
         "marks, with a point before the decimals"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToleranceFault(row.text), row.fault);
    }
}

} // namespace
