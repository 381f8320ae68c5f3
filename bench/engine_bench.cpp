// Recompute from each parameter, from a mid-range state at 10000 ft and 250 kt, and a Mach edit
// above Mach 4, from 80000 ft and 800 kt. The boxes are put back before every call so that each
// one does the same work.
#include "core/engine.h"
#include "core/session.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void RecomputeAt(benchmark::State& run, const std::string& altitude, const std::string& airspeed,
                 core::ParamIndex index, bool machMode, const std::string& typed)
{
    core::Session session;
    session.StartUp();
    session.Type(core::Altitude, altitude);
    session.Type(core::Airspeed, airspeed);
    if (!machMode) {
        session.SwitchMachMode();
    }
    session.Edit(index, typed);
    const core::CalcState& state = session.State();
    const core::ParamTexts before = session.Texts();
    core::ParamTexts parm = before;

    for (auto _ : run) {
        parm = before;
        benchmark::DoNotOptimize(core::Recompute(index, parm, state, nullptr));
        benchmark::DoNotOptimize(parm);
    }
}

void RecomputeFrom(benchmark::State& run, core::ParamIndex index, bool machMode,
                   const std::string& typed)
{
    RecomputeAt(run, "10000", "250", index, machMode, typed);
}

BENCHMARK_CAPTURE(RecomputeFrom, Pstat, core::Pstat, true, "20.0000");
BENCHMARK_CAPTURE(RecomputeFrom, Pdin, core::Pdin, true, " 5.6626");
BENCHMARK_CAPTURE(RecomputeFrom, Ptot, core::Ptot, true, "25.0000");
BENCHMARK_CAPTURE(RecomputeFrom, Altitude, core::Altitude, true, "24000");
BENCHMARK_CAPTURE(RecomputeFrom, Airspeed, core::Airspeed, true, "300");
// Each Mach edit runs a solver: the airspeed (altitude kept) or the altitude (airspeed kept).
BENCHMARK_CAPTURE(RecomputeFrom, MachNoAltitudeKept, core::MachNo, true, "0.6");
BENCHMARK_CAPTURE(RecomputeFrom, MachNoAirspeedKept, core::MachNo, false, "0.6");
// Supersonic: the airspeed fit above 904.76 hPa, the altitude in the isothermal layer.
BENCHMARK_CAPTURE(RecomputeFrom, MachNoSupersonicAltitudeKept, core::MachNo, true, "1.2");
BENCHMARK_CAPTURE(RecomputeFrom, MachNoSupersonicAirspeedKept, core::MachNo, false, "1.2");
// Above Mach 4 every Mach the solver computes inverts the exact relation by bisection.
BENCHMARK_CAPTURE(RecomputeAt, MachNoAbove4AltitudeKept, "80000", "800", core::MachNo, true, "6");
BENCHMARK_CAPTURE(RecomputeAt, MachNoAbove4AirspeedKept, "80000", "800", core::MachNo, false, "6");

} // namespace
