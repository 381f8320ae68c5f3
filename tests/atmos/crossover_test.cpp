#include "atmos/crossover.h"
#include "atmos/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace AtmosReference;

constexpr double MetresPerFoot = 0.3048;
constexpr double KnotsPerMetreSecond = 3600.0 / 1852.0;

TEST(ReferenceAltitudeFromPressure, InvertsThePressureInEveryLayer)
{
    const double feet[] = {-20000.0, 0.0,      20000.0,  36089.0,  36090.0, 50000.0,
                           80000.0,  104987.0, 120000.0, 154199.0, 200000.0};
    for (double h : feet) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(AltitudeFromPressure(PressureFromAltitude(h)), h, 1e-6);
    }
    for (double pressure : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(AltitudeFromPressure(pressure))) << pressure;
    }
}

// The worked crossovers of an overspeed-warning reference: the pressure altitude where a CAS
// and a Mach number give the same true airspeed, computed with the standard atmosphere's steps.
TEST(Crossover, MatchesTheWorkedFigures)
{
    struct Row
    {
        const char* name;
        double casKnots;
        double mach;
        double pressureHpa;
        double metres;
        double metresTolerance;
    };
    const Row rows[] = {
        // computed there: 331.04 hPa, 8 499.1 m = 27 884 ft
        {"305 kt, 0.77", 305.0, 0.77, 331.04, 8499.1, 0.05},
        // a published test value of an open implementation of the same steps, 9 070.813 566 m
        {"155 m/s, 0.79", 155.0 * KnotsPerMetreSecond, 0.79, 304.20, 9070.813566, 0.001},
        // the trip points of the first row: 311 kt, 0.78 give 334.86 hPa, 8 420.6 m
        {"311 kt, 0.78", 311.0, 0.78, 334.86, 8420.6, 0.05},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Crossover crossover = CrossoverOf(row.casKnots, row.mach);
        EXPECT_NEAR(crossover.pressureHpa, row.pressureHpa, 0.005);
        EXPECT_NEAR(crossover.altitudeFeet * MetresPerFoot, row.metres, row.metresTolerance);
    }
    EXPECT_EQ(std::lround(CrossoverOf(305.0, 0.77).altitudeFeet), 27884);
}

// At the crossover the two limits are one speed: the Mach number's impact pressure at the
// crossover's static pressure is the airspeed's, in the tropopause and above it too.
TEST(Crossover, BothLimitsGiveOneImpactPressureThere)
{
    const double cases[][2] = {{250.0, 0.6}, {340.0, 0.82}, {200.0, 0.9}, {120.0, 0.95}};
    for (const auto& [cas, mach] : cases) {
        SCOPED_TRACE(cas);
        const Crossover crossover = CrossoverOf(cas, mach);
        const double pressure = PressureFromAltitude(crossover.altitudeFeet);
        EXPECT_NEAR(pressure, crossover.pressureHpa, crossover.pressureHpa * 1e-12);
        EXPECT_NEAR(RatioFromMach(mach) * pressure, ImpactFromCas(cas), 1e-9);
    }
}

} // namespace
