// Velmora's pressure units as the controller names them: one row each, with the command-line
// name, the controller's name and the calculator's unit it converts with. A millibar and a
// hectopascal are the same pressure, but the controller shows them under two names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace controller {

enum class PressureUnit
{
    InHg,
    Psi,
    Hpa,
    Mbar,
    MmHg,
};

struct PressureUnitRow
{
    PressureUnit unit;
    std::string_view option;         // what the command line takes: "inHg"
    std::string_view controllerName; // what :UNIT:PRES takes and answers: "INHG"
    std::string_view coreOption;     // the calculator's unit table row: "inHg"
};

// The controller's unit names, the controller's SCPI manual, p. 4-30 (indices 10, 21, 4, 1, 7).
inline constexpr std::array<PressureUnitRow, 5> PressureUnitTable = {{
    {PressureUnit::InHg, "inHg", "INHG", "inHg"},
    {PressureUnit::Psi, "psi", "PSI", "psi"},
    {PressureUnit::Hpa, "hPa", "HPA", "hPa"},
    {PressureUnit::Mbar, "mbar", "MBAR", "hPa"},
    {PressureUnit::MmHg, "mmHg", "MMHG", "mmHg"},
}};

const PressureUnitRow& RowOf(PressureUnit unit);
// The unit a command line names, in any case.
std::optional<PressureUnit> PressureUnitByOption(std::string_view option);
// The unit the controller names, in any case; nullopt for its other units (BAR, KPA ...).
std::optional<PressureUnit> PressureUnitByControllerName(std::string_view name);

// Hectopascals in one unit, by the unit's definition (the calculator's exact factors).
double HpaPer(PressureUnit unit);

} // namespace controller
