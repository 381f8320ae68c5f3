#include "core/solvers.h"

#include "atmos/atmos_model.h"

#include <cmath>

namespace core {

namespace {

constexpr double MachTolerance = 5e-05;
constexpr int MostIterations = 20;

// One secant refinement of x on f(x) = Mach. The guard is the smallest Mach change over the
// probe that is trusted as a slope; a failed guard repeats the same iteration unchanged, so the
// loop then runs out its count and returns what it holds.
template <typename MachOf>
double Refine(double target, double x, double probeStep, double guard, MachOf machOf)
{
    double m = machOf(x);
    for (int n = 0; n < MostIterations && std::fabs(m - target) > MachTolerance; ++n) {
        const double probe = m > target ? x - probeStep : x + probeStep;
        const double mp = machOf(probe);
        if (std::fabs(mp - m) > guard) {
            const double slope = (probe - x) / (mp - m);
            x = x + (target - m) * slope;
            m = machOf(x);
        }
    }
    return x;
}

} // namespace

double SolveCasForMach(const CalcState& state, double targetMach, double altitudeFeet)
{
    const double cas = AtmosModel::CasFromMachAltitude(targetMach, altitudeFeet);
    if (NearestSingle(cas) > state.HighLimit[Airspeed]) {
        return static_cast<double>(state.HighLimit[Airspeed]);
    }
    return Refine(targetMach, cas, 0.1, 0.0001, [altitudeFeet](double v) {
        return AtmosModel::MachFromAltitudeCas(altitudeFeet, v);
    });
}

double SolveAltitudeForMach(const CalcState& state, double targetMach, double casKnots)
{
    const double alt = AtmosModel::AltitudeFromMachCas(targetMach, casKnots);
    if (NearestSingle(alt) > state.HighLimit[Altitude]) {
        return static_cast<double>(state.HighLimit[Altitude]);
    }
    return Refine(targetMach, alt, 10.0, 0.0,
                  [casKnots](double h) { return AtmosModel::MachFromAltitudeCas(h, casKnots); });
}

} // namespace core
