#include "atmos/atmos_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace AtmosModel;

// Reference figures are given to eight significant digits, so they hold to half a unit in the
// eighth digit; that is still far tighter than any wrong branch or constant would come out.
constexpr double ShownRel = 1e-7;

struct Row
{
    const char* name;
    double input;
    double expected;
    bool exact; // the value must hold bit for bit
};

template <typename Fn> void CheckRows(Fn fn, const Row* begin, const Row* end)
{
    for (const Row* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        const double actual = fn(row->input);
        if (row->exact) {
            EXPECT_EQ(actual, row->expected);
        } else {
            EXPECT_NEAR(actual, row->expected, std::fabs(row->expected) * ShownRel);
        }
    }
}

template <typename Fn, std::size_t N> void CheckRows(Fn fn, const Row (&rows)[N])
{
    CheckRows(fn, rows, rows + N);
}

TEST(PressureFromAltitude, ThreeLayersAndTheirBoundaries)
{
    const Row rows[] = {
        {"sea level", 0.0, 1013.25, true},
        {"layer 1", 10000.0, 696.81659, false},
        {"below sea level", -15000.0, 1697.3253, false},
        {"just below the tropopause stays in layer 1", 36089.23, 226.32072, false},
        {"the tropopause belongs to layer 2", 36089.24, 226.32, true},
        {"layer 2", 50000.0, 115.97223, false},
        {"the top of layer 2 belongs to layer 3", 65617.0, 54.7487, true},
        {"layer 3", 80000.0, 27.614819, false},
        {"highest altitude accepted", 120000.0, 4.4108429, false},
    };
    CheckRows(PressureFromAltitude, rows);
}

TEST(AltitudeFromPressure, ThreeLayersFloorAndBoundaries)
{
    const Row rows[] = {
        {"sea level", 1013.25, 0.0, true},
        {"just above the layer-1 floor", 226.3201, 36089.287, false},
        {"layer-1 floor goes to layer 2", 226.32, 36089.24, true},
        {"just above the layer-2 floor", 54.7488, 65616.759, false},
        {"layer-2 floor goes to layer 3", 54.7487, 65617.0, true},
        {"lowest pressure converted", 0.01, 269293.53, false},
        {"just below the lowest pressure", 0.0099, 99999.0, true},
        {"zero pressure", 0.0, 99999.0, true},
        {"negative pressure", -5.0, 99999.0, true},
    };
    CheckRows(AltitudeFromPressure, rows);
}

TEST(AltitudeFromPressure, ReturnsTheAltitudeOfPressureFromAltitude)
{
    for (double feet : {10000.0, 50000.0, 80000.0}) {
        SCOPED_TRACE(feet);
        EXPECT_NEAR(AltitudeFromPressure(PressureFromAltitude(feet)), feet, 1e-9);
    }
}

TEST(ImpactFromCas, SubsonicAndSupersonicBranches)
{
    const Row rows[] = {
        {"standstill", 0.0, 0.0, true},
        {"subsonic", 100.0, 16.303019, false},
        {"subsonic", 250.0, 104.98348, false},
        {"negative speed squares away its sign", -100.0, 16.303019, false},
        {"supersonic", 800.0, 1454.0415, false},
        {"highest airspeed", 1000.0, 2490.5337, false},
    };
    CheckRows(ImpactFromCas, rows);
    EXPECT_EQ(ImpactFromCas(-100.0), ImpactFromCas(100.0));
}

TEST(ImpactFromCas, SpeedOfSoundTakesTheSupersonicFormula)
{
    // The two formulas differ there by about 1e-6 hPa only.
    EXPECT_NEAR(ImpactFromCas(661.4748), 904.76046902, 1e-8);
}

TEST(CasFromImpact, ExactRelationAndTwoFits)
{
    const Row rows[] = {
        {"negative impact", -1.0, 0.0, true},
        {"no impact", 0.0, 0.0, true},
        {"exact relation", 100.0, 244.19288, false},
        {"end of the exact relation takes the quartic", 904.76, 661.49999, false},
        {"quartic/cubic break takes the cubic", 1687.86, 850.01134, false},
        {"cubic", 3000.0, 1084.3017, false},
    };
    CheckRows(CasFromImpact, rows);
}

TEST(CasFromImpact, RoundTripsThroughTheFitsAreCloseButNotExact)
{
    const Row rows[] = {
        {"exact relation", 250.0, 249.99996, false},
        {"quartic", 800.0, 799.99227, false},
        {"cubic", 1000.0, 1000.0082, false},
    };
    CheckRows([](double knots) { return CasFromImpact(ImpactFromCas(knots)); }, rows);
}

TEST(RatioFromMach, SubsonicAndSupersonicBranches)
{
    const Row rows[] = {
        {"no speed", 0.0, 0.0, true},
        {"subsonic", 0.5, 0.18621264, false},
        {"supersonic", 2.0, 4.6404408, false},
    };
    CheckRows(RatioFromMach, rows);
    // Mach 1 is subsonic here; the supersonic formula would give 0.8929291576813048.
    EXPECT_NEAR(RatioFromMach(1.0), 0.8929291587378538, 1e-14);
}

TEST(MachFromRatio, SegmentsTakeTheirLowerBound)
{
    // Rows on a bound come from the segment above it (hand-evaluated cubics); the segment
    // below would differ from the fourth digit on.
    const Row rows[] = {
        {"below the threshold", 0.0139, 0.0, true},
        {"threshold", 0.014, 0.15096983, false},
        {"bound 1 takes segment 2", 0.132, 0.42551737, false},
        {"segment 2", 0.3, 0.62424511, false},
        {"bound 2 takes segment 3", 0.492, 0.778915625383936, false},
        {"bound 3 takes segment 4", 1.502, 1.232773462212812, false},
        {"segment 4", 3.0, 1.6477315, false},
        {"bound 4 takes segment 5", 4.466, 1.966151841018535, false},
        {"bound 5 takes segment 6", 10.06096, 2.868638848620727, false},
    };
    CheckRows(MachFromRatio, rows);
}

TEST(MachFromRatio, FitIsSlightlyOffTheExactRelation)
{
    const Row rows[] = {
        {"subsonic", 0.5, 0.49949103, false},
        {"sonic", 1.0, 1.0002994, false},
        {"supersonic", 2.0, 2.0001481, false},
    };
    CheckRows([](double mach) { return MachFromRatio(RatioFromMach(mach)); }, rows);
}

TEST(MachFromRatio, InvertsTheExactRelationFromWhereTheLastCubicCrossesIt)
{
    // The last cubic would run away here: Mach 10's ratio gave about 70.86.
    for (double mach : {4.5, 6.0, 10.0, 20.0}) {
        SCOPED_TRACE(mach);
        EXPECT_NEAR(MachFromRatio(RatioFromMach(mach)), mach, mach * 1e-13);
    }
    constexpr double crossover = 20.1663;
    EXPECT_NEAR(RatioFromMach(MachFromRatio(crossover)), crossover, crossover * 1e-13);
    // The cubic and the exact relation agree there to about 1e-8, so nothing jumps; just below,
    // the cubic still gives its own value (hand-evaluated).
    EXPECT_NEAR(MachFromRatio(std::nextafter(crossover, 0.0)), MachFromRatio(crossover), 2e-8);
    EXPECT_NEAR(MachFromRatio(20.1662), 4.0095177352, 1e-10);
    // Far beyond any ratio the calculator reaches, the bracket's top comes back.
    EXPECT_EQ(MachFromRatio(1e6), 64.0);

    // The calculator's pressures at 80000 ft and 800 kt, and at 1000 kt.
    EXPECT_NEAR(MachFromAltitudeCas(80000.0, 800.0), 6.4274463, 1e-7);
    EXPECT_NEAR(MachFromAltitudeCas(80000.0, 1000.0), 8.3942939, 1e-7);
}

TEST(CombinedConversions, ComposeTheFormulas)
{
    struct
    {
        const char* name;
        double (*fn)(double, double);
        double first;
        double second;
        double expected;
    } const rows[] = {
        {"Mach at sea level", MachFromAltitudeCas, 0.0, 250.0, 0.37775445},
        {"Mach aloft", MachFromAltitudeCas, 30000.0, 250.0, 0.66825293},
        {"fitted Mach at the speed of sound", MachFromAltitudeCas, 0.0, 661.4748, 1.0002994},
        {"airspeed for Mach", CasFromMachAltitude, 0.8, 30000.0, 303.89504},
        {"altitude for Mach", AltitudeFromMachCas, 0.8, 250.0, 38638.620},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.fn(row.first, row.second), row.expected, row.expected * ShownRel);
    }
}

} // namespace
