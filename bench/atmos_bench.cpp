// Timing of the air data formulas and the two Mach solvers, one input per branch.
#include "atmos/atmos_model.h"
#include "core/ranges.h"
#include "core/solvers.h"
#include "core/units.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace AtmosModel;

// Registered through templates so that each loop calls its function directly, not through a
// pointer. Inputs are read from volatile copies on every pass: benchmark::DoNotOptimize on a
// local double lets GCC 12 drop the value, and the loop then times whatever was on the stack.
template <double (*Formula)(double)> void Formula1(const std::string& name, double input)
{
    benchmark::RegisterBenchmark(name.c_str(), [input](benchmark::State& state) {
        const volatile double source = input;
        for (auto _ : state) {
            benchmark::DoNotOptimize(Formula(source));
        }
    });
}

template <double (*Conversion)(double, double)>
void Formula2(const std::string& name, double first, double second)
{
    benchmark::RegisterBenchmark(name.c_str(), [first, second](benchmark::State& state) {
        const volatile double a = first;
        const volatile double b = second;
        for (auto _ : state) {
            benchmark::DoNotOptimize(Conversion(a, b));
        }
    });
}

core::CalcState StartedState()
{
    core::CalcState state;
    core::LoadUnitTables(state);
    core::ResetUnitSelection(state);
    core::LoadRanges(state);
    core::LoadLimitsAndIncrements(state);
    return state;
}

template <double (*Solver)(const core::CalcState&, double, double)>
void Solver2(const std::string& name, double target, double held)
{
    benchmark::RegisterBenchmark(name.c_str(), [target, held](benchmark::State& state) {
        const core::CalcState calc = StartedState();
        const volatile double t = target;
        const volatile double h = held;
        for (auto _ : state) {
            benchmark::DoNotOptimize(Solver(calc, t, h));
        }
    });
}

const bool registered = [] {
    Formula1<PressureFromAltitude>("PressureFromAltitude/layer1", 10000.0);
    Formula1<PressureFromAltitude>("PressureFromAltitude/layer2", 50000.0);
    Formula1<PressureFromAltitude>("PressureFromAltitude/layer3", 80000.0);
    Formula1<AltitudeFromPressure>("AltitudeFromPressure/layer1", 696.81659);
    Formula1<AltitudeFromPressure>("AltitudeFromPressure/layer2", 115.97223);
    Formula1<AltitudeFromPressure>("AltitudeFromPressure/layer3", 27.614819);
    Formula1<ImpactFromCas>("ImpactFromCas/subsonic", 250.0);
    Formula1<ImpactFromCas>("ImpactFromCas/supersonic", 800.0);
    Formula1<CasFromImpact>("CasFromImpact/exact", 100.0);
    Formula1<CasFromImpact>("CasFromImpact/quartic", 1454.0415);
    Formula1<CasFromImpact>("CasFromImpact/cubic", 2490.5337);
    Formula1<RatioFromMach>("RatioFromMach/subsonic", 0.5);
    Formula1<RatioFromMach>("RatioFromMach/supersonic", 2.0);
    Formula1<MachFromRatio>("MachFromRatio/segment1", 0.1);
    Formula1<MachFromRatio>("MachFromRatio/segment6", 15.0);
    // Mach 10: the exact relation inverted by bisection.
    Formula1<MachFromRatio>("MachFromRatio/exact", 128.21697);
    Formula2<MachFromAltitudeCas>("MachFromAltitudeCas/aloft", 30000.0, 250.0);
    Formula2<CasFromMachAltitude>("CasFromMachAltitude/aloft", 0.8, 30000.0);
    Formula2<AltitudeFromMachCas>("AltitudeFromMachCas/aloft", 0.8, 250.0);

    Solver2<core::SolveCasForMach>("SolveCasForMach/one_step", 0.5, 0.0);
    Solver2<core::SolveCasForMach>("SolveCasForMach/aloft", 0.8, 30000.0);
    // Mach 10 aloft: every Mach of the secant steps is a bisection.
    Solver2<core::SolveCasForMach>("SolveCasForMach/above_mach_4", 10.0, 100000.0);
    Solver2<core::SolveCasForMach>("SolveCasForMach/above_limit", 3.0, 0.0);
    Solver2<core::SolveAltitudeForMach>("SolveAltitudeForMach/aloft", 0.8, 250.0);
    Solver2<core::SolveAltitudeForMach>("SolveAltitudeForMach/low", 0.5, 300.0);
    // Twenty probes, none of which takes a step.
    Solver2<core::SolveAltitudeForMach>("SolveAltitudeForMach/no_airspeed", 0.5, 0.0);
    return true;
}();

} // namespace
