// The VMO/MMO crossover for the front ends: they reach the atmosphere's exact relations only
// through core, as they reach the rest of the physics through the engine.
#pragma once

#include "atmos/crossover.h"

namespace core {

using AtmosReference::Crossover;
using AtmosReference::CrossoverOf;

} // namespace core
