// The air data a measured temperature adds to the calculator's boxes, as an air data computer
// reports it beside the pressures. The front ends reach the atmosphere's temperature relations
// only through here, as they reach the rest of the physics only through the engine.
#pragma once

#include "atmos/air_temperature.h"
#include "core/calc_state.h"
#include "core/engine.h"

namespace core {

using AtmosReference::AirDataFigures;
using AtmosReference::MeasuredTemperature;
using AtmosReference::TemperatureKind;

// The figures for the altitude and airspeed boxes of parm and the temperature. They start from
// each box's value read back as the engine reads it, and its static and impact pressure at full
// precision rather than from the rounded pressure texts. The caller refuses a temperature that
// puts the static temperature at or below absolute zero: the figures then mean nothing.
AirDataFigures AirDataOfBoxes(const CalcState& state, const ParamTexts& parm,
                              const MeasuredTemperature& temperature);

} // namespace core
