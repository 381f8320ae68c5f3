// The overspeed warning sheet: the limit at each altitude is the lower trip point of VMO + 6 kt
// and MMO + 0.01, checked against the published crossover and figures worked by hand from the
// standard atmosphere, and a warning is graded against the limit as shown.
#include "sheets/overspeed_sheet.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using sheets::Row;
using sheets::SheetDocument;
using sheets::SheetKind;

SheetDocument Overspeed(std::vector<double> altitudes)
{
    SheetDocument document;
    document.kind = SheetKind::Overspeed;
    document.overspeed.vmoKnots = 305;
    document.overspeed.mmo = 0.77;
    document.overspeed.altitudesFeet = std::move(altitudes);
    return document;
}

const Row& RowAt(const sheets::Sheet& sheet, const std::string& point)
{
    for (const Row& row : sheet.sections.front().rows) {
        if (row.point == point) {
            return row;
        }
    }
    throw std::runtime_error("no row " + point);
}

sheets::Sheet Graded(SheetDocument document, const std::string& point, double knots)
{
    document.readings[{sheets::Test::Overspeed, point}].first = knots;
    return sheets::GradedSheet(document);
}

TEST(OverspeedSheet, NamesThePublishedCrossover)
{
    const sheets::Sheet sheet = sheets::BuildSheet(Overspeed({10000}));
    // 305 kt / Mach 0.77 cross at 331.04 hPa, 27 884 ft.
    EXPECT_NEAR(*sheet.crossoverFeet, 27884, 0.5);
    EXPECT_NEAR(*sheet.crossoverHpa, 331.04, 0.005);
}

TEST(OverspeedSheet, TheLimitIsTheLowerTripPointAndTheCriticalLimitFollowsTheCrossover)
{
    // The trip points cross at 27 627 ft, the limits at 27 884 ft. Mach 0.78's airspeed worked
    // by hand from the standard atmosphere: 310.519 kt at 27 700 ft, 295.586 at 30 000 ft and
    // 264.420 at 35 000 ft.
    const struct
    {
        double feet;
        bool machCritical;
        double limit;
        double mach;
        bool noted;
    } rows[] = {
        {10000, false, 311, 0.560, false},    {27500, false, 311, 0.778, false},
        {27700, false, 310.518, 0.780, true}, {30000, true, 295.585, 0.780, false},
        {35000, true, 264.42, 0.780, false},
    };
    std::vector<double> altitudes;
    for (const auto& row : rows) {
        altitudes.push_back(row.feet);
    }
    const sheets::Sheet sheet = sheets::BuildSheet(Overspeed(altitudes));
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.feet);
        const Row& row = RowAt(sheet, sheets::PointText(expected.feet));
        EXPECT_EQ(row.speedLimit->machCritical, expected.machCritical);
        EXPECT_DOUBLE_EQ(row.tolerance, expected.limit);
        EXPECT_NEAR(row.speedLimit->mach, expected.mach, 1e-9);
        EXPECT_EQ(row.note.empty(), !expected.noted) << row.note;
        ASSERT_TRUE(row.totalPressure && row.pressure);
    }
}

TEST(OverspeedSheet, AReadingPassesAtTheShownLimitAndFailsAThousandthAbove)
{
    // 310.5186 kt is shown as 310.518: a reading at the true limit already fails.
    const SheetDocument document = Overspeed({27700});
    const struct
    {
        double reading;
        sheets::Verdict verdict;
    } rows[] = {{310.518, sheets::Verdict::Pass},
                {310.5186, sheets::Verdict::Fail},
                {310.519, sheets::Verdict::Fail}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reading);
        EXPECT_EQ(RowAt(Graded(document, "27700", row.reading), "27700").verdict, row.verdict);
    }
}

TEST(OverspeedSheet, ALowestTripFailsAnEarlyWarningAndWithoutOneItIsOnlyNoted)
{
    SheetDocument document = Overspeed({10000, 35000});
    // Without a lowest trip, a warning at VMO itself is inside the normal envelope.
    const sheets::Sheet graded = Graded(document, "10000", 305);
    const Row& inside = RowAt(graded, "10000");
    EXPECT_EQ(inside.verdict, sheets::Verdict::Pass);
    EXPECT_NE(inside.note.find("inside the normal envelope"), std::string::npos);
    EXPECT_TRUE(RowAt(Graded(document, "10000", 306), "10000").note.empty());

    document.overspeed.lowestTripKnots = 250;
    EXPECT_EQ(RowAt(Graded(document, "10000", 305), "10000").verdict, sheets::Verdict::Pass);
    EXPECT_TRUE(RowAt(Graded(document, "10000", 305), "10000").note.empty());
    EXPECT_EQ(RowAt(Graded(document, "35000", 249.9), "35000").verdict, sheets::Verdict::Fail);
    EXPECT_EQ(RowAt(Graded(document, "35000", 250), "35000").verdict, sheets::Verdict::Pass);

    // Mach 0.75 at 35 000 ft is 253.255 kt by hand; shown rounded up, 253.255 itself passes.
    document.overspeed.lowestTripKnots.reset();
    document.overspeed.altitudesFeet = {35000};
    document.overspeed.lowestTripMach = 0.75;
    EXPECT_EQ(RowAt(Graded(document, "35000", 253.25), "35000").verdict, sheets::Verdict::Fail);
    EXPECT_EQ(RowAt(Graded(document, "35000", 253.255), "35000").verdict, sheets::Verdict::Pass);
}

TEST(OverspeedSheet, RefusesSettingsOutOfBounds)
{
    const auto refused = [](auto edit) {
        SheetDocument document = Overspeed({10000, 35000});
        edit(document.overspeed);
        EXPECT_THROW(sheets::BuildSheet(document), sheets::SettingError);
    };
    refused([](sheets::OverspeedSettings& s) { s.vmoKnots = 0; });
    refused([](sheets::OverspeedSettings& s) { s.mmo = std::nan(""); });
    refused([](sheets::OverspeedSettings& s) { s.altitudesFeet.clear(); });
    refused([](sheets::OverspeedSettings& s) { s.altitudesFeet = {10000, 10000.0}; });
    refused([](sheets::OverspeedSettings& s) { s.altitudesFeet = {1e6}; });
    refused([](sheets::OverspeedSettings& s) {
        s.lowestTripKnots = 250;
        s.lowestTripMach = 0.7;
    });
    // No warning could pass: the lowest trip is above the limit at 35 000 ft.
    refused([](sheets::OverspeedSettings& s) { s.lowestTripKnots = 280; });
}

} // namespace
