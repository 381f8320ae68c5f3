// The calculator's figures the sheets are built on, and the only place that drives the
// calculator: what the main window shows after start-up, clicks on the pressure unit label
// until it shows the unit asked for, and values typed into its boxes. Everything else in the
// sheets works on the texts and numbers these functions give.
#pragma once

#include "core/session.h"
#include "core/units.h"
#include "sheets/sheet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sheets {

// The pressure units, in the order the calculator's unit label cycles through them.
inline constexpr std::array<PressureUnit, 4> PressureUnitsInOrder = {
    PressureUnit::InHg, PressureUnit::Psi, PressureUnit::Hpa, PressureUnit::MmHg};
// The pressure unit named so ("inHg", "psi", "mbar") on the command line, in a sheet file or by
// the controller's unit, in any case; nullopt when no unit is named so. The one lookup by name.
std::optional<PressureUnit> PressureUnitNamed(std::string_view option);
// The unit's row of the calculator's table: its option ("hPa"), shown name and factors.
const core::UnitRow& RowOf(PressureUnit unit);
// The unit's index in the calculator's table.
int IndexOf(PressureUnit unit);

// The altitudes and airspeeds the window's boxes take without holding them at a limit.
double LowestAltitudeFeet();
double HighestAltitudeFeet();
double HighestAirspeedKnots();
double HighestMach();

struct PitotTexts
{
    std::string impact;
    std::string total;
};

// One calculator showing one pressure unit, with feet and knots.
class CalculatorFigures
{
public:
    explicit CalculatorFigures(PressureUnit pressureUnit);

    // The unit names as the window's labels show them ("h.Pa", "feet", "kts").
    const std::string& PressureUnitName() const { return m_pressureName; }
    const std::string& AltitudeUnitName() const { return m_altitudeName; }
    const std::string& AirspeedUnitName() const { return m_airspeedName; }

    // The static-pressure text the window shows once this altitude is typed and left.
    std::string StaticPressureText(double altitudeFeet) const;
    // The impact and total pressure texts once the altitude and then the airspeed are typed.
    PitotTexts PitotPressureTexts(double casKnots, double altitudeFeet) const;

    // The model's figures behind those texts, unrounded, in the pressure unit.
    double StaticPressure(double altitudeFeet) const;
    double ImpactPressure(double casKnots) const;
    double PressureAltitudeFeet(double pressure) const;
    // The calibrated airspeed of an impact pressure, in knots.
    double CasKnots(double impactPressure) const;

private:
    // The boxes after start-up, the unit clicks and 0 typed into the altitude and airspeed.
    core::Session m_started;
    std::string m_pressureName;
    std::string m_altitudeName;
    std::string m_airspeedName;
};

} // namespace sheets
