// The two Mach solvers: refine an airspeed (altitude held) or an altitude (airspeed held) until
// the fitted Mach computed back from it is within 5e-05 of the target. Only the start value is
// tested against the upper limit; the caller holds the result.
#pragma once

#include "core/calc_state.h"

namespace core {

double SolveCasForMach(const CalcState& state, double targetMach, double altitudeFeet);
// The target must be above 0: Mach 0 has no altitude at a positive airspeed.
double SolveAltitudeForMach(const CalcState& state, double targetMach, double casKnots);

} // namespace core
