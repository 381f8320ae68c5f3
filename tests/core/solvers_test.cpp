#include "atmos/atmos_model.h"
#include "core/ranges.h"
#include "core/session.h"
#include "core/solvers.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace core;
using AtmosModel::AltitudeFromMachCas;
using AtmosModel::CasFromMachAltitude;
using AtmosModel::MachFromAltitudeCas;

// Reference figures are shown to eight significant digits.
constexpr double ShownRel = 1e-7;

CalcState StartedState()
{
    CalcState state;
    LoadTables(state);
    return state;
}

void ExpectShown(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * ShownRel);
}

struct TraceRow
{
    const char* name;
    double target;
    double held;
    double start;
    double result;
};

TEST(SolveCasForMach, SecantStepsFromTheClosedFormStart)
{
    const TraceRow rows[] = {
        {"one step at sea level", 0.5, 0.0, 330.73735, 331.07342},
        {"aloft", 0.8, 30000.0, 303.89504, 303.82886},
        {"slow", 0.2, 0.0, 132.29494, 131.63127},
        // Above Mach 4 the Mach is the exact relation's, so the fitted start is one step off.
        {"Mach 10 aloft", 10.0, 100000.0, 787.35073, 787.36133},
    };
    const CalcState state = StartedState();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectShown(CasFromMachAltitude(row.target, row.held), row.start);
        ExpectShown(SolveCasForMach(state, row.target, row.held), row.result);
    }
    EXPECT_NEAR(MachFromAltitudeCas(0.0, SolveCasForMach(state, 0.5, 0.0)), 0.50000003, 5e-9);
    EXPECT_NEAR(MachFromAltitudeCas(100000.0, SolveCasForMach(state, 10.0, 100000.0)), 10.0, 1e-9);
}

TEST(SolveCasForMach, ProbeUnderTheGuardTakesNoStep)
{
    // Mach 0.16 at -15000 ft: the 0.1 kt probe moves the fitted Mach by about 9.6e-05, less than
    // the airspeed solver trusts, so the start comes back although it is 0.006 off the target.
    const double start = CasFromMachAltitude(0.16, -15000.0);
    ExpectShown(start, 136.68810);
    EXPECT_EQ(SolveCasForMach(StartedState(), 0.16, -15000.0), start);
}

TEST(SolveAltitudeForMach, SecantStepsWithoutALowerLimit)
{
    const TraceRow rows[] = {
        {"above the tropopause", 0.8, 250.0, 38638.620, 38629.076},
        {"low", 0.5, 300.0, 5591.0970, 5648.4940},
        {"far below the lowest altitude", 0.2, 300.0, -54727.664, -55113.578},
    };
    const CalcState state = StartedState();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectShown(AltitudeFromMachCas(row.target, row.held), row.start);
        ExpectShown(SolveAltitudeForMach(state, row.target, row.held), row.result);
    }
}

TEST(SolveAltitudeForMach, NoAirspeedKeepsTheStartValue)
{
    // Every probe sees Mach 0, so no step is ever taken and the count runs out.
    EXPECT_EQ(SolveAltitudeForMach(StartedState(), 0.5, 0.0), 99999.0);
}

TEST(SolveCasForMach, OnlyTheStartValueMeetsTheLimit)
{
    CalcState state = StartedState();
    // Start at 5064.0565 kt, far above 1000: the limit comes back at once.
    EXPECT_EQ(SolveCasForMach(state, 3.0, 0.0), 1000.0);

    // A start under the limit is refined even when the result passes the limit.
    state.HighLimit[Airspeed] = 331.0f;
    ExpectShown(SolveCasForMach(state, 0.5, 0.0), 331.07342);

    // The start is rounded to a single before the test, so a limit equal to that single lets
    // the solver run while a limit one single lower stops it.
    const float start = static_cast<float>(330.7373450989597);
    state.HighLimit[Airspeed] = start;
    ExpectShown(SolveCasForMach(state, 0.5, 0.0), 331.07342);
    state.HighLimit[Airspeed] = std::nextafter(start, 0.0f);
    EXPECT_EQ(SolveCasForMach(state, 0.5, 0.0), static_cast<double>(state.HighLimit[Airspeed]));
}

TEST(SolveAltitudeForMach, OnlyTheStartValueMeetsTheLimit)
{
    CalcState state = StartedState();
    // Mach 3 at 100 kt starts near 145000 ft, above the top: the limit comes back at once.
    EXPECT_EQ(SolveAltitudeForMach(state, 3.0, 100.0), 120000.0);

    // A start under the limit is refined even when the result passes it.
    state.HighLimit[Altitude] = 5600.0f;
    ExpectShown(SolveAltitudeForMach(state, 0.5, 300.0), 5648.4940);
}

} // namespace
