/*
 * Carries a figure through one chain: display unit to feet, knots or inHg, then hPa for the
 * atmosphere formulas, and back out in the selected unit. Small helpers each choose between model
 * and exact for one link, and the public functions pass the same choice to every link, so a result
 * never mixes the two. The functions without that choice always use the model. CalcState is only
 * read here, for the unit selection and factors.
 */
#include "core/display_physics.h"

#include "atmos/atmos_model.h"
#include "atmos/reference.h"
#include "core/units.h"

namespace core {

namespace {

double FromShown(const CalcState& state, double value, ParamIndex index, Relations relations)
{
    return relations == Relations::Exact ? FromDisplayExact(state, value, index)
                                         : FromDisplay(state, value, index);
}

// A pressure in hPa as the selected pressure unit shows it.
double PressureShown(const CalcState& state, double hpa, ParamIndex index, Relations relations)
{
    // The display conversions start from inHg while the formulas give hPa, so the division comes
    // first: 1013.25 hPa becomes about 29.92 inHg, then the selected unit.
    if (relations == Relations::Exact) {
        return ToDisplayExact(state, hpa / ExactHpaPerInHg, index);
    }
    return ToDisplay(state, hpa / HpaPerInHg(state), index);
}

double StaticHpa(double altitudeFeet, Relations relations)
{
    return relations == Relations::Exact ? AtmosReference::PressureFromAltitude(altitudeFeet)
                                         : AtmosModel::PressureFromAltitude(altitudeFeet);
}

double ImpactHpa(double casKnots, Relations relations)
{
    return relations == Relations::Exact ? AtmosReference::ImpactFromCas(casKnots)
                                         : AtmosModel::ImpactFromCas(casKnots);
}

} // namespace

double StaticPressureShown(const CalcState& state, double altitudeShown, Relations relations)
{
    const double feet = FromShown(state, altitudeShown, Altitude, relations);
    return PressureShown(state, StaticHpa(feet, relations), Pstat, relations);
}

double ImpactPressureShown(const CalcState& state, double airspeedShown, Relations relations)
{
    const double knots = FromShown(state, airspeedShown, Airspeed, relations);
    return PressureShown(state, ImpactHpa(knots, relations), Pdin, relations);
}

// Takes feet directly, so a solved altitude is not first rounded or converted through the display
// unit.
double StaticPressureShownAt(const CalcState& state, double altitudeFeet)
{
    return PressureShown(state, AtmosModel::PressureFromAltitude(altitudeFeet), Pstat,
                         Relations::Model);
}

double ImpactPressureShownAt(const CalcState& state, double casKnots)
{
    return PressureShown(state, AtmosModel::ImpactFromCas(casKnots), Pdin, Relations::Model);
}

double AltitudeFeetOf(const CalcState& state, double pstatShown)
{
    // Undoes PressureShown step by step; both must use the same hPa per inHg, or a pressure would
    // not lead back to its altitude.
    return AtmosModel::AltitudeFromPressure(FromDisplay(state, pstatShown, Pstat) *
                                            HpaPerInHg(state));
}

double CasKnotsOf(const CalcState& state, double pdinShown)
{
    return AtmosModel::CasFromImpact(FromDisplay(state, pdinShown, Pdin) * HpaPerInHg(state));
}

double MachShownFor(const CalcState& state, double altitudeShown, double airspeedShown,
                    Relations relations)
{
    const double feet = FromShown(state, altitudeShown, Altitude, relations);
    const double knots = FromShown(state, airspeedShown, Airspeed, relations);
    // The exact Mach comes from impact over static pressure, both in hPa, so the pressure unit
    // cancels out.
    if (relations == Relations::Exact) {
        return AtmosReference::MachFromRatio(ImpactHpa(knots, relations) /
                                             StaticHpa(feet, relations));
    }
    return AtmosModel::MachFromAltitudeCas(feet, knots);
}

double AltitudeStepChange(const CalcState& state, double ref, double delta, Relations relations)
{
    // Static pressure falls with altitude, so the lower altitude comes first: ref 1000 and delta
    // 100 give half of p(900) - p(1100).
    return 0.5 * (StaticPressureShown(state, ref - delta, relations) -
                  StaticPressureShown(state, ref + delta, relations));
}

double AirspeedStepChange(const CalcState& state, double ref, double delta, Relations relations)
{
    // Impact pressure rises with airspeed, hence the opposite order. A negative delta swaps the
    // two terms and so flips the sign.
    return 0.5 * (ImpactPressureShown(state, ref + delta, relations) -
                  ImpactPressureShown(state, ref - delta, relations));
}

} // namespace core
