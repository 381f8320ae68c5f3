/*
 * Looks up pressure units by option text or by the controller's own name, ignoring case, and gives
 * each one's size in hPa through the calculator's unit table.
 */
#include "controller/pressure_units.h"

#include "core/number_text.h"
#include "core/units.h"

namespace controller {

// Returns a reference into the table; a unit without a row gets the first row.
const PressureUnitRow& RowOf(PressureUnit unit)
{
    for (const PressureUnitRow& row : PressureUnitTable) {
        if (row.unit == unit) {
            return row;
        }
    }
    return PressureUnitTable.front();
}

std::optional<PressureUnit> PressureUnitByOption(std::string_view option)
{
    for (const PressureUnitRow& row : PressureUnitTable) {
        if (core::SameIgnoringCase(row.option, option)) {
            return row.unit;
        }
    }
    return std::nullopt;
}

std::optional<PressureUnit> PressureUnitByControllerName(std::string_view name)
{
    for (const PressureUnitRow& row : PressureUnitTable) {
        if (core::SameIgnoringCase(row.controllerName, name)) {
            return row.unit;
        }
    }
    return std::nullopt;
}

// The exact factor counts units per inHg: at 25.4 mmHg to the inch, one mmHg is 33.8639 / 25.4,
// about 1.333 hPa.
double HpaPer(PressureUnit unit)
{
    const std::optional<core::UnitRow> row =
        core::UnitByOption(core::PressureUnits, RowOf(unit).coreOption);
    // Every row of the table names a unit of the calculator's; the table's test holds it so.
    return row ? core::ExactHpaPerInHg / row->exactFactor : 1.0;
}

} // namespace controller
