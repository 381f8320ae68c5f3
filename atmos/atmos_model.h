// The standard atmosphere and the pitot-static relations: pure functions of one or two doubles
// in base units (feet, hPa, knots). No state, no text, no units other than these.
#pragma once

namespace AtmosModel {

double PressureFromAltitude(double altitudeFeet);
double AltitudeFromPressure(double pressureHpa);
double ImpactFromCas(double casKnots);
double CasFromImpact(double impactHpa);
double RatioFromMach(double mach);
// A piecewise cubic fit up to about Mach 4, the exact supersonic relation inverted above.
double MachFromRatio(double ratio);

// Compositions of the above. Mach comes first everywhere except in MachFromAltitudeCas.
double MachFromAltitudeCas(double altitudeFeet, double casKnots);
double CasFromMachAltitude(double mach, double altitudeFeet);
double AltitudeFromMachCas(double mach, double casKnots);

} // namespace AtmosModel
