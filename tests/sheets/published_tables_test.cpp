// The sheets' test points and tolerances against the published tables, copied here as
// published, and the calculator's pressures to set against the published equivalents.
#include "core/number_text.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/grading.h"

#include <gtest/gtest.h>

namespace {

sheets::Sheet SheetTo50000()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 50000;
    return sheets::BuildSheet(document);
}

const sheets::Row* RowAt(const sheets::Sheet& sheet, sheets::Test test, const std::string& point)
{
    for (const sheets::Row& row : sheets::FindSection(sheet, test)->rows) {
        if (row.point == point) {
            return &row;
        }
    }
    return nullptr;
}

TEST(ScaleErrorTable, PressuresToSetAndTolerancesAreThePublishedOnes)
{
    // 14 CFR 43 App. E, Table I: altitude, equivalent pressure (inHg), tolerance.
    struct Published
    {
        const char* altitude;
        double inHg;
        double tolerance;
    };
    const Published table[] = {
        {"-1000", 31.018, 20},  {"0", 29.921, 20},      {"500", 29.385, 20},
        {"1000", 28.856, 20},   {"1500", 28.335, 25},   {"2000", 27.821, 30},
        {"3000", 26.817, 30},   {"4000", 25.842, 35},   {"6000", 23.978, 40},
        {"8000", 22.225, 60},   {"10000", 20.577, 80},  {"12000", 19.029, 90},
        {"14000", 17.577, 100}, {"16000", 16.216, 110}, {"18000", 14.942, 120},
        {"20000", 13.750, 130}, {"22000", 12.636, 140}, {"25000", 11.104, 155},
        {"30000", 8.885, 180},  {"35000", 7.041, 205},  {"40000", 5.538, 230},
        {"45000", 4.355, 255},  {"50000", 3.425, 280},
    };
    const sheets::Sheet sheet = SheetTo50000();
    // The three hysteresis and maximum altitudes of 50000 ft are all table points.
    ASSERT_EQ(sheets::FindSection(sheet, sheets::Test::Scale)->rows.size(), std::size(table));
    for (const Published& point : table) {
        SCOPED_TRACE(point.altitude);
        const sheets::Row* row = RowAt(sheet, sheets::Test::Scale, point.altitude);
        ASSERT_NE(row, nullptr);
        // Published to three decimals, ours to four: 0.0005 apart at most, plus float noise.
        EXPECT_NEAR(core::ParseNumber(row->pressure->set), point.inHg, 0.00051);
        EXPECT_EQ(row->tolerance, point.tolerance);
    }
}

TEST(FrictionTable, PointsAndTolerancesAreThePublishedOnes)
{
    // 14 CFR 43 App. E, Table III.
    const std::pair<const char*, double> table[] = {
        {"1000", 70},   {"2000", 70},   {"3000", 70},   {"5000", 70},
        {"10000", 80},  {"15000", 90},  {"20000", 100}, {"25000", 120},
        {"30000", 140}, {"35000", 160}, {"40000", 180}, {"50000", 250},
    };
    const sheets::Sheet sheet = SheetTo50000();
    ASSERT_EQ(sheets::FindSection(sheet, sheets::Test::Friction)->rows.size(), std::size(table));
    for (const auto& [altitude, tolerance] : table) {
        SCOPED_TRACE(altitude);
        const sheets::Row* row = RowAt(sheet, sheets::Test::Friction, altitude);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->tolerance, tolerance);
    }
}

TEST(BaroScaleTable, PublishedDifferencesAgreeWithTheModelWithinTwoFeet)
{
    // 14 CFR 43 App. E, Table IV: setting, altitude difference. The figures are rounded to the
    // foot and up to 1.6 ft from today's standard atmosphere.
    const std::pair<const char*, double> table[] = {
        {"28.10", -1727}, {"28.50", -1340}, {"29.00", -863}, {"29.50", -392},
        {"29.92", 0},     {"30.50", 531},   {"30.90", 893},  {"30.99", 974},
    };
    const sheets::Sheet sheet = SheetTo50000();
    ASSERT_EQ(sheets::FindSection(sheet, sheets::Test::Baro)->rows.size(), std::size(table));
    for (const auto& [setting, difference] : table) {
        SCOPED_TRACE(setting);
        const sheets::Row* row = RowAt(sheet, sheets::Test::Baro, setting);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->published, difference);
        EXPECT_EQ(row->tolerance, 25);
        EXPECT_NEAR(sheets::ModelBaroDifferenceFeet(row->pointValue), difference, 2.0);
    }
}

TEST(OtherTolerances, AreThePublishedOnes)
{
    sheets::Sheet sheet = SheetTo50000();
    // The encoder's row appears with its reading.
    sheets::Grade(sheet, {{{sheets::Test::Encoder, "10000"}, {10000, 10000}}});
    // 14 CFR 43 App. E, Table II, and the encoder's 125 ft of App. E (c).
    const struct
    {
        sheets::Test test;
        const char* point;
        double tolerance;
    } rows[] = {
        {sheets::Test::Hysteresis, "25000", 75}, {sheets::Test::Hysteresis, "20000", 75},
        {sheets::Test::AfterEffect, "", 30},     {sheets::Test::CaseLeak, "18000", 100},
        {sheets::Test::Encoder, "10000", 125},
    };
    for (const auto& expected : rows) {
        SCOPED_TRACE(std::string(sheets::TestName(expected.test)) + " " + expected.point);
        const sheets::Row* row = RowAt(sheet, expected.test, expected.point);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->tolerance, expected.tolerance);
    }
}

} // namespace
