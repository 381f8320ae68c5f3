/*
 * Gets pressures, altitudes and airspeeds out of a calculator session. The constructor brings one
 * session to a fixed starting state: started, clicked round to the wanted unit, with 0 typed into
 * altitude and airspeed. The text methods type into a copy of that session and read its boxes,
 * while the numeric methods compute from its state without typing. The kept session therefore
 * stays as constructed, and no call depends on an earlier one.
 */
#include "sheets/calculator_figures.h"

#include "core/display_physics.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/units.h"

#include <cassert>
#include <span>

namespace sheets {

int IndexOf(PressureUnit unit)
{
    return static_cast<int>(unit);
}

const core::UnitRow& RowOf(PressureUnit unit)
{
    const std::span<const core::UnitRow> units = core::UnitsOf(core::PressureUnits);
    // The enumeration names the table's rows, one for one.
    assert(units.size() == PressureUnitsInOrder.size());
    // The enumerator's value is the row number, so the order of PressureUnit and of the
    // calculator's table must stay in step.
    return units[static_cast<std::size_t>(IndexOf(unit))];
}

std::optional<PressureUnit> PressureUnitNamed(std::string_view option)
{
    for (const PressureUnit unit : PressureUnitsInOrder) {
        const core::UnitRow& row = RowOf(unit);
        // The check for an empty alias keeps an empty option from matching a unit that has none.
        if (core::SameIgnoringCase(row.option, option) ||
            (!row.alias.empty() && core::SameIgnoringCase(row.alias, option))) {
            return unit;
        }
    }
    return std::nullopt;
}

double LowestAltitudeFeet()
{
    return static_cast<double>(core::StartTables().LowLimit[core::Altitude]);
}

double HighestAltitudeFeet()
{
    return static_cast<double>(core::StartTables().HighLimit[core::Altitude]);
}

double HighestAirspeedKnots()
{
    return static_cast<double>(core::StartTables().HighLimit[core::Airspeed]);
}

double HighestMach()
{
    return static_cast<double>(core::StartTables().HighLimit[core::MachNo]);
}

CalculatorFigures::CalculatorFigures(PressureUnit pressureUnit)
{
    m_started.StartUp();
    // A click moves on by one unit, so the loop ends only because the wanted index is in the
    // label's cycle.
    while (m_started.State().UnitIndex[core::PressureUnits] != IndexOf(pressureUnit)) {
        m_started.ClickUnit(core::PressureUnits);
    }
    // As the table commands do: both context boxes typed, so each carries the engine's format.
    m_started.Type(core::Altitude, "0");
    m_started.Type(core::Airspeed, "0");
    // Read after the clicks, so that the pressure name is that of the chosen unit and not the one
    // shown at start-up.
    const core::CurrentUnitNamesRecord& names = m_started.State().CurrentUnitNames;
    m_pressureName = names.PressureName;
    m_altitudeName = names.AltitudeName;
    m_airspeedName = names.AirspeedName;
}

std::string CalculatorFigures::StaticPressureText(double altitudeFeet) const
{
    // Typing changes a session, so it is done on a copy; this is what lets the method be const.
    core::Session window = m_started;
    window.Type(core::Altitude, core::NumberText(altitudeFeet));
    return core::Trimmed(window.Text(core::Pstat));
}

PitotTexts CalculatorFigures::PitotPressureTexts(double casKnots, double altitudeFeet) const
{
    core::Session window = m_started;
    window.Type(core::Altitude, core::NumberText(altitudeFeet));
    window.Type(core::Airspeed, core::NumberText(casKnots));
    // Both texts come from the same window after both entries, so they belong to one altitude and
    // airspeed.
    return {core::Trimmed(window.Text(core::Pdin)), core::Trimmed(window.Text(core::Ptot))};
}

double CalculatorFigures::StaticPressure(double altitudeFeet) const
{
    return core::StaticPressureShownAt(m_started.State(), altitudeFeet);
}

double CalculatorFigures::ImpactPressure(double casKnots) const
{
    return core::ImpactPressureShownAt(m_started.State(), casKnots);
}

double CalculatorFigures::PressureAltitudeFeet(double pressure) const
{
    return core::AltitudeFeetOf(m_started.State(), pressure);
}

double CalculatorFigures::CasKnots(double impactPressure) const
{
    return core::CasKnotsOf(m_started.State(), impactPressure);
}

} // namespace sheets
