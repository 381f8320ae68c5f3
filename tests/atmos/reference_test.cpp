#include "atmos/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace AtmosReference;

struct Row
{
    const char* name;
    double input;
    double expected;
};

// Published figures of the standard atmosphere at the layer bases, at pressure altitudes in
// feet (0.3048 m each); they are given to six digits, and the base heights in feet are rounded.
TEST(ReferencePressureFromAltitude, MatchesThePublishedLayerBases)
{
    constexpr double rel = 1e-5;
    const Row rows[] = {
        {"sea level", 0.0, 1013.25},
        {"11 km, the tropopause", 36089.24, 226.32},
        {"20 km, top of the isothermal layer", 65617.0, 54.7487},
        {"32 km, base of the fourth layer", 104987.0, 8.68014},
        {"47 km, base of the upper isothermal layer", 154199.48, 1.109063},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(PressureFromAltitude(row.input), row.expected, row.expected * rel);
    }
}

TEST(ReferencePressureFromAltitude, IsContinuousAcrossTheLayerBases)
{
    const double basesFeet[] = {36089.24, 65616.8, 104986.88, 154199.48};
    for (double base : basesFeet) {
        SCOPED_TRACE(base);
        const double below = PressureFromAltitude(base - 1e-6);
        const double above = PressureFromAltitude(base + 1e-6);
        EXPECT_NEAR(below, above, below * 1e-9);
        EXPECT_GT(below, above);
    }
}

// Isentropic (subsonic) and normal-shock (supersonic) pitot tables for air, gamma 1.4, with
// one subtracted: impact pressure over static pressure.
TEST(ReferenceRatioFromMach, MatchesThePitotTables)
{
    const Row rows[] = {
        {"still air", 0.0, 0.0},
        {"Mach 0.5, p/p0 0.84302", 0.5, 0.18621},
        {"Mach 1, where both relations meet", 1.0, 0.89293},
        {"Mach 2, p02/p1 5.6404", 2.0, 4.6404},
        {"Mach 3, p02/p1 12.061", 3.0, 11.061},
        {"a negative Mach counts as its size", -2.0, 4.6404},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(RatioFromMach(row.input), row.expected, 1e-4 * (1.0 + row.expected));
    }
    EXPECT_NEAR(RatioFromMach(1.0), 0.89293, 5e-6);
}

TEST(ReferenceMachFromRatio, InvertsBothRelations)
{
    const double machs[] = {0.05, 0.5, 0.999999, 1.0, 1.000001, 1.5, 3.0, 10.0, 50.0};
    for (double mach : machs) {
        SCOPED_TRACE(mach);
        EXPECT_NEAR(MachFromRatio(RatioFromMach(mach)), mach, mach * 1e-12);
    }
}

TEST(ReferenceMachFromRatio, OddRatiosGiveAnAnswerWithoutLooping)
{
    EXPECT_EQ(MachFromRatio(0.0), 0.0);
    EXPECT_EQ(MachFromRatio(-1.0), 0.0);
    EXPECT_EQ(MachFromRatio(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(MachFromRatio(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    // Far past any air data value the bracket stops at its cap instead of overflowing.
    const double huge = MachFromRatio(1e200);
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_GT(huge, 1e30);
}

TEST(ReferenceCas, SpeedOfSoundAndPitotAtSeaLevel)
{
    // 340.294 m/s, the standard sea-level speed of sound.
    const double a0 = SeaLevelSpeedOfSoundKnots();
    EXPECT_NEAR(a0, 340.294 * 3600.0 / 1852.0, 1e-3);
    EXPECT_NEAR(ImpactFromCas(a0), 1013.25 * 0.89293, 1013.25 * 5e-6);
    const double speeds[] = {0.0, 100.0, 250.0, a0, 800.0, 1000.0, 2000.0};
    for (double knots : speeds) {
        SCOPED_TRACE(knots);
        EXPECT_NEAR(CasFromImpact(ImpactFromCas(knots)), knots, 1e-9 * (1.0 + knots));
    }
    EXPECT_EQ(CasFromImpact(-5.0), 0.0);
}

} // namespace
