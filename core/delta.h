// The delta calculator without its window: the pressure change for an altitude or airspeed step
// around the main window's values, and the recomputes its boxes run. Being built.
#pragma once

#include "core/calc_state.h"

#include <string>

namespace core {

// Texts of the delta window's boxes, as the window is designed.
struct DeltaTexts
{
    std::string feet0 = "100.0";
    std::string feet1;
    std::string feet2;
    std::string knots0 = "100.0";
    std::string knots1;
    std::string knots2;
    bool knots1Enabled = true;
};

std::string AltitudeDeltaPressure(const CalcState& state, double ref, double delta);
std::string AirspeedDeltaPressure(const CalcState& state, double ref, double delta);

} // namespace core
