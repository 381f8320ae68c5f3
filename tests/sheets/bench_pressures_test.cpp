// What a sheet asks of a pressure controller: the highest altitude and airspeed it takes the
// lines to, and a leak test's pressures read back as the altimeter's readings.
#include "sheets/bench_pressures.h"
#include "sheets/document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The standard atmosphere: 10000 ft stands at 20.577 inHg and 18000 ft at 14.942 inHg
// (14 CFR 43 App. E, Table I).
TEST(BenchPressures, LeakPressuresReadAsAltitudesToTheFoot)
{
    const sheets::Sheet sheet = sheets::BuildSheet(sheets::SheetDocument{});
    sheets::EnteredReading kept;
    kept.code = core::AltitudeCode{};
    const sheets::EnteredReading read = sheets::LeakReadingsOf(sheet, 20.577, 14.942, kept);
    ASSERT_TRUE(read.first && read.second);
    EXPECT_NEAR(*read.first, 10000.0, 2.0);
    EXPECT_NEAR(*read.second, 18000.0, 2.0);
    EXPECT_EQ(*read.first, std::round(*read.first));
    EXPECT_TRUE(read.code.has_value()); // what else the row held stays
}

TEST(BenchPressures, HighestAltitudeAndAirspeedOfEachKind)
{
    sheets::SheetDocument altimeter;
    altimeter.altimeter.maxAltitudeFeet = 23000;
    // The maximum altitude, a foot or so either way for the shown digits of its pressure.
    EXPECT_NEAR(sheets::HighestAltitudeToSetFeet(sheets::BuildSheet(altimeter)), 23000.0, 5.0);
    EXPECT_EQ(sheets::HighestAirspeedToSetKnots(sheets::BuildSheet(altimeter)), 0.0);

    sheets::SheetDocument leak;
    leak.kind = sheets::SheetKind::Leak;
    leak.leak.elevationFeet = 500;
    leak.leak.testAltitudeFeet = 9000;
    EXPECT_NEAR(sheets::HighestAltitudeToSetFeet(sheets::BuildSheet(leak)), 9000.0, 5.0);

    sheets::SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed = {{100, 250, 150}, 0, {{0, 2}}};
    EXPECT_NEAR(sheets::HighestAirspeedToSetKnots(sheets::BuildSheet(airspeed)), 250.0, 0.5);
}

TEST(BenchPressures, OnlyRowsThatSetAPressureHaveOne)
{
    const sheets::Sheet sheet = sheets::BuildSheet(sheets::SheetDocument{});
    using T = sheets::Test;
    EXPECT_TRUE(sheets::ShownPressuresToSet(sheet, {T::Scale, "10000"}).has_value());
    EXPECT_FALSE(sheets::ShownPressuresToSet(sheet, {T::Scale, "10000"})->totalPressure);
    EXPECT_FALSE(sheets::ShownPressuresToSet(sheet, {T::Baro, "28.10"}).has_value());
    EXPECT_FALSE(sheets::ShownPressuresToSet(sheet, {T::Scale, "12345"}).has_value());
}

} // namespace
