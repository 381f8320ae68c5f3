// The main window driven the way its user drives it, for the commands that print its figures:
// start-up, clicks on the unit labels until each shows the unit asked for, the Mach-mode
// button, then values typed into the boxes and left. What the commands print are the box
// texts this leaves, so they match the window's to the character.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A unit as the command line spells it ("hPa") and as the window names it ("h.Pa").
struct UnitSpelling
{
    std::string option;
    std::string window;
};

// The units of one category in the window's cycling order.
const std::vector<UnitSpelling>& UnitSpellings(int category);
// The option spellings of a category, for validating and for help texts.
std::vector<std::string> UnitOptions(int category);

// Option spellings; the defaults are the units every start of the window shows.
struct UnitChoice
{
    std::string pressure = "inHg";
    std::string altitude = "ft";
    std::string airspeed = "kt";
};

struct Calculator
{
    core::CalcState state;
    core::ParamTexts parm;
};

// A started calculator showing the chosen units, with the Mach-mode button clicked once when
// machModeKnots is false. Unknown spellings leave their category at its first unit.
Calculator StartCalculator(const UnitChoice& units, bool machModeKnots);

// text typed into box index and the box left: the engine's recompute, its text put in the box.
void Type(Calculator& calc, int index, const std::string& text, core::DeltaLink* delta = nullptr);

// The exact relations' figures, in the selected display units, for the altitude and airspeed
// the boxes show: static, impact and total pressure and Mach.
struct ReferenceFigures
{
    double pstat = 0.0;
    double pdin = 0.0;
    double ptot = 0.0;
    double mach = 0.0;
};
ReferenceFigures ReferenceForShown(const Calculator& calc);

// The delta window's central differences, from the exact relations: ref and delta in the
// selected altitude (airspeed) unit, the change in the selected pressure unit.
double ReferenceAltitudeChange(const core::CalcState& state, double ref, double delta);
double ReferenceAirspeedChange(const core::CalcState& state, double ref, double delta);

// A command-line number: an optional sign, digits with at most one decimal point, an optional
// exponent; nothing else, not even blanks. Each such text reads the same through the
// calculator's own lenient parse, so it can be handed to a box as typed.
std::optional<double> NumberArgument(std::string_view text);

} // namespace cli
