#include "atmos/atmos_model.h"

#include "atmos/power.h"

#include <cmath>

namespace AtmosModel {

namespace {

// The model's layer bounds: the tropopause and the top of the isothermal layer, in feet, with
// the pressures there in hPa.
constexpr double TropopauseFeet = 36089.24;
constexpr double TropopauseHpa = 226.32;
constexpr double IsothermalTopFeet = 65617.0;
constexpr double IsothermalTopHpa = 54.7487;

// Rayleigh supersonic pitot formula on the Mach-like ratio m, as a pressure ratio minus one.
double SupersonicRatio(double m)
{
    const double t = Power(m, 7.0);
    const double u = Power(7.0 * std::pow(m, 2.0) - 1.0, 2.5);
    return 166.92158 * t / u - 1.0;
}

double SubsonicRatio(double m)
{
    return Power(1.0 + 0.2 * std::pow(m, 2.0), 3.5) - 1.0;
}

struct MachSegment
{
    double bound; // ratios strictly below this belong to the segment
    double a, b, c, d;
};

constexpr MachSegment MachSegments[] = {
    {0.132, 53.7031, 20.6823, 4.2983, 0.0947},
    {0.492, 1.79033, 2.70282, 2.0873, 0.19297},
    {1.502, 0.117672, 0.50842, 1.0823, 0.35548},
    {4.466, 0.0037265, 0.053536, 0.45929, 0.65107},
    {10.06096, 0.0003137, 0.012259, 0.28701, 0.90093},
};
constexpr MachSegment LastMachSegment = {0.0, 5.403e-05, 0.00428, 0.203868, 1.195741};

// Where the last cubic crosses the exact relation (about Mach 4.0095; the two agree there to
// 1e-8). Above it the cubic rises far too fast, so the exact relation is inverted instead.
constexpr double LowestExactRatio = 20.1663;

// A fixed bisection rather than a converging iteration: the same steps on every build give
// the same bits. 60 halvings of [3.5, 64] leave a bracket far below the last bit of a Mach.
double SupersonicMachFromRatio(double r)
{
    double lo = 3.5;
    double hi = 64.0;
    for (int n = 0; n < 60; ++n) {
        const double mid = 0.5 * (lo + hi);
        if (RatioFromMach(mid) < r) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return hi;
}

} // namespace

double PressureFromAltitude(double altitudeFeet)
{
    const double h = altitudeFeet;
    if (h < TropopauseFeet) {
        return 1013.25 * Power(1.0 - h * 6.875586e-06, 5.255876);
    }
    if (h < IsothermalTopFeet) {
        return TropopauseHpa * std::exp((TropopauseFeet - h) / 20805.83);
    }
    return IsothermalTopHpa * Power(1.0 - (IsothermalTopFeet - h) * 1.4068774e-06, -34.1635);
}

double AltitudeFromPressure(double pressureHpa)
{
    const double p = pressureHpa;
    if (p < 0.01) {
        return 99999.0;
    }
    if (p > TropopauseHpa) {
        return (1.0 - Power(p / 1013.25, 0.19026324060917724)) / 6.875586e-06;
    }
    if (p > IsothermalTopHpa) {
        return TropopauseFeet - 20805.83 * std::log(p / TropopauseHpa);
    }
    return IsothermalTopFeet -
           (1.0 - Power(p / IsothermalTopHpa, -0.029271005605397575)) / 1.4068774e-06;
}

double ImpactFromCas(double casKnots)
{
    const double m = casKnots / 661.4748;
    if (casKnots < 661.4748) {
        return 1013.25 * SubsonicRatio(m);
    }
    return 1013.25 * SupersonicRatio(m);
}

double CasFromImpact(double impactHpa)
{
    const double q = impactHpa;
    if (q < 0.0) {
        return 0.0;
    }
    if (q < 904.76) {
        return 1479.1026 * std::sqrt(Power(q / 1013.25 + 1.0, 0.2857142) - 1.0);
    }
    if (q < 1687.86) {
        return (((-2.3776e-11 * q + 1.532179e-07) * q - 0.000405571) * q + 0.7223476) * q + 242.4;
    }
    return ((5.564e-09 * q - 5.62627e-05) * q + 0.3482067) * q + 395.8179;
}

double RatioFromMach(double mach)
{
    if (mach <= 1.0) {
        return SubsonicRatio(mach);
    }
    return SupersonicRatio(mach);
}

double MachFromRatio(double ratio)
{
    const double r = ratio;
    if (r < 0.014) {
        return 0.0;
    }
    if (r >= LowestExactRatio) {
        return SupersonicMachFromRatio(r);
    }
    const MachSegment* s = &LastMachSegment;
    for (const MachSegment& segment : MachSegments) {
        if (r < segment.bound) {
            s = &segment;
            break;
        }
    }
    return ((s->a * r - s->b) * r + s->c) * r + s->d;
}

double MachFromAltitudeCas(double altitudeFeet, double casKnots)
{
    return MachFromRatio(ImpactFromCas(casKnots) / PressureFromAltitude(altitudeFeet));
}

double CasFromMachAltitude(double mach, double altitudeFeet)
{
    return CasFromImpact(RatioFromMach(mach) * PressureFromAltitude(altitudeFeet));
}

double AltitudeFromMachCas(double mach, double casKnots)
{
    return AltitudeFromPressure(ImpactFromCas(casKnots) / RatioFromMach(mach));
}

} // namespace AtmosModel
