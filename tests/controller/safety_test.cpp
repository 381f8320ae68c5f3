// The checks made before anything moves a pressure, and the slew rates, against the standard
// atmosphere's published constants and hand-worked derivatives; the unit names against the
// controller's unit list and the units' definitions.
#include "controller/pressure_units.h"
#include "controller/safety.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using controller::PressureUnit;
using controller::Role;

TEST(PressureUnits, EachVelmoraUnitHasTheControllersNameAndItsDefinedSize)
{
    struct Row
    {
        const char* option;
        const char* controllerName;
        double hpa; // by the unit's definition (NIST SP 811, appendix B)
    };
    const Row rows[] = {
        {"inHg", "INHG", 33.8638866667}, {"psi", "PSI", 68.9475729318},   {"hPa", "HPA", 1.0},
        {"mbar", "MBAR", 1.0},           {"mmHg", "MMHG", 1.33322387415},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        const std::optional<PressureUnit> unit = controller::PressureUnitByOption(row.option);
        ASSERT_TRUE(unit);
        EXPECT_EQ(controller::RowOf(*unit).controllerName, row.controllerName);
        EXPECT_EQ(controller::PressureUnitByControllerName(row.controllerName), unit);
        EXPECT_NEAR(controller::HpaPer(*unit), row.hpa, row.hpa * 1e-12);
    }
    // any case both ways; the controller's other units are not Velmora's
    EXPECT_EQ(controller::PressureUnitByOption("INHG"), PressureUnit::InHg);
    EXPECT_EQ(controller::PressureUnitByControllerName("mmhg"), PressureUnit::MmHg);
    EXPECT_FALSE(controller::PressureUnitByControllerName("BAR"));
    EXPECT_FALSE(controller::PressureUnitByOption("kPa"));
}

// The standard atmosphere: sea-level density and standard gravity (ICAO Doc 7488), and the
// density at 10000 ft from its tables (T = 268.338 K, p = 69681.7 Pa).
constexpr double SeaLevelDensity = 1.225;
constexpr double Gravity = 9.80665;
constexpr double DensityAt10000Feet = 0.904637;
constexpr double MetresPerFoot = 0.3048;

// dP/dh = rho g: Pa per foot, then a rate of feet per minute as hPa per second.
double HpaPerSecond(double density, double feetPerMinute)
{
    return density * Gravity * MetresPerFoot * feetPerMinute / 60.0 / 100.0;
}

TEST(SlewRates, AClimbRateIsTheAtmospheresPressureGradientTimesTheRate)
{
    struct Row
    {
        const char* name;
        PressureUnit unit;
        double altitudeFeet;
        double feetPerMinute;
        double expected; // unit per second
    };
    const Row rows[] = {
        {"sea level, hPa", PressureUnit::Hpa, 0, 1000, HpaPerSecond(SeaLevelDensity, 1000)},
        {"sea level, inHg", PressureUnit::InHg, 0, 1000,
         HpaPerSecond(SeaLevelDensity, 1000) / 33.8638866667},
        {"10000 ft, psi", PressureUnit::Psi, 10000, 6000,
         HpaPerSecond(DensityAt10000Feet, 6000) / 68.9475729318},
        {"10000 ft, mmHg", PressureUnit::MmHg, 10000, 500,
         HpaPerSecond(DensityAt10000Feet, 500) / 1.33322387415},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(controller::StaticRateAt(row.unit, row.altitudeFeet, row.feetPerMinute),
                    row.expected, row.expected * 1e-5);
    }
}

// qc = p0 ((1 + 0.2 (V/a0)^2)^3.5 - 1), so dqc/dV = 1.4 p0 V / a0^2 (1 + 0.2 (V/a0)^2)^2.5,
// with p0 = 1013.25 hPa and a0 = 661.4788 kt, the sea-level speed of sound.
double ImpactHpaPerKnot(double knots)
{
    const double a0 = 661.4788;
    const double ratio = 1.0 + 0.2 * (knots / a0) * (knots / a0);
    return 1.4 * 1013.25 * knots / (a0 * a0) * std::pow(ratio, 2.5);
}

TEST(SlewRates, AnAirspeedRateIsTheImpactPressureSlopeTimesTheRate)
{
    struct Row
    {
        const char* name;
        PressureUnit unit;
        double knots;
        double knotsPerMinute;
        double expected;
    };
    const Row rows[] = {
        {"100 kt, hPa", PressureUnit::Hpa, 100, 60, ImpactHpaPerKnot(100)},
        {"250 kt, inHg", PressureUnit::InHg, 250, 30, ImpactHpaPerKnot(250) * 0.5 / 33.8638866667},
        {"400 kt, mbar", PressureUnit::Mbar, 400, 120, ImpactHpaPerKnot(400) * 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(controller::ImpactRateAt(row.unit, row.knots, row.knotsPerMinute), row.expected,
                    row.expected * 1e-4);
    }
}

TEST(SlewRates, AMoveTakesTheRateWhereItMeansTheMostFeetOrKnotsPerMinute)
{
    const PressureUnit hpa = PressureUnit::Hpa;
    const double at10000 = controller::StaticPressureAt(hpa, 10000);
    // a climb and a descent between the ground and 10000 ft both use the rate at 10000 ft
    for (const auto& [from, to] : {std::pair{1013.25, at10000}, std::pair{at10000, 1013.25}}) {
        EXPECT_NEAR(controller::StaticSlew(hpa, from, to, 1000),
                    HpaPerSecond(DensityAt10000Feet, 1000), 1e-4);
    }
    // from rest to 100 kt: no slower than the lowest airspeed the rate is taken at
    const double staticHpa = 1013.25;
    const double at100Knots =
        staticHpa + 1013.25 * (std::pow(1.0 + 0.2 * std::pow(100 / 661.4788, 2.0), 3.5) - 1.0);
    EXPECT_NEAR(controller::PitotSlew(hpa, staticHpa, staticHpa, at100Knots, 60),
                ImpactHpaPerKnot(controller::LowestRateAirspeedKnots), 1e-4);
    // from 100 kt up: taken at 100 kt, the lower end
    EXPECT_NEAR(controller::PitotSlew(hpa, staticHpa, at100Knots, at100Knots + 50, 60),
                ImpactHpaPerKnot(100), 1e-4);
}

TEST(PlanPairSlew, BothModulesArriveTogetherAtTheSlowerLimitsTime)
{
    const PressureUnit hpa = PressureUnit::Hpa;
    const controller::PitotStatic least{0.01, 0.01};
    // a climb at 0 kt: both ports move alike, so the impact pressure stays 0 all the way
    const controller::PitotStatic ground{1013.25, 1013.25};
    const double at10000 = controller::StaticPressureAt(hpa, 10000);
    const controller::PairSlew climb =
        controller::PlanPairSlew(hpa, ground, {at10000, at10000}, 1000, 60, least);
    EXPECT_NEAR(climb.seconds,
                (1013.25 - at10000) / controller::StaticSlew(hpa, 1013.25, at10000, 1000), 1e-6);
    EXPECT_DOUBLE_EQ(climb.staticPerSecond, climb.pitotPerSecond);

    // an airspeed change at one altitude: the static module barely moves
    const controller::PairSlew faster = controller::PlanPairSlew(
        hpa, {at10000, at10000 + 50}, {at10000, at10000 + 80}, 1000, 60, least);
    EXPECT_EQ(faster.staticPerSecond, least.staticPressure);
    EXPECT_NEAR(faster.pitotPerSecond * faster.seconds, 30, 1e-9);

    // a climb while the airspeed grows: the slower of the two limits sets the time, and each
    // module's rate covers its own change in it
    const controller::PitotStatic target{at10000, at10000 + 118};
    const controller::PairSlew both =
        controller::PlanPairSlew(hpa, ground, target, 6000, 300, least);
    const double climbSeconds =
        (1013.25 - at10000) / controller::StaticSlew(hpa, 1013.25, at10000, 6000);
    EXPECT_GE(both.seconds, climbSeconds);
    EXPECT_NEAR(both.staticPerSecond * both.seconds, 1013.25 - at10000, 1e-9);
    EXPECT_NEAR(both.pitotPerSecond * both.seconds, 1013.25 - target.pitotPressure, 1e-9);
}

TEST(PlanPair, OrdersTheSendsSoThatPitotStaysAtOrAboveStatic)
{
    struct Row
    {
        const char* name;
        controller::PitotStatic now;
        controller::PitotStatic target;
        Role first;
        const char* refusal; // empty when the pair goes
    };
    const Row rows[] = {
        {"climb: static first", {1013.25, 1013.25}, {696.82, 814.57}, Role::Static, ""},
        {"descent: pitot first", {696.82, 814.57}, {1013.25, 1013.25}, Role::Pitot, ""},
        {"airspeed only: pitot first", {696.82, 750}, {696.82, 814.57}, Role::Pitot, ""},
        // two sensors at one pressure read apart: a reversal of less than 1 hPa is no reversal
        {"reversed by noise", {1013.5, 1013.0}, {1013.2, 1013.2}, Role::Static, ""},
        {"target reversed",
         {1013.25, 1013.25},
         {700, 699.99},
         Role::Static,
         "pitot set-point 699.99 hPa is below the static set-point 700 hPa"},
        {"now reversed either way", {1013, 900}, {1000, 1001}, Role::Static, "vent both first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const controller::PairPlan plan =
            controller::PlanPair(row.now, row.target, PressureUnit::Hpa);
        if (std::string(row.refusal).empty()) {
            EXPECT_FALSE(plan.refusal) << *plan.refusal;
            EXPECT_EQ(plan.first, row.first);
        } else {
            ASSERT_TRUE(plan.refusal);
            EXPECT_NE(plan.refusal->find(row.refusal), std::string::npos) << *plan.refusal;
        }
    }
}

TEST(SafetyChecks, RefuseWhatWouldHarmTheInstrumentsOrIsNoPressureToSet)
{
    const controller::ModuleRange range{"1.10bara", 1100, 35};
    const std::string module = "module 1 (static)";
    const PressureUnit hpa = PressureUnit::Hpa;
    struct Row
    {
        const char* name;
        std::optional<std::string> refusal;
        const char* expected; // empty when allowed
    };
    const double highest = controller::StaticPressureAt(hpa, 51000);
    const Row rows[] = {
        {"lowest of the range", controller::CheckRange(35, range, hpa, module), ""},
        {"highest of the range", controller::CheckRange(1100, range, hpa, module), ""},
        {"below the range", controller::CheckRange(34.99, range, hpa, module),
         "set-point 34.99 hPa lies outside module 1 (static)'s range, 35 to 1100 hPa "
         "(\"1.10bara\")"},
        {"above the range", controller::CheckRange(1100.01, range, hpa, module), "lies outside"},
        {"not a number", controller::CheckRange(std::nan(""), range, hpa, module), "lies outside"},
        {"gauge range", controller::CheckRange(500, {"7.00barg", 7350, -1100}, hpa, module),
         "\"7.00barg\" is not absolute"},
        {"at the altitude limit", controller::CheckStaticAltitude(highest, hpa, 50000), ""},
        {"above the altitude limit", controller::CheckStaticAltitude(highest * 0.99, hpa, 50000),
         "above the highest altitude allowed: 50000 ft and a margin of 1000 ft"},
        {"a lower maximum altitude", controller::CheckStaticAltitude(600, hpa, 10000),
         "is the pressure at 13"},
        {"static at the pitot's", controller::CheckAgainstOther(Role::Static, 800.9, 800, hpa), ""},
        {"static above the pitot's", controller::CheckAgainstOther(Role::Static, 801.1, 800, hpa),
         "static set-point 801.1 hPa is above the pitot module's pressure, 800 hPa"},
        {"pitot below the static's",
         controller::CheckAgainstOther(Role::Pitot, 0.5, 0.6, PressureUnit::InHg),
         "pitot set-point 0.5 inHg is below the static module's pressure, 0.6 inHg"},
        {"pitot above the static's", controller::CheckAgainstOther(Role::Pitot, 900, 800, hpa), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.expected).empty()) {
            EXPECT_FALSE(row.refusal) << *row.refusal;
        } else {
            ASSERT_TRUE(row.refusal);
            EXPECT_NE(row.refusal->find(row.expected), std::string::npos) << *row.refusal;
        }
    }
}

} // namespace
