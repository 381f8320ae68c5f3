// The air data relations in the units the user has chosen: each takes and gives display units
// (or base units where named), so that no caller spells out display unit -> base unit ->
// formula -> hPa per inHg -> display unit by hand. Either the calculator's fitted model with its
// own single-precision unit factors, which is what the windows show, or the exact relations with
// the units' exact factors, which is the truth a shown figure is compared against.
#pragma once

#include "core/calc_state.h"

namespace core {

enum class Relations
{
    Model,
    Exact,
};

// Static pressure for a pressure altitude, impact pressure for a calibrated airspeed.
double StaticPressureShown(const CalcState& state, double altitudeShown,
                           Relations relations = Relations::Model);
double ImpactPressureShown(const CalcState& state, double airspeedShown,
                           Relations relations = Relations::Model);
// The same from base units, for values a solver found.
double StaticPressureShownAt(const CalcState& state, double altitudeFeet);
double ImpactPressureShownAt(const CalcState& state, double casKnots);

// The inverses, to base units: the pressure altitude of a shown static pressure and the
// calibrated airspeed of a shown impact pressure.
double AltitudeFeetOf(const CalcState& state, double pstatShown);
double CasKnotsOf(const CalcState& state, double pdinShown);

// Mach for a shown altitude and airspeed.
double MachShownFor(const CalcState& state, double altitudeShown, double airspeedShown,
                    Relations relations = Relations::Model);

// The delta window's central differences: ref and delta in the selected altitude (airspeed)
// unit, the change in the selected pressure unit, positive for a positive delta.
double AltitudeStepChange(const CalcState& state, double ref, double delta,
                          Relations relations = Relations::Model);
double AirspeedStepChange(const CalcState& state, double ref, double delta,
                          Relations relations = Relations::Model);

} // namespace core
