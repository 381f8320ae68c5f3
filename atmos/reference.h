// The exact relations the calculator's fitted model approximates, kept beside it so that its
// departures can be shown: the standard atmosphere in its layers, the subsonic and the Rayleigh
// supersonic pitot relations and their inverses. Same base units as AtmosModel (feet, hPa,
// knots); pure functions, no state.
#pragma once

namespace AtmosReference {

// The standard atmosphere's constants, exactly as published (ICAO Doc 7488, ISO 2533).
inline constexpr double Gamma = 1.4;                   // ratio of specific heats of air
inline constexpr double GasConstant = 287.05287;       // J/(kg K), dry air
inline constexpr double StandardGravity = 9.80665;     // m/s2
inline constexpr double SeaLevelTemperatureK = 288.15; // K
inline constexpr double SeaLevelDensity = 1.225;       // kg/m3
inline constexpr double CelsiusZeroK = 273.15;

// Sea-level speed of sound of the standard atmosphere, sqrt(1.4 R T0), in knots.
double SeaLevelSpeedOfSoundKnots();

// Static pressure at a pressure altitude: layers with bases at 0, 11, 20, 32 and 47 km
// geopotential (lapse rates -6.5, 0, +1.0, +2.8 and 0 K/km). Below sea level the first layer
// goes on, above 47 km the last.
double PressureFromAltitude(double altitudeFeet);
// The same layers' temperature (K) and density (kg/m3) at a pressure altitude.
double TemperatureFromAltitude(double altitudeFeet);
double DensityFromAltitude(double altitudeFeet);
// The pressure altitude of a static pressure, in closed form within its layer: the inverse of
// PressureFromAltitude. Pressures above sea level's take the first layer on downwards, low ones
// the last layer on upwards; 0 or less, or not a number, gives NaN.
double AltitudeFromPressure(double pressureHpa);
// Density altitude: where the layers have this density, in feet. The density falls steadily
// with height, so every positive density has one; 0 or less, or not a number, gives NaN.
double AltitudeFromDensity(double densityKgM3);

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
