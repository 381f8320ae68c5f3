// The unit table, the unit selection and the conversions between base units (inHg, feet, knots)
// and the display units the user has chosen.
#pragma once

#include "core/calc_state.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace core {

// One unit: what the windows show, what the command line takes, what a screen reader says, and
// its factor in display units per base unit. The single-precision factor is the calculator's own,
// which defines its figures; the exact one follows the unit's definition and serves the
// reference figures, which must show what the single factors cost.
struct UnitRow
{
    UnitCategory category;
    std::string_view shown;
    std::string_view option;
    std::string_view spoken;
    float factor;
    double exactFactor;
    std::string_view alias = {}; // a second name the command line takes, if any
};

// hPa per inHg and per psi, mmHg, by the units' definitions (NIST SP 811, appendix B).
inline constexpr double ExactHpaPerInHg = 33.8638866667;
inline constexpr double ExactHpaPerPsi = 68.9475729318;
inline constexpr double ExactHpaPerMmHg = 1.33322387415;
// The international foot and nautical mile, and the statute mile's metres per hour in m/s.
inline constexpr double ExactMetresPerFoot = 0.3048;
inline constexpr double ExactKmhPerKnot = 1.852;
inline constexpr double ExactMetresPerSecondPerMph = 0.44704;

// Each category's rows in the order a click on its unit label selects them; the first is the
// base unit.
inline constexpr std::array<UnitRow, 9> UnitTable = {{
    // These factors differ from the conventional ones in the last digits; the calculator's
    // figures are defined by them, so they stay as they are.
    {PressureUnits, "inHg", "inHg", "inches of mercury", 1.0f, 1.0},
    {PressureUnits, "P.S.I.", "psi", "pounds per square inch", 0.4911615f,
     ExactHpaPerInHg / ExactHpaPerPsi},
    // A millibar is a hectopascal by definition; the windows show "h.Pa" either way.
    {PressureUnits, "h.Pa", "hPa", "hectopascals", 33.863867f, ExactHpaPerInHg, "mbar"},
    {PressureUnits, "mmHg", "mmHg", "millimetres of mercury", 25.3999898f,
     ExactHpaPerInHg / ExactHpaPerMmHg},
    {AltitudeUnits, "feet", "ft", "feet", 1.0f, 1.0},
    {AltitudeUnits, "meters", "m", "metres", 0.3048f, ExactMetresPerFoot},
    {AirspeedUnits, "kts", "kt", "knots", 1.0f, 1.0},
    {AirspeedUnits, "Km/h", "kmh", "kilometres per hour", 1.85185f, ExactKmhPerKnot},
    {AirspeedUnits, "mph", "mph", "miles per hour", 1.150707f,
     ExactKmhPerKnot / 3.6 / ExactMetresPerSecondPerMph},
}};

// The rows of one category, in cycling order.
std::span<const UnitRow> UnitsOf(UnitCategory category);
// The row of the unit selected now in a category.
const UnitRow& SelectedUnit(const CalcState& state, UnitCategory category);
// The row whose command-line name or alias is option, compared without regard to case.
std::optional<UnitRow> UnitByOption(UnitCategory category, std::string_view option);
// The row a shown name belongs to, compared without regard to case (the delta window's design
// caption writes "Kts").
std::optional<UnitRow> UnitByShownName(std::string_view shown);

void LoadUnitTables(CalcState& state);
void ResetUnitSelection(CalcState& state);
void UpdateCurrentUnitNames(CalcState& state);

// The category of a parameter; MachNo has none.
std::optional<UnitCategory> CategoryOf(ParamIndex index);
// The name the selected unit of index's category shows; empty for MachNo.
const std::string& SelectedUnitName(const CalcState& state, ParamIndex index);
const std::string& SelectedUnitName(const CalcState& state, UnitCategory category);

// A value of index between base and display units; MachNo passes unchanged.
double ToDisplay(const CalcState& state, double value, ParamIndex index);
double FromDisplay(const CalcState& state, double value, ParamIndex index);
float ToDisplaySingle(const CalcState& state, float value, ParamIndex index);
// The same with the exact factor of the selected unit.
double ToDisplayExact(const CalcState& state, double value, ParamIndex index);
double FromDisplayExact(const CalcState& state, double value, ParamIndex index);

// hPa per inHg of the formulas: the single hPa factor, widened.
double HpaPerInHg(const CalcState& state);

} // namespace core
