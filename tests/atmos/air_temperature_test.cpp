#include "atmos/air_temperature.h"
#include "atmos/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace AtmosReference;

constexpr double FeetPerMetre = 1.0 / 0.3048;
constexpr double KnotsPerMetreSecond = 3600.0 / 1852.0;

// Temperature and density of the standard atmosphere, ICAO Doc 7488 / ISO 2533 tables; the
// densities are given to six digits.
TEST(StandardAtmosphere, TemperatureAndDensityMatchThePublishedTables)
{
    const struct
    {
        const char* name;
        double metres;
        double kelvin;
        double density;
    } rows[] = {
        {"below sea level: the first layer goes on", -1000.0, 294.65, 1.34700},
        {"sea level", 0.0, 288.15, 1.225},
        {"troposphere", 5000.0, 255.65, 0.736116},
        {"tropopause", 11000.0, 216.65, 0.363918},
        {"top of the isothermal layer", 20000.0, 216.65, 0.0880345},
        {"base of the fourth layer", 32000.0, 228.65, 0.0132250},
        {"base of the upper isothermal layer", 47000.0, 270.65, 0.00142753},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(TemperatureFromAltitude(row.metres * FeetPerMetre), row.kelvin, 1e-6);
        EXPECT_NEAR(DensityFromAltitude(row.metres * FeetPerMetre), row.density,
                    row.density * 5e-6);
        // Density altitude: the same table read backwards.
        EXPECT_NEAR(AltitudeFromDensity(row.density), row.metres * FeetPerMetre, 0.5);
    }
}

TEST(StandardAtmosphere, DensityAltitudeInvertsTheDensityInEveryLayer)
{
    const double feet[] = {-20000.0, 0.0,      20000.0,  36089.0,  36090.0, 50000.0,
                           80000.0,  104987.0, 120000.0, 154199.0, 200000.0};
    for (double h : feet) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(AltitudeFromDensity(DensityFromAltitude(h)), h, 1e-6);
    }
    for (double density : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(AltitudeFromDensity(density))) << density;
    }
}

TEST(AirTemperature, SpeedOfSoundTemperaturesAndDensity)
{
    // 340.294 m/s at 15 C and 295.070 m/s at -56.5 C, from the same tables.
    EXPECT_NEAR(SpeedOfSoundKnots(288.15), 340.294 * KnotsPerMetreSecond, 1e-3);
    EXPECT_NEAR(SpeedOfSoundKnots(216.65), 295.070 * KnotsPerMetreSecond, 1e-3);
    // Mach 0.8 at an SAT of -15 C: a TAS of 500.88 kt.
    EXPECT_NEAR(0.8 * SpeedOfSoundKnots(258.15), 500.88, 0.005);
    // Mach 0.6, TAT -20 C, recovery 0.8: an SAT of -33.79 C.
    EXPECT_NEAR(StaticFromTotalTemperature(253.15, 0.6, 0.8) - 273.15, -33.79, 0.005);
    // By hand: 216.65 (1 + 0.2 * 0.64) = 244.3812; a recovery of 0 reads the static temperature.
    EXPECT_NEAR(TotalFromStaticTemperature(216.65, 0.8, 1.0), 244.3812, 1e-9);
    EXPECT_EQ(StaticFromTotalTemperature(250.0, 0.8, 0.0), 250.0);
    EXPECT_NEAR(DensityFromPressure(1013.25, 288.15), 1.225, 1e-6);
    EXPECT_NEAR(DensityFromPressure(226.32, 216.65), 0.363918, 1e-6);
}

// Isentropic and normal-shock pitot tables for air (gamma 1.4), as impact over static pressure.
TEST(MachFromPressures, IsTheExactMachNotTheFit)
{
    const struct
    {
        const char* name;
        double ratio;
        double mach;
    } rows[] = {
        {"Mach 0.1, where the fitted Mach shows 0", 0.0070210, 0.1},
        {"Mach 0.5", 0.18621, 0.5},
        {"Mach 0.8, p/p0 0.65602", 1.0 / 0.65602 - 1.0, 0.8},
        {"Mach 2, p02/p1 5.6404", 4.6404, 2.0},
        {"Mach 3, p02/p1 12.061", 11.061, 3.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(MachFromPressures(500.0, 500.0 * row.ratio), row.mach, 1e-4);
    }
    EXPECT_EQ(MachFromPressures(500.0, 0.0), 0.0);
}

TEST(AirDataFromPressures, EachTemperatureGivesTheSameAirData)
{
    // The tropopause on a standard day (226.32 hPa, 216.65 K) at Mach 0.8 (p/p0 0.65602): by
    // hand, TAS 0.8 * 295.070 m/s = 458.86 kt, density ratio 0.363918 / 1.225 = 0.297076, EAS
    // 458.86 * sqrt(0.297076) = 250.10 kt, density altitude 11000 m.
    const double staticHpa = 226.32;
    const double impactHpa = staticHpa * (1.0 / 0.65602 - 1.0);
    const double tropopauseFeet = 11000.0 * FeetPerMetre;
    const struct
    {
        const char* name;
        MeasuredTemperature temperature;
    } rows[] = {
        {"SAT", {TemperatureKind::Static, 216.65, 1.0}},
        {"TAT of a full-recovery probe", {TemperatureKind::Total, 244.3812, 1.0}},
        {"TAT of a probe with recovery 0.5", {TemperatureKind::Total, 230.5156, 0.5}},
        {"standard day", {TemperatureKind::IsaDeviation, 0.0, 1.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const AirDataFigures figures =
            AirDataFromPressures(staticHpa, impactHpa, tropopauseFeet, row.temperature);
        EXPECT_NEAR(figures.mach, 0.8, 2e-5);
        EXPECT_NEAR(figures.staticK, 216.65, 1e-3);
        EXPECT_NEAR(figures.totalK, 216.65 * (1.0 + 0.2 * row.temperature.recovery * 0.64), 2e-3);
        EXPECT_NEAR(figures.speedOfSoundKnots, 573.57, 0.005);
        EXPECT_NEAR(figures.trueAirspeedKnots, 458.86, 0.01);
        EXPECT_NEAR(figures.densityKgM3, 0.363918, 1e-6);
        EXPECT_NEAR(figures.densityRatio, 0.297076, 1e-6);
        EXPECT_NEAR(figures.equivalentAirspeedKnots, 250.10, 0.01);
        EXPECT_NEAR(figures.densityAltitudeFeet, tropopauseFeet, 1.0);
    }
}

TEST(AirDataFromPressures, EasEqualsTasAtSeaLevelDensityAndDeviationsMoveDensityAltitude)
{
    const double impactHpa = 1013.25 * 0.0070210; // Mach 0.1
    const AirDataFigures standard =
        AirDataFromPressures(1013.25, impactHpa, 0.0, {TemperatureKind::IsaDeviation, 0.0, 1.0});
    EXPECT_NEAR(standard.equivalentAirspeedKnots, standard.trueAirspeedKnots, 1e-4);
    EXPECT_NEAR(standard.densityRatio, 1.0, 1e-6);
    EXPECT_NEAR(standard.densityAltitudeFeet, 0.0, 0.1);

    // ISA +15 C at sea level: density ratio 288.15 / 303.15, whose first-layer altitude is
    // (288.15 (1 - 0.950520^(1 / 4.25588)) / 0.0065) m = 1723.9 ft (by hand).
    const AirDataFigures hot =
        AirDataFromPressures(1013.25, impactHpa, 0.0, {TemperatureKind::IsaDeviation, 15.0, 1.0});
    EXPECT_NEAR(hot.staticK, 303.15, 1e-9);
    EXPECT_NEAR(hot.densityRatio, 0.950520, 1e-6);
    EXPECT_NEAR(hot.densityAltitudeFeet, 1723.9, 0.1);
    EXPECT_GT(hot.trueAirspeedKnots, hot.equivalentAirspeedKnots);
}

} // namespace
