// The VMO/MMO crossover for the front ends: they reach the atmosphere's exact relations only
// through core, as they reach the rest of the physics through the engine.
#pragma once

#include "atmos/crossover.h"
#include "atmos/reference.h"

namespace core {

using AtmosReference::Crossover;
using AtmosReference::CrossoverOf;
// The exact relations beside it, for the figures of a speed limit at an altitude.
using AtmosReference::CasFromImpact;
using AtmosReference::ImpactFromCas;
using AtmosReference::MachFromRatio;
using AtmosReference::PressureFromAltitude;
using AtmosReference::RatioFromMach;

} // namespace core
