/*
 * Divides the airspeed's impact pressure by the Mach number's pressure ratio, then converts that
 * static pressure to altitude.
 */
#include "atmos/crossover.h"

#include "atmos/reference.h"

namespace AtmosReference {

Crossover CrossoverOf(double casKnots, double mach)
{
    Crossover crossover;
    crossover.pressureHpa = ImpactFromCas(casKnots) / RatioFromMach(mach);
    crossover.altitudeFeet = AltitudeFromPressure(crossover.pressureHpa);
    return crossover;
}

} // namespace AtmosReference
