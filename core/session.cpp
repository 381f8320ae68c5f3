#include "core/session.h"

#include "core/number_text.h"
#include "core/ranges.h"
#include "core/units.h"

#include <cstdlib>

namespace core {

const std::string SeparatorMessage = "Changing Regional Setting in the Control Pannel\r"
                                     "decimal symbol  must be  DOT  \r"
                                     "and digital grouping symbol  must be  COMMA";

bool CheckSeparators(CalcState& state, std::string_view decimalSymbol,
                     std::string_view thousandsSymbol)
{
    state.ExpectedDecimal = ".";
    state.ExpectedThousands = ",";
    state.SystemDecimal = std::string(decimalSymbol.substr(0, 1));
    state.SystemThousands = std::string(thousandsSymbol.substr(0, 1));
    return state.SystemDecimal == state.ExpectedDecimal &&
           state.SystemThousands == state.ExpectedThousands;
}

ParamTexts CreationTexts()
{
    return {"00.0000", "00000", "00000", "00000", " 00000", "0.1234"};
}

MachFace MachModeFace(bool machMode)
{
    if (machMode) {
        return {"MA=>KN", "Changing Air Speed with Mach No"};
    }
    return {"MA=>FT", "Changing Altitude with Mach No"};
}

void ApplyUnitSelection(CalcState& state, const LabelRefresh& refreshUnitLabels)
{
    UpdateCurrentUnitNames(state);
    if (refreshUnitLabels) {
        refreshUnitLabels();
    }
}

void LoadTables(CalcState& state)
{
    LoadUnitTables(state);
    ResetUnitSelection(state);
    LoadRanges(state);
    LoadLimitsAndIncrements(state);
}

void StartUp(CalcState& state, ParamTexts& parm, const LabelRefresh& refreshUnitLabels)
{
    state.MachMode = true;
    LoadTables(state);
    ApplyUnitSelection(state, refreshUnitLabels);
    parm[Altitude] = NumberText(0.0);
    parm[Altitude] = Recompute(Altitude, parm, state, nullptr);
    parm[Airspeed] = "0";
    parm[Airspeed] = Recompute(Airspeed, parm, state, nullptr);
}

void CycleUnit(CalcState& state, ParamTexts& parm, int category, DeltaLink* delta,
               const LabelRefresh& refreshUnitLabels)
{
    if (category < 0 || category >= CategoryCount) {
        return;
    }
    std::array<double, ParamCount> baseValues{};
    for (int i = 0; i < ParamCount; ++i) {
        baseValues[static_cast<std::size_t>(i)] =
            FromDisplay(state, ParseNumber(parm[static_cast<std::size_t>(i)]), i);
    }
    const auto c = static_cast<std::size_t>(category);
    state.UnitIndex[c] = static_cast<int16_t>(state.UnitIndex[c] + 1);
    if (state.UnitIndex[c] > state.UnitMaxIndex[c]) {
        state.UnitIndex[c] = 0;
    }
    UpdateCurrentUnitNames(state);
    if (refreshUnitLabels) {
        refreshUnitLabels();
    }
    for (int i = 0; i < ParamCount; ++i) {
        parm[static_cast<std::size_t>(i)] =
            NumberText(ToDisplay(state, baseValues[static_cast<std::size_t>(i)], i));
    }
    for (int i = 0; i < ParamCount; ++i) {
        if (CategoryOf(i) == category) {
            parm[static_cast<std::size_t>(i)] = Recompute(i, parm, state, delta);
        }
    }
}

MachFace SwitchMachMode(CalcState& state)
{
    state.MachMode = !state.MachMode;
    return MachModeFace(state.MachMode);
}

int SpinParamOf(int spinCode)
{
    return std::abs(spinCode) - 1;
}

bool StepOnce(const CalcState& state, ParamTexts& parm, int spinCode, DeltaLink* delta)
{
    const int p = SpinParamOf(spinCode);
    if (p < 0 || p >= ParamCount) {
        return false;
    }
    const auto slot = static_cast<std::size_t>(p);
    const float lo = ToDisplaySingle(state, state.LowLimit[slot], p);
    const float hi = ToDisplaySingle(state, state.HighLimit[slot], p);
    const auto inc = static_cast<double>(state.Increment[slot]);
    const double x = ParseNumber(parm[slot]);
    parm[slot] = NumberText(spinCode > 0 ? x + inc : x - inc);

    // Single precision, so stepping stops exactly at the limit the box shows.
    auto shown = [&] { return NearestSingle(ParseNumber(parm[slot])); };
    const float y = shown();
    const bool limitPassed = y < lo || y > hi;
    if (limitPassed) {
        if (shown() < lo) {
            parm[slot] = NumberTextSingle(lo);
        }
        if (shown() > hi) {
            parm[slot] = NumberTextSingle(hi);
        }
    }
    parm[slot] = Recompute(p, parm, state, delta);
    return limitPassed;
}

} // namespace core
