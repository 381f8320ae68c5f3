#include "atmos/reference.h"

#include "atmos/power.h"

#include <array>
#include <cmath>
#include <limits>

namespace AtmosReference {

namespace {

constexpr double SeaLevelPressureHpa = 1013.25;
constexpr double MetresPerFoot = 0.3048;
constexpr double PascalsPerHpa = 100.0;
constexpr double MetresPerSecondPerKnot = 1852.0 / 3600.0;

using AtmosModel::Power;

struct Layer
{
    double baseMetres;
    double lapseKPerMetre;
};

constexpr std::array<Layer, 5> Layers = {{
    {0.0, -0.0065},
    {11000.0, 0.0},
    {20000.0, 0.001},
    {32000.0, 0.0028},
    {47000.0, 0.0},
}};

// Pressure ratio across dh metres of a layer whose base is at baseTemperature.
double LayerRatio(const Layer& layer, double baseTemperature, double dh)
{
    if (layer.lapseKPerMetre == 0.0) {
        return std::exp(-StandardGravity * dh / (GasConstant * baseTemperature));
    }
    const double temperature = baseTemperature + layer.lapseKPerMetre * dh;
    return Power(baseTemperature / temperature,
                 StandardGravity / (GasConstant * layer.lapseKPerMetre));
}

// Pressure and temperature at a geopotential height, walking up the layers from sea level.
struct LayerState
{
    double pressureHpa;
    double temperatureK;
};

LayerState StateAt(double metres)
{
    double pressure = SeaLevelPressureHpa;
    double temperature = SeaLevelTemperatureK;
    for (std::size_t i = 0; i < Layers.size(); ++i) {
        const Layer& layer = Layers[i];
        const bool last = i + 1 == Layers.size();
        const double top = last ? metres : Layers[i + 1].baseMetres;
        if (metres <= top || last) {
            const double dh = metres - layer.baseMetres;
            return {pressure * LayerRatio(layer, temperature, dh),
                    temperature + layer.lapseKPerMetre * dh};
        }
        const double thickness = top - layer.baseMetres;
        pressure *= LayerRatio(layer, temperature, thickness);
        temperature += layer.lapseKPerMetre * thickness;
    }
    return {pressure, temperature};
}

double DensityOf(const LayerState& state)
{
    return state.pressureHpa * PascalsPerHpa / (GasConstant * state.temperatureK);
}

double PressureOf(const LayerState& state)
{
    return state.pressureHpa;
}

// The height, in feet, where of(state) has value: pressure and density both fall steadily with
// height, so every positive value has one. The layer whose top has no more than value is found
// walking up; values above sea level's take the first layer on downwards, small ones the last
// layer on upwards. Within a layer the value follows in closed form from its base, as
// (T / Tb)^-(g / (R L) + extra): extra is 0 for the pressure and 1 for the density, which also
// falls with the temperature. 0 or less, or not a number, gives NaN.
double AltitudeWhere(double value, double (*of)(const LayerState&), double extra)
{
    if (!(value > 0.0)) {
        return std::nan("");
    }
    LayerState base = StateAt(0.0);
    for (std::size_t i = 0; i < Layers.size(); ++i) {
        const Layer& layer = Layers[i];
        const bool last = i + 1 == Layers.size();
        const LayerState top = last ? base : StateAt(Layers[i + 1].baseMetres);
        if (last || value >= of(top)) {
            const double ratio = value / of(base);
            double dh = 0.0;
            if (layer.lapseKPerMetre == 0.0) {
                dh = -GasConstant * base.temperatureK / StandardGravity * std::log(ratio);
            } else {
                const double exponent =
                    -(StandardGravity / (GasConstant * layer.lapseKPerMetre) + extra);
                const double temperature = base.temperatureK * Power(ratio, 1.0 / exponent);
                dh = (temperature - base.temperatureK) / layer.lapseKPerMetre;
            }
            return (layer.baseMetres + dh) / MetresPerFoot;
        }
        base = top;
    }
    return std::nan("");
}

// Pitot pressure over static pressure, less one; continuous at Mach 1, where both give
// 1.2^3.5 - 1.
double SubsonicRatio(double mach)
{
    return Power(1.0 + 0.2 * std::pow(mach, 2.0), Gamma / (Gamma - 1.0)) - 1.0;
}

// Rayleigh's constant, 1.2^3.5 * 6^2.5 (about 166.9216), formed from its parts rather than
// taken from a rounded table.
double RayleighConstant()
{
    return Power(1.2, 3.5) * Power(6.0, 2.5);
}

double SupersonicRatio(double mach)
{
    return RayleighConstant() * Power(mach, 7.0) / Power(7.0 * std::pow(mach, 2.0) - 1.0, 2.5) -
           1.0;
}

double SupersonicSlope(double mach)
{
    const double d = 7.0 * std::pow(mach, 2.0) - 1.0;
    return RayleighConstant() * Power(mach, 6.0) * (14.0 * std::pow(mach, 2.0) - 7.0) /
           Power(d, 3.5);
}

} // namespace

double SeaLevelSpeedOfSoundKnots()
{
    return std::sqrt(Gamma * GasConstant * SeaLevelTemperatureK) / MetresPerSecondPerKnot;
}

double PressureFromAltitude(double altitudeFeet)
{
    return StateAt(altitudeFeet * MetresPerFoot).pressureHpa;
}

double TemperatureFromAltitude(double altitudeFeet)
{
    return StateAt(altitudeFeet * MetresPerFoot).temperatureK;
}

double DensityFromAltitude(double altitudeFeet)
{
    return DensityOf(StateAt(altitudeFeet * MetresPerFoot));
}

double AltitudeFromPressure(double pressureHpa)
{
    return AltitudeWhere(pressureHpa, PressureOf, 0.0);
}

double AltitudeFromDensity(double densityKgM3)
{
    return AltitudeWhere(densityKgM3, DensityOf, 1.0);
}

double RatioFromMach(double mach)
{
    const double m = std::fabs(mach);
    return m <= 1.0 ? SubsonicRatio(m) : SupersonicRatio(m);
}

double MachFromRatio(double ratio)
{
    if (!(ratio > 0.0)) {
        return 0.0;
    }
    if (ratio == std::numeric_limits<double>::infinity()) {
        return ratio;
    }
    if (ratio <= SubsonicRatio(1.0)) {
        return std::sqrt(5.0 * (Power(1.0 + ratio, (Gamma - 1.0) / Gamma) - 1.0));
    }
    // The supersonic ratio rises steadily from Mach 1 (it grows about as 1.29 M^2), so a
    // bracket that doubles its top end always closes; Newton steps that leave it are replaced
    // by halving. The cap keeps every power finite; no air data value comes near it.
    constexpr double highestMach = 1e40;
    double low = 1.0;
    double high = 2.0;
    while (SupersonicRatio(high) < ratio && high < highestMach) {
        low = high;
        high *= 2.0;
    }
    double mach = 0.5 * (low + high);
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double excess = SupersonicRatio(mach) - ratio;
        if (excess == 0.0) {
            break;
        }
        if (excess > 0.0) {
            high = mach;
        } else {
            low = mach;
        }
        double next = mach - excess / SupersonicSlope(mach);
        if (!(next > low && next < high)) {
            next = 0.5 * (low + high);
        }
        if (std::fabs(next - mach) <= 4.0 * std::numeric_limits<double>::epsilon() * mach) {
            mach = next;
            break;
        }
        mach = next;
    }
    return mach;
}

double ImpactFromCas(double casKnots)
{
    return SeaLevelPressureHpa * RatioFromMach(casKnots / SeaLevelSpeedOfSoundKnots());
}

double CasFromImpact(double impactHpa)
{
    return SeaLevelSpeedOfSoundKnots() * MachFromRatio(impactHpa / SeaLevelPressureHpa);
}

} // namespace AtmosReference
