// The leak sheet: the allowed loss against the published rule and its worked example, the
// test altitude it picks, and the settings it refuses.
#include "core/number_text.h"
#include "sheets/leak_sheet.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AllowedLeakLoss, IsTheGreaterOf100FeetAnd2PercentOfTheDifferentialsAltitude)
{
    // 14 CFR 25.1325(c). Altitudes by hand from the standard atmosphere:
    // h = (1 - (p / 14.696)^0.190263) / 6.87559e-6 ft.
    const struct
    {
        const char* name;
        std::optional<double> differentialPsi;
        double altitudeFeet;
        double allowedFeet;
    } rows[] = {
        {"unpressurized", std::nullopt, 0, 100},
        {"the 8.6 psi example: about 22420 ft, so 448 ft", 8.6, 22421, 448.4},
        {"5 psi", 5.0, 11064, 221.3},
        {"1 psi: 2 % of 1937 ft is below the floor", 1.0, 1937, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<double> altitude;
        if (row.differentialPsi) {
            altitude = sheets::DifferentialAltitudeFeet(*row.differentialPsi);
            ASSERT_TRUE(altitude);
            EXPECT_NEAR(*altitude, row.altitudeFeet, 2.0);
        }
        EXPECT_NEAR(sheets::AllowedLeakLossFeet(altitude), row.allowedFeet, 0.1);
    }
}

TEST(LeakSheet, TheDaysFieldPressureGivesThePressurizedTestAltitude)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.leak.elevationFeet = 500; // not used once the day's pressure is given
    document.leak.cabinDifferentialPsi = 8.6;
    document.leak.fieldPressure = 29.0; // inHg, the sheet's unit
    const sheets::Sheet sheet = sheets::BuildSheet(document);
    // By hand: 29.0 inHg is 14.2435 psi; less 8.6 is 5.6435 psi, the standard atmosphere's
    // 24214 ft.
    EXPECT_NEAR(sheet.sections.front().rows.front().pointValue, 24214, 5);
    EXPECT_EQ(sheet.leak.fieldPressure, 29.0);
}

TEST(LeakSheet, TestAltitudeIsTheElevationPlus1000FeetOrTheDifferentialsPressure)
{
    const struct
    {
        const char* name;
        double elevationFeet;
        std::optional<double> differentialPsi;
        std::optional<double> testAltitudeFeet;
        const char* point;
        double allowedFeet;
    } rows[] = {
        {"unpressurized", 500, std::nullopt, std::nullopt, "1500", 100},
        {"given", 500, std::nullopt, 3000, "3000", 100},
        // 14.696 - 8.6 psi at sea level: the example's 22421 ft, to the foot.
        {"pressurized at sea level", 0, 8.6, std::nullopt, "22421", 448.4},
        // 12.228 psi at 5000 ft less 8.6: 3.628 psi, by hand 33988 ft; the allowance still
        // comes from sea-level pressure.
        {"pressurized at 5000 ft", 5000, 8.6, std::nullopt, "33988", 448.4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        document.leak.elevationFeet = row.elevationFeet;
        document.leak.cabinDifferentialPsi = row.differentialPsi;
        document.leak.testAltitudeFeet = row.testAltitudeFeet;
        const sheets::Sheet sheet = sheets::BuildSheet(document);
        const sheets::Row& leak = sheet.sections.front().rows.front();
        EXPECT_NEAR(leak.pointValue, core::ParseNumber(row.point), 2.0);
        EXPECT_NEAR(leak.tolerance, row.allowedFeet, 0.05); // 2 % of the altitude to 2.5 ft
        // The allowance as a pressure rate: the loss times the fall of pressure per foot.
        EXPECT_NEAR(sheet.leak.allowedRate, leak.tolerance * sheet.leak.pressurePerFoot, 1e-12);
    }
}

TEST(LeakSheet, RefusesSettingsOutOfBounds)
{
    const struct
    {
        const char* name;
        void (*change)(sheets::SheetDocument&);
    } rows[] = {
        {"differential of sea-level pressure", [](auto& s) { s.leak.cabinDifferentialPsi = 14.7; }},
        {"differential of 0", [](auto& s) { s.leak.cabinDifferentialPsi = 0; }},
        {"no minutes", [](auto& s) { s.leak.minutes = 0; }},
        {"more than an hour", [](auto& s) { s.leak.minutes = 61; }},
        {"elevation on a mountain top", [](auto& s) { s.leak.elevationFeet = 29000; }},
        {"test altitude beyond the calculator's",
         [](auto& s) { s.leak.testAltitudeFeet = 130000; }},
        {"hose temperature", [](auto& s) { s.setup.hoseTemperatureCelsius = 80; }},
        {"head height", [](auto& s) { s.setup.headHeightFeet = -1001; }},
        {"set uncertainty", [](auto& s) { s.setup.setUncertainty = 0; }},
        // The static system would stand above ambient pressure: nothing would leak out.
        {"test altitude below the elevation",
         [](auto& s) {
             s.leak.elevationFeet = 3000;
             s.leak.testAltitudeFeet = 2000;
         }},
        {"field pressure without a differential", [](auto& s) { s.leak.fieldPressure = 29.5; }},
        {"field pressure of nothing",
         [](auto& s) {
             s.leak.cabinDifferentialPsi = 8.6;
             s.leak.fieldPressure = 0;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        row.change(document);
        EXPECT_THROW(sheets::BuildSheet(document), sheets::SettingError);
    }
}

} // namespace
