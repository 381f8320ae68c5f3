// Where a speed limit given as a calibrated airspeed hands over to one given as a Mach number:
// the pressure altitude at which both give the same true airspeed. Below it the airspeed is the
// tighter limit, above it the Mach number. Exact standard-atmosphere relations throughout, not
// the calculator's fitted ones: the figure is compared with flight manuals' own.
#pragma once

namespace AtmosReference {

struct Crossover
{
    double pressureHpa = 0.0;
    double altitudeFeet = 0.0;
};

// The impact pressure of the airspeed, referred to sea level, is the one the Mach number makes
// at the crossover's static pressure; the temperature drops out, so the crossover is a pressure
// altitude on any day. Both inputs must be positive.
Crossover CrossoverOf(double casKnots, double mach);

} // namespace AtmosReference
