// Unit tables, the unit selection and the conversions between base units (inHg, feet, knots)
// and the display units the user has chosen.
#pragma once

#include "core/calc_state.h"

namespace core {

void LoadUnitTables(CalcState& state);
void ResetUnitSelection(CalcState& state);
void UpdateCurrentUnitNames(CalcState& state);

// The category of a parameter; -1 for MachNo and anything outside 0..4.
int CategoryOf(int index);

double ToDisplay(const CalcState& state, double value, int index);
double FromDisplay(const CalcState& state, double value, int index);
float ToDisplaySingle(const CalcState& state, float value, int index);

// inHg per hPa link of the formulas: the single hPa factor, widened.
double HpaPerInHg(const CalcState& state);

} // namespace core
