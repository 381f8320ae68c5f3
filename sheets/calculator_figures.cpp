#include "sheets/calculator_figures.h"

#include "atmos/atmos_model.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/units.h"

#include <algorithm>

namespace sheets {

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

CalculatorFigures::CalculatorFigures(int pressureUnit) : m_started(core::CreationTexts())
{
    core::StartUp(m_state, m_started, {});
    const int wanted = std::clamp(pressureUnit, 0, PressureUnitCount - 1);
    while (m_state.UnitIndex[core::PressureUnits] != wanted) {
        core::CycleUnit(m_state, m_started, core::PressureUnits, nullptr, {});
    }
    // As the table commands do: both context boxes typed, so each carries the engine's format.
    m_started = Typed(core::Altitude, 0.0, m_started);
    m_started = Typed(core::Airspeed, 0.0, m_started);
    m_pressureName = m_state.CurrentUnitNames.PressureName;
    m_altitudeName = m_state.CurrentUnitNames.AltitudeName;
    m_airspeedName = m_state.CurrentUnitNames.AirspeedName;
}

core::ParamTexts CalculatorFigures::Typed(int index, double value, core::ParamTexts parm) const
{
    const auto slot = static_cast<std::size_t>(index);
    parm[slot] = core::NumberText(value);
    parm[slot] = core::Recompute(index, parm, m_state, nullptr);
    return parm;
}

std::string CalculatorFigures::StaticPressureText(double altitudeFeet) const
{
    return Trimmed(Typed(core::Altitude, altitudeFeet, m_started)[core::Pstat]);
}

PitotTexts CalculatorFigures::PitotPressureTexts(double casKnots, double altitudeFeet) const
{
    const core::ParamTexts parm =
        Typed(core::Airspeed, casKnots, Typed(core::Altitude, altitudeFeet, m_started));
    return {Trimmed(parm[core::Pdin]), Trimmed(parm[core::Ptot])};
}

double CalculatorFigures::StaticPressure(double altitudeFeet) const
{
    return core::ToDisplay(
        m_state, AtmosModel::PressureFromAltitude(altitudeFeet) / core::HpaPerInHg(m_state),
        core::Pstat);
}

double CalculatorFigures::ImpactPressure(double casKnots) const
{
    return core::ToDisplay(m_state, AtmosModel::ImpactFromCas(casKnots) / core::HpaPerInHg(m_state),
                           core::Pdin);
}

double CalculatorFigures::PressureAltitudeFeet(double pressure) const
{
    return AtmosModel::AltitudeFromPressure(core::FromDisplay(m_state, pressure, core::Pstat) *
                                            core::HpaPerInHg(m_state));
}

} // namespace sheets
