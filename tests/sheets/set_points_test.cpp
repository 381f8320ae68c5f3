// What to set and how well: the head correction against hand calculations, on static and pitot
// lines, the set-points a controller is sent, and the test set's uncertainty as feet with its
// ratio to the tolerance.
#include "core/number_text.h"
#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

namespace {

const sheets::Row& RowAt(const sheets::Sheet& sheet, sheets::Test test, const std::string& point)
{
    for (const sheets::Row& row : sheets::FindSection(sheet, test)->rows) {
        if (row.point == point) {
            return row;
        }
    }
    throw std::runtime_error("no row " + point);
}

TEST(HeadCorrection, AddsTheWeightOfTheHoseAirToThePressure)
{
    // By hand: rho = p / (287.05287 T), dp = rho * 9.80665 * h; at sea level 101325 Pa and
    // 288.15 K, 10 ft add 36.62 Pa = 0.0108 inHg; at 35000 ft (23842 Pa) 0.002544 inHg.
    const struct
    {
        const char* name;
        double pressureInHg;
        double headFeet;
        double celsius;
        double addedInHg;
        double within;
    } rows[] = {
        {"10 ft at sea level, 15 C", 29.9213, 10, 15, 0.0108, 0.00005},
        {"10 ft at 35000 ft, 15 C", 7.0406, 10, 15, 0.002544, 0.000002},
        {"10 ft below the reference", 29.9213, -10, 15, -0.0108, 0.00005},
        {"colder hose air weighs more", 29.9213, 10, -15, 0.0108 * 288.15 / 258.15, 0.00005},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(sheets::HeadCorrectedPressure(row.pressureInHg, row.headFeet, row.celsius) -
                        row.pressureInHg,
                    row.addedInHg, row.within);
    }
}

TEST(HeadCorrection, SheetShowsTheTargetAndTheCorrectedPressureToSet)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 1000;
    document.setup.headHeightFeet = 10;
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    const sheets::Pressures& pressures = *RowAt(sheet, sheets::Test::Scale, "0").pressure;
    EXPECT_EQ(pressures.target, "29.9213");
    EXPECT_EQ(pressures.set, "29.9321"); // + 0.0108

    document.setup.headHeightFeet = 0;
    const sheets::Sheet level = sheets::BuildSheet(document);
    const sheets::Pressures& same = *RowAt(level, sheets::Test::Scale, "0").pressure;
    EXPECT_EQ(same.set, same.target);
}

TEST(HeadCorrection, ImpactPressureScalesWithItsLinesNotTwice)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed.pointsKnots = {250};
    document.airspeed.tolerances = {{0, 3}};
    document.setup.headHeightFeet = 10;
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    const sheets::Row& row = sheet.sections.front().rows.front();
    const double factor = sheets::HeadCorrectedPressure(1.0, 10, 15);
    const double impact = core::ParseNumber(row.pressure->target);
    // Both lines stand at the same height: total and static each grow by the factor, so their
    // difference does too; adding the static line's correction again would give 0.0108 more.
    EXPECT_NEAR(core::ParseNumber(row.pressure->set), impact * factor, 0.00006);
    const double staticSet = core::ParseNumber(sheet.staticPressure->set);
    EXPECT_NEAR(core::ParseNumber(row.totalPressure->set) - staticSet,
                core::ParseNumber(row.pressure->set), 0.00011);
}

TEST(SetUncertainty, ShowsAsFeetAndRatioAtEachPointAndFlagsRatiosBelowFour)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 50000;
    document.setup.setUncertainty = 0.02; // inHg
    sheets::Sheet sheet = sheets::BuildSheet(document);
    // By hand: the pressure falls by rho g per metre of height; 0.02 inHg over it, in feet.
    const struct
    {
        const char* altitude;
        double uncertaintyFeet;
        double ratio;
    } rows[] = {
        {"0", 18.497, 1.08},
        {"35000", 59.691, 3.43},
        {"50000", 121.506, 2.30},
    };
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.altitude);
        const sheets::Row& row = RowAt(sheet, sheets::Test::Scale, expected.altitude);
        ASSERT_TRUE(row.uncertainty && row.ratio);
        EXPECT_NEAR(*row.uncertainty, expected.uncertaintyFeet, expected.uncertaintyFeet * 0.003);
        EXPECT_DOUBLE_EQ(*row.ratio, expected.ratio);
        EXPECT_TRUE(row.lowRatio);
    }

    // A warning, never a failure.
    sheets::Grade(sheet, {{{sheets::Test::Scale, "0"}, {5, {}}}});
    EXPECT_EQ(RowAt(sheet, sheets::Test::Scale, "0").verdict, sheets::Verdict::Pass);
}

TEST(SetUncertainty, ARatioJustBelowFourShowsBelowItAndIsFlagged)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 1000;
    document.setup.setUncertainty = 0.02;
    const double feetPerSetUncertainty =
        *RowAt(sheets::BuildSheet(document), sheets::Test::Scale, "0").uncertainty / 0.02;
    // The set's uncertainty that makes the 20 ft tolerance at 0 ft 3.996 times it.
    document.setup.setUncertainty = 20.0 / 3.996 / feetPerSetUncertainty;
    // The row lives in the sheet, which must outlive it.
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    const sheets::Row& row = RowAt(sheet, sheets::Test::Scale, "0");
    EXPECT_DOUBLE_EQ(*row.ratio, 3.99);
    EXPECT_TRUE(row.lowRatio);
}

TEST(LimitText, RoundsDownButKeepsADecimalFigure)
{
    const struct
    {
        double value;
        const char* shown;
    } rows[] = {
        {100, "100"},           {0.3, "0.3"}, // held a hair below 0.3
        {123.66349, "123.663"},               // nearer 123.664 would allow more
        {216.0399, "216.039"},  {2.9999999, "2.999"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(sheets::LimitText(row.value), row.shown);
    }
}

TEST(SetUncertainty, AirspeedRowsShowItInKnots)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed.pointsKnots = {100};
    document.airspeed.tolerances = {{0, 5}};
    document.setup.setUncertainty = 0.01;
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    const sheets::Row& row = sheet.sections.front().rows.front();
    // By hand from q = p0 ((1 + 0.2 (V / a0)^2)^3.5 - 1), p0 101325 Pa, a0 661.48 kt: at
    // 100 kt q rises 32.79 Pa = 0.009683 inHg per kt.
    ASSERT_TRUE(row.uncertainty);
    EXPECT_NEAR(*row.uncertainty, 0.01 / 0.009683, 0.005);
    EXPECT_NEAR(*row.ratio, 5 * 0.009683 / 0.01, 0.02);
    EXPECT_FALSE(row.lowRatio);
}

TEST(PressuresToSetOf, EverySetPointRoundsToThePressureToSetShown)
{
    using T = sheets::Test;
    sheets::SheetDocument altimeter;
    altimeter.altimeter.maxAltitudeFeet = 50000;
    sheets::SheetDocument leak;
    leak.kind = sheets::SheetKind::Leak;
    leak.leak.cabinDifferentialPsi = 8.6;
    sheets::SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed = {{40, 250, 650}, 5000, {{0, 3}}};
    for (sheets::SheetDocument document : {altimeter, leak, airspeed}) {
        for (const sheets::PressureUnit unit : sheets::PressureUnitsInOrder) {
            // Below the reference too, and a height whose correction lands anywhere in a digit.
            for (double headFeet : {0.0, 100.0, -37.3}) {
                document.setup.pressureUnit = unit;
                document.setup.headHeightFeet = headFeet;
                const sheets::Sheet sheet = sheets::BuildSheet(document);
                const auto check = [&](const sheets::SetPoint& point, const std::string& shown) {
                    SCOPED_TRACE(shown);
                    EXPECT_EQ(point.text, shown);
                    EXPECT_EQ(sheets::FixedText(point.value, point.decimals), shown);
                    EXPECT_EQ(point.shown, core::ParseNumber(shown));
                    EXPECT_EQ(point.decimals, sheets::DecimalsOf(shown));
                };
                for (const sheets::Section& section : sheet.sections) {
                    for (const sheets::Row& row : section.rows) {
                        SCOPED_TRACE(std::string(sheets::TestName(section.test)) + " " + row.point +
                                     ", unit " + std::string(sheets::RowOf(unit).option) +
                                     ", head " + sheets::FigureText(headFeet));
                        const std::optional<sheets::SetPoints> points =
                            sheets::PressuresToSetOf(sheet, {section.test, row.point});
                        ASSERT_EQ(points.has_value(), row.pressure.has_value());
                        if (!points) {
                            continue;
                        }
                        if (section.test != T::Airspeed) {
                            check(points->staticPressure, row.pressure->set);
                            EXPECT_FALSE(points->totalPressure);
                            continue;
                        }
                        check(points->staticPressure, sheet.staticPressure->set);
                        ASSERT_TRUE(points->totalPressure);
                        check(*points->totalPressure, row.totalPressure->set);
                    }
                }
            }
        }
    }
}

TEST(PressuresToSetOf, IsUnroundedWhereTheHeadIsCorrectedFor)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 1000;
    document.setup.pressureUnit = sheets::PressureUnitNamed("hPa").value();
    document.setup.headHeightFeet = 100;
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    // By hand: 1013.25 / (1 - 9.80665 * 30.48 / (287.05287 * 288.15)) = 1016.924887 hPa.
    const std::optional<sheets::SetPoints> points =
        sheets::PressuresToSetOf(sheet, {sheets::Test::Scale, "0"});
    ASSERT_TRUE(points);
    EXPECT_NEAR(points->staticPressure.value, 1016.924887, 1e-6);
    EXPECT_EQ(points->staticPressure.text, "1016.92");
    EXPECT_EQ(points->staticPressure.decimals, 2);
    // Rows that set no pressure, a point that is none of the sheet's, a test it has not.
    for (const sheets::ReadingKey& key :
         std::vector<sheets::ReadingKey>{{sheets::Test::Baro, "29.92"},
                                         {sheets::Test::AfterEffect, ""},
                                         {sheets::Test::Encoder, "0"},
                                         {sheets::Test::Scale, "7"},
                                         {sheets::Test::Leak, "1000"}}) {
        SCOPED_TRACE(std::string(sheets::TestName(key.test)) + " " + key.point);
        EXPECT_FALSE(sheets::PressuresToSetOf(sheet, key));
    }
}

} // namespace
