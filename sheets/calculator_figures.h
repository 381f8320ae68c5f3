// The calculator's figures the sheets are built on, and the only place that drives the
// calculator: what the main window shows after start-up, clicks on the pressure unit label
// until it shows the unit asked for, and values typed into its boxes. Everything else in the
// sheets works on the texts and numbers these functions give.
#pragma once

#include "core/session.h"

#include <optional>
#include <string>
#include <string_view>

namespace sheets {

// Pressure units by the calculator's index, in the order its unit label cycles through them.
int PressureUnitCount();
// The index of the pressure unit the command line names so ("inHg", "psi", "mbar"), in any
// case; nullopt when no unit is named so.
std::optional<int> PressureUnitIndex(std::string_view option);

// The altitudes and airspeeds the window's boxes take without holding them at a limit.
double LowestAltitudeFeet();
double HighestAltitudeFeet();
double HighestAirspeedKnots();

struct PitotTexts
{
    std::string impact;
    std::string total;
};

// One calculator showing one pressure unit (0..3), with feet and knots.
class CalculatorFigures
{
public:
    explicit CalculatorFigures(int pressureUnit);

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
