/*
 * Keeps the parameter boxes consistent while the user types, steps, changes units or works in the
 * delta panel. The boxes are texts in a ParamTexts array: an action changes one of them, and
 * Recompute derives the result from it and returns the text that is stored back. Session owns the
 * state, the texts and the panel, and passes them to the free functions here. StartUp loads the
 * unit, range and limit tables, so it has to come before stepping, unit changes and increments.
 */
#include "core/session.h"

#include "core/number_text.h"
#include "core/ranges.h"
#include "core/units.h"

#include <utility>

namespace core {

const std::string SeparatorMessage = "Changing Regional Setting in the Control Pannel\r"
                                     "decimal symbol  must be  DOT  \r"
                                     "and digital grouping symbol  must be  COMMA";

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
    // The callback may be empty, as it is in a copied Session. It runs after the unit names are
    // updated, so the labels can show the new ones.
    if (refreshUnitLabels) {
        refreshUnitLabels();
    }
}

void LoadTables(CalcState& state)
{
    // The order matters: the ranges need the pressure factor from the state, and the limits need
    // both the ranges and a selected unit for their conversions.
    LoadUnitTables(state);
    ResetUnitSelection(state);
    LoadRanges(state);
    LoadLimitsAndIncrements(state);
}

const CalcState& StartTables()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. C++ makes this initialization happen once even when several threads call at the
    // same time.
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
    // No delta link is passed during start-up, so a panel takes no part in these first two
    // calculations.
    parm[Altitude] = Recompute(Altitude, parm, state, nullptr);
    parm[Airspeed] = "0";
    parm[Airspeed] = Recompute(Airspeed, parm, state, nullptr);
}

void CycleUnit(CalcState& state, ParamTexts& parm, UnitCategory category, DeltaLink* delta,
               const LabelRefresh& refreshUnitLabels)
{
    // The numbers are brought to base units while the old unit is still selected; after the index
    // changes, the same texts would be read in the wrong unit.
    std::array<double, ParamCount> baseValues{};
    for (ParamIndex i : AllParams) {
        baseValues[i] = FromDisplay(state, ParseNumber(parm[i]), i);
    }
    state.UnitIndex[category] = static_cast<int16_t>(state.UnitIndex[category] + 1);
    // UnitMaxIndex is the last valid index, not a count: with a maximum of 2 the selection runs 0,
    // 1, 2 and back to 0.
    if (state.UnitIndex[category] > state.UnitMaxIndex[category]) {
        state.UnitIndex[category] = 0;
    }
    UpdateCurrentUnitNames(state);
    if (refreshUnitLabels) {
        refreshUnitLabels();
    }
    // All texts are rewritten in the new unit before the first Recompute, so none is calculated
    // from a mixture of old and new units.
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
    // Only the mode changes here; the box texts stay as they are until something calls Recompute.
    state.MachMode = !state.MachMode;
    return MachModeFace(state.MachMode);
}

namespace {

bool StepOnce(const CalcState& state, ParamTexts& parm, ParamIndex p, bool up, DeltaLink* delta)
{
    // The limits are stored in base units and need converting, but the increment is already in
    // display units, like the number read from the box.
    const float lo = ToDisplaySingle(state, state.LowLimit[p], p);
    const float hi = ToDisplaySingle(state, state.HighLimit[p], p);
    const auto inc = static_cast<double>(state.Increment[p]);
    const double x = ParseNumber(parm[p]);
    parm[p] = NumberText(up ? x + inc : x - inc);

    // Single precision, so stepping stops exactly at the limit the box shows.
    auto shown = [&] { return NearestSingle(ParseNumber(parm[p])); };
    const float y = shown();
    // Landing exactly on a limit does not count as passing it: that tick returns false, and the
    // next one in the same direction is held at the limit and returns true.
    const bool limitPassed = y < lo || y > hi;
    if (limitPassed) {
        if (shown() < lo) {
            parm[p] = NumberTextSingle(lo);
        }
        if (shown() > hi) {
            parm[p] = NumberTextSingle(hi);
        }
    }
    // Runs after the clamp, so the other parameters follow from the value that was kept and not
    // from the one beyond the limit.
    parm[p] = Recompute(p, parm, state, delta);
    return limitPassed;
}

} // namespace

// The panel is built on this session's own m_state; a copy likewise ties its panel to its own
// state, not to that of the original.
Session::Session() : m_parm(CreationTexts()), m_panel(m_state) {}

// The refresh belongs to the window of the original: a copy that called it would repaint that
// window's labels with the copy's units.
Session::Session(const Session& other)
    : m_state(other.m_state), m_parm(other.m_parm), m_panel(m_state, other.m_panel)
{}

void Session::SetLabelRefresh(LabelRefresh refreshUnitLabels)
{
    m_refreshUnitLabels = std::move(refreshUnitLabels);
}

bool Session::CheckSeparators(std::string_view decimalSymbol, std::string_view thousandsSymbol)
{
    m_state.ExpectedDecimal = ".";
    m_state.ExpectedThousands = ",";
    // Only the first character is compared, and an empty symbol gives an empty text, which fails
    // the check. The symbols are stored in the state whatever the outcome.
    m_state.SystemDecimal = std::string(decimalSymbol.substr(0, 1));
    m_state.SystemThousands = std::string(thousandsSymbol.substr(0, 1));
    return m_state.SystemDecimal == m_state.ExpectedDecimal &&
           m_state.SystemThousands == m_state.ExpectedThousands;
}

void Session::StartUp()
{
    core::StartUp(m_state, m_parm, m_refreshUnitLabels);
}

void Session::Edit(ParamIndex index, std::string_view text)
{
    // Keeps the raw text without calculating, so half-typed numbers do not disturb the other
    // boxes; Leave does the calculation.
    m_parm[index] = std::string(text);
}

const std::string& Session::Leave(ParamIndex index)
{
    m_parm[index] = Recompute(index, m_parm, m_state, &m_panel);
    // The reference points at the live text in m_parm, so later edits, steps or unit changes show
    // through it.
    return m_parm[index];
}

const std::string& Session::Type(ParamIndex index, std::string_view text)
{
    Edit(index, text);
    return Leave(index);
}

bool Session::StepTick(ParamIndex index, bool up)
{
    return StepOnce(m_state, m_parm, index, up, &m_panel);
}

void Session::StopStepping(ParamIndex index)
{
    // Recalculates once more from the text the last tick left in the box.
    Leave(index);
}

std::string Session::TypeIncrement(ParamIndex index, std::string_view text)
{
    return StoreIncrement(m_state, index, text);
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
