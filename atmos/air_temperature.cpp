/*
 * Derives the air data figures from pressures and one measured temperature. AirDataFromPressures
 * first finds Mach from the pressures alone, then reduces the measurement to a static temperature.
 * Speed of sound, airspeeds and density follow from that, so the order of its steps matters.
 */
#include "atmos/air_temperature.h"

#include "atmos/reference.h"

#include <cmath>

namespace AtmosReference {

namespace {

constexpr double MetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double PascalsPerHpa = 100.0;

// The factor 0.2 is (gamma - 1) / 2 for air's gamma of 1.4. At Mach 0.8 with full recovery the
// result is 1 + 0.2 * 0.64 = 1.128.
double TemperatureRise(double mach, double recovery)
{
    return 1.0 + 0.2 * recovery * std::pow(mach, 2.0);
}

} // namespace

double SpeedOfSoundKnots(double temperatureK)
{
    return std::sqrt(Gamma * GasConstant * temperatureK) / MetresPerSecondPerKnot;
}

double TotalFromStaticTemperature(double staticK, double mach, double recovery)
{
    return staticK * TemperatureRise(mach, recovery);
}

double StaticFromTotalTemperature(double totalK, double mach, double recovery)
{
    return totalK / TemperatureRise(mach, recovery);
}

double DensityFromPressure(double pressureHpa, double temperatureK)
{
    return pressureHpa * PascalsPerHpa / (GasConstant * temperatureK);
}

// An impact pressure of 0 or less, over a positive static pressure, gives Mach 0.
double MachFromPressures(double staticHpa, double impactHpa)
{
    return MachFromRatio(impactHpa / staticHpa);
}

AirDataFigures AirDataFromPressures(double staticHpa, double impactHpa, double altitudeFeet,
                                    const MeasuredTemperature& temperature)
{
    AirDataFigures figures;
    figures.mach = MachFromPressures(staticHpa, impactHpa);
    const double recovery = temperature.recovery;
    switch (temperature.kind) {
    case TemperatureKind::Static:
        figures.staticK = temperature.kelvin;
        break;
    case TemperatureKind::Total:
        figures.staticK = StaticFromTotalTemperature(temperature.kelvin, figures.mach, recovery);
        break;
    case TemperatureKind::IsaDeviation:
        // The only case that uses the altitude.
        figures.staticK = TemperatureFromAltitude(altitudeFeet) + temperature.kelvin;
        break;
    }
    // A measured total is passed through unchanged, sparing it the rounding of a trip through the
    // static temperature.
    figures.totalK = temperature.kind == TemperatureKind::Total
                         ? temperature.kelvin
                         : TotalFromStaticTemperature(figures.staticK, figures.mach, recovery);
    figures.speedOfSoundKnots = SpeedOfSoundKnots(figures.staticK);
    figures.trueAirspeedKnots = figures.mach * figures.speedOfSoundKnots;
    figures.densityKgM3 = DensityFromPressure(staticHpa, figures.staticK);
    figures.densityRatio = figures.densityKgM3 / SeaLevelDensity;
    figures.equivalentAirspeedKnots = figures.trueAirspeedKnots * std::sqrt(figures.densityRatio);
    figures.densityAltitudeFeet = AltitudeFromDensity(figures.densityKgM3);
    return figures;
}

} // namespace AtmosReference
