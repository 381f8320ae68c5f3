// Grading from a readings file: each section's figure against its tolerance, the boundaries,
// missing readings, and the overall verdict.
#include "sheets/altimeter_sheet.h"
#include "sheets/grading.h"
#include "sheets/leak_sheet.h"
#include "sheets/readings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The sheet comes in by value, so the caller's stays as it was and can be graded again with other
// lines. It is used twice here: first to read the lines against, then to hold the grades.
sheets::Sheet Graded(sheets::Sheet sheet, const std::string& lines)
{
    std::istringstream in("test,point,reading,second\n" + lines);
    sheets::Grade(sheet, sheets::ReadReadings(in, "readings.csv", sheet));
    return sheet;
}

// Builds an altimeter sheet up to the given altitude and grades it with the lines, which need not
// cover all its rows.
sheets::Sheet AltimeterTo(double maxAltitudeFeet, const std::string& lines)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = maxAltitudeFeet;
    return Graded(sheets::BuildSheet(document), lines);
}

// The reference points into the sheet passed in, so that sheet must be a named one that outlives
// it. The section must exist, as the lookup's result is used unchecked; a point without a row
// throws.
const sheets::Row& RowAt(const sheets::Sheet& sheet, sheets::Test test, const std::string& point)
{
    for (const sheets::Row& row : sheets::FindSection(sheet, test)->rows) {
        if (row.point == point) {
            return row;
        }
    }
    throw std::runtime_error("no row " + point);
}

// An empty result stands for a row that was not read, which is different from an error of 0.
struct Expected
{
    sheets::Test test;
    const char* point;
    std::optional<double> result;
    sheets::Verdict verdict;
};

void ExpectRows(const sheets::Sheet& sheet, const std::vector<Expected>& rows)
{
    for (const Expected& expected : rows) {
        SCOPED_TRACE(std::string(sheets::TestName(expected.test)) + " " + expected.point);
        const sheets::Row& row = RowAt(sheet, expected.test, expected.point);
        // Exact comparison of doubles works because results are rounded to a thousandth before
        // they are stored.
        EXPECT_EQ(row.result, expected.result);
        EXPECT_EQ(row.verdict, expected.verdict);
    }
}

using T = sheets::Test;
using sheets::Verdict;

TEST(Grade, FailuresInSeveralSectionsFailTheSheet)
{
    // Results are signed differences. Friction and the encoder take the second reading less the
    // first: 9920 - 10000 = -80 and -200 - 5 = -205. Hysteresis compares with the scale reading at
    // the same altitude, not with the altitude: 10000 - 9920 = 80. The barometric rows compare
    // with the published figure: 555 - 531 = 24 and -1753 + 1727 = -26.
    const sheets::Sheet sheet = AltimeterTo(20000, "scale,0,5\n"
                                                   "scale,8000,8061\n"  // 61 > 60
                                                   "scale,10000,9920\n" // -80: on the boundary
                                                   "hysteresis,10000,10000\n"
                                                   "hysteresis,8000,8140\n" // 79 from 8061
                                                   "after-effect,,10,41\n"  // 31 > 30
                                                   "friction,5000,5000,5071\n"
                                                   "friction,10000,10000,9920\n"
                                                   "case-leak,18000,18000,17899\n" // 101 > 100
                                                   "baro,30.50,555\n"              // 24
                                                   "baro,28.1,-1753\n"             // -26
                                                   "encoder,10000,9920,10000\n"
                                                   "encoder,0,5,-200\n");
    // The 500 ft scale row has no line in the file, so it has neither result nor verdict. The
    // file's 28.1 is matched to the row named 28.10.
    ExpectRows(sheet, {
                          {T::Scale, "0", 5, Verdict::Pass},
                          {T::Scale, "8000", 61, Verdict::Fail},
                          {T::Scale, "10000", -80, Verdict::Pass},
                          {T::Scale, "500", std::nullopt, Verdict::None},
                          {T::Hysteresis, "10000", 80, Verdict::Fail},
                          {T::Hysteresis, "8000", 79, Verdict::Fail},
                          {T::AfterEffect, "", 31, Verdict::Fail},
                          {T::Friction, "5000", 71, Verdict::Fail},
                          {T::Friction, "10000", -80, Verdict::Pass},
                          {T::CaseLeak, "18000", -101, Verdict::Fail},
                          {T::Baro, "30.50", 24, Verdict::Pass},
                          {T::Baro, "28.10", -26, Verdict::Fail},
                          {T::Encoder, "10000", 80, Verdict::Pass},
                          {T::Encoder, "0", -205, Verdict::Fail},
                      });
    EXPECT_EQ(sheet.overall, sheets::Overall::Fail);
    EXPECT_EQ(sheets::FindSection(sheet, T::Scale)->overall, sheets::Overall::Fail);
    // A row per scale-error altitude in altitude order, whatever the file's order; those not
    // read say so.
    const sheets::Row& lowest = sheets::FindSection(sheet, T::Encoder)->rows.front();
    EXPECT_EQ(sheets::FindSection(sheet, T::Encoder)->rows.size(),
              sheets::FindSection(sheet, T::Scale)->rows.size());
    // The file gives 10000 before 0 and does not mention -1000, yet the lowest altitude comes
    // first.
    EXPECT_EQ(lowest.point, "-1000");
    // The note appears because other encoder altitudes were read. With no encoder reading at all
    // it stays empty, as GradingAgainReplacesTheReadings shows.
    EXPECT_EQ(lowest.note, "not read");
}

TEST(Grade, ErrorsAreGradedAsShownToAThousandth)
{
    // An error of 20.0004 is rounded to 20 and so passes at the limit, while 30.001 keeps its last
    // digit and fails a limit of 30.
    const sheets::Sheet sheet = AltimeterTo(2000, "scale,1000,1020.0004\n"
                                                  "scale,2000,2030.001\n"
                                                  "scale,0,0.1\n"); // 0.1 - 0 has no noise
    ExpectRows(sheet, {
                          {T::Scale, "1000", 20, Verdict::Pass},
                          {T::Scale, "2000", 30.001, Verdict::Fail},
                          {T::Scale, "0", 0.1, Verdict::Pass},
                      });
}

TEST(Grade, HysteresisWaitsForTheScaleReadingAtItsAltitude)
{
    const sheets::Sheet sheet = AltimeterTo(20000, "hysteresis,10000,10010\n");
    const sheets::Row& row = RowAt(sheet, T::Hysteresis, "10000");
    // Without a scale reading at 10000 ft there is nothing to compare 10010 with. The row is left
    // ungraded instead of being measured from the altitude itself.
    EXPECT_FALSE(row.compared);
    EXPECT_EQ(row.verdict, Verdict::None);
    EXPECT_EQ(sheet.overall, sheets::Overall::Incomplete);
}

TEST(Grade, EveryRowReadAndWithinMakesAPass)
{
    // The lines are made from the blank sheet's own rows, so the test follows the sheet if its
    // points change.
    std::string lines;
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 1000;
    const sheets::Sheet blank = sheets::BuildSheet(document);
    for (const sheets::Section& section : blank.sections) {
        for (const sheets::Row& row : section.rows) {
            // A perfect reading is the row's own point value, except on the barometric rows, where
            // it is the published altitude difference.
            const std::string reading = section.test == T::Baro ? std::to_string(*row.published)
                                                                : std::to_string(row.pointValue);
            // Where a test takes two readings the same figure is written twice, so their
            // difference is 0.
            lines += std::string(sheets::TestName(section.test)) + "," + row.point + "," + reading +
                     (sheets::HasSecondReading(section.test) ? "," + reading : "") + "\n";
        }
    }
    const sheets::Sheet sheet = Graded(blank, lines);
    EXPECT_EQ(sheet.overall, sheets::Overall::Pass);
    // With one row left out, the sheet is incomplete.
    const sheets::Sheet most = Graded(blank, lines.substr(lines.find('\n') + 1));
    // The text was cut just after its first line break, which drops exactly one row's line. One
    // unread row is enough to withhold the pass.
    EXPECT_EQ(most.overall, sheets::Overall::Incomplete);
}

TEST(Grade, GradingAgainReplacesTheReadings)
{
    // The scale row is 100 ft off and fails, while the encoder agrees with its altimeter reading,
    // 1100 and 1100, and passes.
    sheets::Sheet sheet = AltimeterTo(2000, "scale,1000,1100\nencoder,1000,1100,1100\n");
    EXPECT_EQ(sheet.overall, sheets::Overall::Fail);
    // These readings replace the earlier ones and are not merged with them, so the encoder's pass
    // goes too and the sheet drops to incomplete.
    sheets::Grade(sheet, {{{T::Scale, "1000"}, {1000, {}}}});
    EXPECT_EQ(RowAt(sheet, T::Scale, "1000").verdict, Verdict::Pass);
    EXPECT_EQ(RowAt(sheet, T::Encoder, "1000").verdict, Verdict::None);
    EXPECT_EQ(RowAt(sheet, T::Encoder, "1000").note, ""); // no encoder reading anywhere
    EXPECT_EQ(sheet.overall, sheets::Overall::Incomplete);
}

// Every row of a sheet to 1000 ft read within its tolerance, the encoder left out.
std::string AllButTheEncoder()
{
    // Hysteresis is read at 50 % and 40 % of the maximum, so at 500 and 400 ft. The barometric
    // readings are the published differences, giving errors of 0. The after-effect and case leak
    // lines leave the point empty. A caller can append encoder lines, since the text ends with a
    // line break.
    return "scale,-1000,-1000\nscale,0,0\nscale,400,400\nscale,500,500\nscale,1000,1000\n"
           "hysteresis,500,500\nhysteresis,400,400\nafter-effect,,0,0\nfriction,1000,1000,1000\n"
           "case-leak,,18000,18000\nbaro,28.10,-1727\nbaro,28.50,-1340\nbaro,29.00,-863\n"
           "baro,29.50,-392\nbaro,29.92,0\nbaro,30.50,531\nbaro,30.90,893\nbaro,30.99,974\n";
}

TEST(Grade, ALeakReadingThatRisesOrASetLeakBeyondTheLossIsNoted)
{
    const struct
    {
        const char* name;
        double setLeak;
        const char* lines;
        const char* note;
    } rows[] = {
        {"a loss", 0, "leak,,1500,1450\n", ""},
        {"a rise", 0, "leak,,1500,1530\n", "the reading rose: check the readings and the hose"},
        {"the set leaks more than the loss", 60, "leak,,1500,1450\n",
         "the test set's own leak is more than the loss measured"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        document.leak.elevationFeet = 500;
        document.leak.setLeakFeetPerMinute = row.setLeak;
        // From 1500 to 1450 is a loss of 50 ft, which is less than a set leak of 60 and so brings
        // the note. From 1500 to 1530 is a rise of 30 ft.
        sheets::Sheet sheet = Graded(sheets::BuildSheet(document), row.lines);
        EXPECT_EQ(sheet.sections.front().rows.front().note, row.note);
        EXPECT_EQ(sheet.overall, sheets::Overall::Pass); // a note, never a failure
        // Graded again without it, the note goes.
        sheet = Graded(sheet, "leak,,1500,1450\n");
        // The note on a rise came from the readings and goes with them. The one on the set's leak
        // comes from the document's setting, and 60 is still more than the 50 ft lost, so it
        // stays.
        EXPECT_EQ(sheet.sections.front().rows.front().note, row.setLeak > 50 ? row.note : "");
    }
}

TEST(Grade, EncoderIsReadWhereItShowsItWorksButNotLeftOut)
{
    // The limit is 125 ft either way: 1126 against 1000 is 126 off and fails, 525 against 400 is
    // 125 off and passes. With no encoder reading the section is incomplete, but a single good one
    // completes it.
    const struct
    {
        const char* name;
        std::string encoder;
        sheets::Overall overall;
    } rows[] = {
        {"no encoder reading at all", "", sheets::Overall::Incomplete},
        {"one altitude read, the rest not", "encoder,1000,1000,1100\n", sheets::Overall::Pass},
        {"one altitude off", "encoder,1000,1000,1126\n", sheets::Overall::Fail},
        // The altimeter's reading left empty: the scale-error reading at 400 ft (400) stands.
        {"the altimeter's reading from the scale test", "encoder,400,,525\n",
         sheets::Overall::Pass},
        {"an altitude off the scale-error list", "encoder,700,710,600\n", sheets::Overall::Pass},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const sheets::Sheet sheet = AltimeterTo(1000, AllButTheEncoder() + row.encoder);
        // The other sections all pass with these readings, so the encoder section alone decides
        // the sheet's verdict.
        EXPECT_EQ(sheet.overall, row.overall);
        EXPECT_EQ(sheets::FindSection(sheet, T::Encoder)->overall, row.overall);
    }
    const sheets::Sheet offList = AltimeterTo(1000, "encoder,700,710,600\n");
    const sheets::Row& added = RowAt(offList, T::Encoder, "700");
    // The encoder's 600 less the altimeter's 710. A point that is not on the list gets a row of
    // its own, graded to the same 125 ft.
    EXPECT_EQ(added.result, -110);
    EXPECT_EQ(added.tolerance, 125);
    EXPECT_EQ(sheets::FindSection(offList, T::Encoder)->rows.size(), 6u); // 5 listed, 1 more
}

TEST(Grade, AnAltimeterWithoutEncoderHasNoEncoderSection)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 1000;
    document.altimeter.encoder = false;
    const sheets::Sheet sheet = Graded(sheets::BuildSheet(document), AllButTheEncoder());
    EXPECT_EQ(sheets::FindSection(sheet, T::Encoder), nullptr);
    // The same readings leave a sheet with an encoder incomplete. Here no encoder section is
    // waiting for one.
    EXPECT_EQ(sheet.overall, sheets::Overall::Pass);
}

TEST(Grade, LeakLossPerMinuteLessTheSetsOwnLeak)
{
    // The result is the drop divided by the minutes, less the set's own leak: (1500 - 1300) / 2 =
    // 100 and (1500 - 1380) / 1 - 20 = 100. Where a loss is given, there are no lines and that
    // figure is used. Rounded to a tenth, the limits would be 123.7 and 216.0, which would pass
    // 123.68 and fail 216.03.
    const struct
    {
        const char* name;
        std::optional<double> differentialPsi;
        double minutes;
        double setLeak;
        std::optional<double> loss;
        const char* lines;
        double result;
        Verdict verdict;
    } rows[] = {
        {"100 ft in 1 minute passes", {}, 1, 0, {}, "leak,,1500,1400\n", 100, Verdict::Pass},
        {"101 ft fails", {}, 1, 0, {}, "leak,,1500,1399\n", 101, Verdict::Fail},
        {"over 2 minutes", {}, 2, 0, {}, "leak,,1500,1300\n", 100, Verdict::Pass},
        {"the set's leak taken off", {}, 1, 20, {}, "leak,,1500,1380\n", 100, Verdict::Pass},
        {"given loss", {}, 1, 0, 120, "", 120, Verdict::Fail},
        {"pressurized, 8.6 psi: 448.4 ft", 8.6, 1, 0, 448.4, "", 448.4, Verdict::Pass},
        {"pressurized, just over", 8.6, 1, 0, 448.5, "", 448.5, Verdict::Fail},
        {"a rise is no loss", {}, 1, 0, {}, "leak,,1500,1600\n", -100, Verdict::Pass},
        // 2 % of the unrounded equivalent altitude, not of a limit rounded to a tenth: 3 psi is
        // 6183 ft by hand, so 123.66 ft; 4.9 psi is 10802 ft, so 216.04 ft.
        {"3 psi: over the limit a tenth would round to", 3, 1, 0, 123.68, "", 123.68,
         Verdict::Fail},
        {"3 psi: within", 3, 1, 0, 123.65, "", 123.65, Verdict::Pass},
        {"4.9 psi: under the limit a tenth would round to", 4.9, 1, 0, 216.03, "", 216.03,
         Verdict::Pass},
        {"4.9 psi: over", 4.9, 1, 0, 216.05, "", 216.05, Verdict::Fail},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        document.leak.elevationFeet = 500;
        document.leak.cabinDifferentialPsi = row.differentialPsi;
        document.leak.minutes = row.minutes;
        document.leak.setLeakFeetPerMinute = row.setLeak;
        document.leak.lossFeet = row.loss;
        const sheets::Sheet sheet = Graded(sheets::BuildSheet(document), row.lines);
        const sheets::Row& leak = sheet.sections.front().rows.front();
        // A rise gives a negative result, -100, which passes because only a loss counts against
        // the limit.
        EXPECT_EQ(leak.result, row.result);
        EXPECT_EQ(leak.verdict, row.verdict);
        ASSERT_TRUE(leak.pressureRate);
        // The pressure rate is the graded loss times the sheet's pressure per foot, so it has the
        // set's leak taken off as well and keeps the sign of a rise.
        EXPECT_NEAR(*leak.pressureRate, row.result * sheet.leak.pressurePerFoot, 1e-12);
    }
}

} // namespace
