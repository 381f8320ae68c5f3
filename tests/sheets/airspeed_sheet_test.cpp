// The airspeed sheet: the pressures to set are the main window's for each airspeed, and the
// tolerance steps of the instrument's manual apply from their speed up.
#include "sheets/airspeed_sheet.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

namespace {

// These tests fill a sheet document in memory, hand it to BuildSheet and read the first section's
// rows, or expect a SettingError. Each test builds its own document, so they share no state and
// can run in any order.
TEST(AirspeedSheet, EachPointTakesTheToleranceOfTheStepAtOrBelowIt)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    // 99.5 sits just under the step at 100 and still takes 4, while 100 itself takes 3; 250 lies
    // past the last step and keeps its 5.
    document.airspeed.pointsKnots = {40, 99.5, 100, 250};
    document.airspeed.tolerances = {{40, 4}, {100, 3}, {200, 5}};
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    std::vector<double> tolerances;
    for (const sheets::Row& row : sheet.sections.front().rows) {
        tolerances.push_back(row.tolerance);
    }
    EXPECT_EQ(tolerances, (std::vector<double>{4, 4, 3, 5}));
}

TEST(AirspeedSheet, PressuresAreTheWindowsForTheAirspeedAtTheAltitude)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed.pointsKnots = {250};
    document.airspeed.altitudeFeet = 10000;
    document.airspeed.tolerances = {{0, 3}};
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    const sheets::Row& row = sheet.sections.front().rows.front();
    // The main window after 10000 ft and 250 kt are typed: Pdin 3.1002, Ptot 23.6772 inHg.
    EXPECT_EQ(row.pressure->set, "3.1002");
    // Total is static plus differential: 20.5770 + 3.1002 = 23.6772. The comparison is of text, so
    // four decimals and the trailing zero count too.
    EXPECT_EQ(row.totalPressure->set, "23.6772");
    EXPECT_EQ(sheet.staticPressure->set, "20.5770");
}

TEST(AirspeedSheet, RefusesSettingsOutOfBounds)
{
    // Each row breaks one rule. In "below the first step", 100 is covered by the step at 80 but 60
    // has no step, and one uncovered point refuses the whole sheet. In "falling steps", both steps
    // start at 0, so equal starting speeds are refused as well.
    const struct
    {
        const char* name;
        std::vector<double> points;
        std::vector<sheets::ToleranceStep> tolerances;
    } rows[] = {
        {"no point", {}, {{0, 3}}},
        {"a point of 0", {0, 100}, {{0, 3}}},
        {"beyond the window's airspeeds", {1001}, {{0, 3}}},
        {"a point twice", {100, 100}, {{0, 3}}},
        {"no tolerance", {100}, {}},
        {"below the first step", {60, 100}, {{80, 3}}},
        {"falling steps", {100}, {{0, 3}, {0, 4}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Airspeed;
        document.airspeed.pointsKnots = row.points;
        document.airspeed.tolerances = row.tolerances;
        EXPECT_THROW(sheets::BuildSheet(document), sheets::SettingError);
    }
}

} // namespace
