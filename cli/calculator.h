// The main window driven the way its user drives it, for the commands that print its figures:
// start-up, clicks on the unit labels until each shows the unit asked for, the Mach-mode
// button, then values typed into the boxes and left. What the commands print are the box
// texts this leaves, so they match the window's to the character.
#pragma once

#include "core/session.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The command-line names of a category's units, in the window's cycling order, each unit's
// alias right after its name.
std::vector<std::string> UnitOptions(core::UnitCategory category);

// The command-line name of a category's first unit, the one every start of the window shows.
std::string BaseOption(core::UnitCategory category);

// Option spellings; the defaults are the units every start of the window shows.
struct UnitChoice
{
    std::string pressure = BaseOption(core::PressureUnits);
    std::string altitude = BaseOption(core::AltitudeUnits);
    std::string airspeed = BaseOption(core::AirspeedUnits);
};

// A started calculator showing the chosen units, with the Mach-mode button clicked once when
// machModeKnots is false. Unknown spellings leave their category at its first unit.
core::Session StartCalculator(const UnitChoice& units, bool machModeKnots);

// The exact relations' figures, in the selected display units, for the altitude and airspeed
// the boxes show: static, impact and total pressure and Mach.
struct ReferenceFigures
{
    double pstat = 0.0;
    double pdin = 0.0;
    double ptot = 0.0;
    double mach = 0.0;
};
ReferenceFigures ReferenceForShown(const core::Session& session);

// The window's limits as the help texts state them, from the loaded tables: "-15000 to 120000".
struct LimitTexts
{
    std::string altitudeFeet;
    std::string airspeedKnots;
    std::string mach;
    std::string altitudeDeltaFeet;
    std::string airspeedDeltaKnots;
};
const LimitTexts& WindowLimits();

// A command-line number: an optional sign, digits with at most one decimal point, an optional
// exponent; nothing else, not even blanks. Each such text reads the same through the
// calculator's own lenient parse, so it can be handed to a box as typed.
std::optional<double> NumberArgument(std::string_view text);

} // namespace cli
