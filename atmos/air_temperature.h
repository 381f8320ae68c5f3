// What an air data computer reports beside the pressures, from a measured temperature: static
// and total air temperature, speed of sound, true and equivalent airspeed, density and density
// altitude. Exact relations with the standard atmosphere's constants; kelvin, knots, hPa,
// kg/m3 and feet. Pure functions, no state.
#pragma once

namespace AtmosReference {

// sqrt(gamma R T).
double SpeedOfSoundKnots(double temperatureK);
// A probe with recovery factor K reads T (1 + 0.2 K M^2); K = 1 is the full total temperature.
double TotalFromStaticTemperature(double staticK, double mach, double recovery);
double StaticFromTotalTemperature(double totalK, double mach, double recovery);
// p / (R T).
double DensityFromPressure(double pressureHpa, double temperatureK);
// The exact Mach of an impact and a static pressure: not the calculator's fitted Mach, which is
// up to 5 % off below Mach 0.2 and about 5e-4 off elsewhere.
double MachFromPressures(double staticHpa, double impactHpa);

// The one temperature the tester gives.
enum class TemperatureKind
{
    Static,       // SAT
    Total,        // TAT, read by a probe with the recovery factor
    IsaDeviation, // SAT less the standard atmosphere's temperature at the pressure altitude
};
struct MeasuredTemperature
{
    TemperatureKind kind = TemperatureKind::Static;
    double kelvin = 0.0; // a temperature, or for a deviation a difference
    double recovery = 1.0;
};

struct AirDataFigures
{
    double mach = 0.0;
    double staticK = 0.0;
    double totalK = 0.0; // as the probe with the recovery factor reads it
    double speedOfSoundKnots = 0.0;
    double trueAirspeedKnots = 0.0;
    double equivalentAirspeedKnots = 0.0; // TAS sqrt(rho / rho0)
    double densityKgM3 = 0.0;
    double densityRatio = 0.0; // rho / rho0
    double densityAltitudeFeet = 0.0;
};

// The figures for a static and an impact pressure, the pressure altitude they stand for (for
// a deviation from the standard day) and the temperature. Callers refuse a temperature that
// puts the static temperature at or below absolute zero: the figures then mean nothing.
AirDataFigures AirDataFromPressures(double staticHpa, double impactHpa, double altitudeFeet,
                                    const MeasuredTemperature& temperature);

} // namespace AtmosReference
