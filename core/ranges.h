// Ranges, limits and step increments of the six parameters, and the increment box's text.
#pragma once

#include "core/calc_state.h"

#include <string>
#include <string_view>

namespace core {

void LoadRanges(CalcState& state);
void LoadLimitsAndIncrements(CalcState& state);

// value (display units) held to the parameter's range in the units selected now.
float ClampToRange(const CalcState& state, double value, ParamIndex index);

// value (display units) held to the parameter's step range, as the five-column text of the
// increment box.
std::string FormatIncrement(const CalcState& state, double value, ParamIndex index);

// What the increment box shows for a parameter's stored increment (" .01" as "  .01").
std::string IncrementText(const CalcState& state, ParamIndex index);

// The increment box being left: formats the typed text for currentParam, stores its value
// (all three pressures share one increment) and returns the text the box then shows.
std::string StoreIncrement(CalcState& state, ParamIndex currentParam, std::string_view typed);

} // namespace core
