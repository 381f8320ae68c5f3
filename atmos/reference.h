// The exact relations the calculator's fitted model approximates, kept beside it so that its
// departures can be shown: the standard atmosphere in its layers, the subsonic and the Rayleigh
// supersonic pitot relations and their inverses. Same base units as AtmosModel (feet, hPa,
// knots); pure functions, no state.
#pragma once

namespace AtmosReference {

// Sea-level speed of sound of the standard atmosphere, sqrt(1.4 R T0), in knots.
double SeaLevelSpeedOfSoundKnots();

// Static pressure at a pressure altitude: layers with bases at 0, 11, 20, 32 and 47 km
// geopotential (lapse rates -6.5, 0, +1.0, +2.8 and 0 K/km). Below sea level the first layer
// goes on, above 47 km the last.
double PressureFromAltitude(double altitudeFeet);

// Impact pressure over static pressure for a Mach number: isentropic up to Mach 1, Rayleigh's
// pitot relation (the normal shock ahead of the probe) above. Negative Mach counts as its size.
double RatioFromMach(double mach);
// The inverse: closed form up to Mach 1, a bracketed Newton iteration above. A ratio of 0 or
// less, or one that is not a number, gives 0.
double MachFromRatio(double ratio);

// Calibrated airspeed and impact pressure: the relations above at sea-level standard conditions.
double ImpactFromCas(double casKnots);
double CasFromImpact(double impactHpa);

} // namespace AtmosReference
