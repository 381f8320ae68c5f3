// What the user does to the calculator, without a window. The free functions are the main
// window's operations on a state and its six texts; Session holds one whole calculator (state,
// the six box texts, the delta panel) and offers one operation per user move. Every front end
// drives a Session: the main window, velmora-cli replay and its commands, and the tests.
#pragma once

#include "core/calc_state.h"
#include "core/delta.h"
#include "core/engine.h"

#include <functional>
#include <string>
#include <string_view>

namespace core {

// The refusal shown when the system's separators are not "." and ",": three lines joined by a
// lone carriage return.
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
// The tables as every start loads them, once, for what is stated or checked without a window
// (help texts, the sheets' limits).
const CalcState& StartTables();

// Mach mode, tables, ranges, limits and increments, unit names, then Altitude and Airspeed
// set to "0" and recomputed in that order. parm holds the boxes' creation texts.
void StartUp(CalcState& state, ParamTexts& parm, const LabelRefresh& refreshUnitLabels);

// A click on the unit label of category: every box goes to base units, the next unit of the
// category is selected, every box is rewritten in plain text and the category's parameters are
// recomputed.
void CycleUnit(CalcState& state, ParamTexts& parm, UnitCategory category, DeltaLink* delta,
               const LabelRefresh& refreshUnitLabels);

// Flips MachMode; nothing is recomputed until the next Mach edit.
MachFace SwitchMachMode(CalcState& state);

// The two bands of the delta window.
enum class DeltaBand
{
    Altitude,
    Airspeed,
};

class Session
{
public:
    // As the window is created: a zero-filled state and the boxes' creation texts.
    Session();
    // A copy calculates on its own, from the texts, units and delta panel of the original, with
    // no window's labels to refresh.
    Session(const Session& other);
    Session& operator=(const Session&) = delete;

    // Runs during start-up and every unit click, after the names change and before the boxes do.
    void SetLabelRefresh(LabelRefresh refreshUnitLabels);

    const CalcState& State() const { return m_state; }
    const ParamTexts& Texts() const { return m_parm; }
    const std::string& Text(ParamIndex index) const { return m_parm[index]; }
    const DeltaPanel& Delta() const { return m_panel; }

    // Records the system's decimal and digit-grouping symbols (first character of each; an
    // empty one stays empty) and tells whether they are "." and ",", the only ones the program
    // runs with. The window's start-up check, before StartUp.
    bool CheckSeparators(std::string_view decimalSymbol, std::string_view thousandsSymbol);

    // The window's start-up once its checks have passed.
    void StartUp();

    // text typed into a box that keeps the focus: nothing is recomputed yet.
    void Edit(ParamIndex index, std::string_view text);
    // The box left: its text recomputed, the result put back; returns the box's new text.
    const std::string& Leave(ParamIndex index);
    // text typed into a box and the box left.
    const std::string& Type(ParamIndex index, std::string_view text);

    // One tick of a held step button of index, up or down: the box moves by its increment, is
    // held at its limit when it passes one, and is recomputed. Returns true when a limit was
    // passed, which ends the stepping.
    bool StepTick(ParamIndex index, bool up);
    // Stepping has stopped: the last pressed parameter is recomputed once more.
    void StopStepping(ParamIndex index);

    // text typed into the increment box while it belongs to index, and the box left: the text is
    // held to the parameter's step range and stored (the three pressures share one increment).
    // Returns the box's new text.
    std::string TypeIncrement(ParamIndex index, std::string_view text);

    void ClickUnit(UnitCategory category);
    MachFace SwitchMachMode();

    // The delta window: opened by DeltaCal (again while open, to take the references anew),
    // closed, a step typed into a band's input without Enter, and Enter pressed on a typed step.
    // EnterDelta returns true when the step was refused and "Not Correct Value" is due.
    void OpenDelta();
    void CloseDelta();
    void EditDelta(DeltaBand band, std::string_view text);
    bool EnterDelta(DeltaBand band, std::string_view text);

private:
    CalcState m_state;
    ParamTexts m_parm;
    DeltaPanel m_panel;
    LabelRefresh m_refreshUnitLabels;
};

} // namespace core
