// What the main window does to the calculator, without the window: start-up, a click on a unit
// label, the Mach-mode switch, one spin step and the increment box. The window (and the
// command-line replay) supplies the box texts and a label refresh; these hold all the logic.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <functional>
#include <string>
#include <string_view>

namespace core {

// Records the system's decimal and digit-grouping symbols (first character of each; an empty
// one stays empty) and tells whether they are "." and ",", the only ones the program runs with.
bool CheckSeparators(CalcState& state, std::string_view decimalSymbol,
                     std::string_view thousandsSymbol);
// The refusal shown when they are not: three lines joined by a lone carriage return.
extern const std::string SeparatorMessage;

// Texts the parameter boxes hold when the window is created, before start-up overwrites them.
ParamTexts CreationTexts();

struct MachFace
{
    std::string caption;
    std::string toolTip;
};
MachFace MachModeFace(bool machMode);

using LabelRefresh = std::function<void()>;

// UpdateCurrentUnitNames, then the caller's label refresh.
void ApplyUnitSelection(CalcState& state, const LabelRefresh& refreshUnitLabels);

// The unit tables with the first unit of each kind selected, then the ranges, limits and
// increments derived in those units. The order matters: the ranges divide by a unit factor.
void LoadTables(CalcState& state);

// Mach mode, tables, ranges, limits and increments, unit names, then Altitude and Airspeed
// set to "0" and recomputed in that order. parm holds the boxes' creation texts.
void StartUp(CalcState& state, ParamTexts& parm, const LabelRefresh& refreshUnitLabels);

// A click on the unit label of category: every box goes to base units, the next unit of the
// category is selected, every box is rewritten in plain text and the category's parameters are
// recomputed.
void CycleUnit(CalcState& state, ParamTexts& parm, int category, DeltaLink* delta,
               const LabelRefresh& refreshUnitLabels);

// Flips MachMode; nothing is recomputed until the next Mach edit.
MachFace SwitchMachMode(CalcState& state);

// One tick of a held step button: spinCode is i + 1 for up, -(i + 1) for down. The box moves by
// its increment, is held at its limit when it passes one, and is recomputed. Returns true when a
// limit was passed, which ends the stepping.
bool StepOnce(const CalcState& state, ParamTexts& parm, int spinCode, DeltaLink* delta);

// The parameter a step button's code names.
int SpinParamOf(int spinCode);

} // namespace core
