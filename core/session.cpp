#include "core/session.h"

#include "core/number_text.h"
#include "core/ranges.h"
#include "core/units.h"

#include <cassert>
#include <cstdlib>
#include <utility>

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

const CalcState& StartTables()
{
    static const CalcState tables = [] {
        CalcState loaded;
        LoadTables(loaded);
        return loaded;
    }();
    return tables;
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

void CycleUnit(CalcState& state, ParamTexts& parm, UnitCategory category, DeltaLink* delta,
               const LabelRefresh& refreshUnitLabels)
{
    std::array<double, ParamCount> baseValues{};
    for (ParamIndex i : AllParams) {
        baseValues[i] = FromDisplay(state, ParseNumber(parm[i]), i);
    }
    state.UnitIndex[category] = static_cast<int16_t>(state.UnitIndex[category] + 1);
    if (state.UnitIndex[category] > state.UnitMaxIndex[category]) {
        state.UnitIndex[category] = 0;
    }
    UpdateCurrentUnitNames(state);
    if (refreshUnitLabels) {
        refreshUnitLabels();
    }
    for (ParamIndex i : AllParams) {
        parm[i] = NumberText(ToDisplay(state, baseValues[i], i));
    }
    for (ParamIndex i : AllParams) {
        if (CategoryOf(i) == category) {
            parm[i] = Recompute(i, parm, state, delta);
        }
    }
}

MachFace SwitchMachMode(CalcState& state)
{
    state.MachMode = !state.MachMode;
    return MachModeFace(state.MachMode);
}

ParamIndex SpinParamOf(int spinCode)
{
    const int index = std::abs(spinCode) - 1;
    assert(index >= 0 && index < ParamCount);
    return AllParams[static_cast<std::size_t>(index)];
}

bool StepOnce(const CalcState& state, ParamTexts& parm, int spinCode, DeltaLink* delta)
{
    const ParamIndex p = SpinParamOf(spinCode);
    const float lo = ToDisplaySingle(state, state.LowLimit[p], p);
    const float hi = ToDisplaySingle(state, state.HighLimit[p], p);
    const auto inc = static_cast<double>(state.Increment[p]);
    const double x = ParseNumber(parm[p]);
    parm[p] = NumberText(spinCode > 0 ? x + inc : x - inc);

    // Single precision, so stepping stops exactly at the limit the box shows.
    auto shown = [&] { return NearestSingle(ParseNumber(parm[p])); };
    const float y = shown();
    const bool limitPassed = y < lo || y > hi;
    if (limitPassed) {
        if (shown() < lo) {
            parm[p] = NumberTextSingle(lo);
        }
        if (shown() > hi) {
            parm[p] = NumberTextSingle(hi);
        }
    }
    parm[p] = Recompute(p, parm, state, delta);
    return limitPassed;
}

Session::Session() : m_parm(CreationTexts()), m_panel(m_state) {}

Session::Session(const Session& other)
    : m_state(other.m_state), m_parm(other.m_parm), m_panel(m_state, other.m_panel),
      m_refreshUnitLabels(other.m_refreshUnitLabels)
{}

void Session::SetLabelRefresh(LabelRefresh refreshUnitLabels)
{
    m_refreshUnitLabels = std::move(refreshUnitLabels);
}

void Session::StartUp()
{
    core::StartUp(m_state, m_parm, m_refreshUnitLabels);
}

void Session::Edit(ParamIndex index, std::string_view text)
{
    m_parm[index] = std::string(text);
}

const std::string& Session::Leave(ParamIndex index)
{
    m_parm[index] = Recompute(index, m_parm, m_state, &m_panel);
    return m_parm[index];
}

const std::string& Session::Type(ParamIndex index, std::string_view text)
{
    Edit(index, text);
    return Leave(index);
}

bool Session::StepTick(ParamIndex index, bool up)
{
    const int code = static_cast<int>(index) + 1;
    return StepOnce(m_state, m_parm, up ? code : -code, &m_panel);
}

void Session::StopStepping(ParamIndex index)
{
    Leave(index);
}

void Session::ClickUnit(UnitCategory category)
{
    CycleUnit(m_state, m_parm, category, &m_panel, m_refreshUnitLabels);
}

MachFace Session::SwitchMachMode()
{
    return core::SwitchMachMode(m_state);
}

void Session::OpenDelta()
{
    m_panel.Open(m_parm);
}

void Session::CloseDelta()
{
    m_panel.Close();
}

void Session::EditDelta(DeltaBand band, std::string_view text)
{
    DeltaTexts& texts = m_panel.Texts();
    (band == DeltaBand::Altitude ? texts.feet1 : texts.knots1) = std::string(text);
}

bool Session::EnterDelta(DeltaBand band, std::string_view text)
{
    return band == DeltaBand::Altitude ? m_panel.AltitudeEnter(text) : m_panel.AirspeedEnter(text);
}

} // namespace core
