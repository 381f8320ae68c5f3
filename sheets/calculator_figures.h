// The calculator's figures the sheets are built on, and the only place that drives the
// calculator: what the main window shows after start-up, clicks on the pressure unit label
// until it shows the unit asked for, and values typed into its boxes. Everything else in the
// sheets works on the texts and numbers these functions give.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <string>

namespace sheets {

// Pressure units by the calculator's index, in the order its unit label cycles through them.
inline constexpr int PressureUnitCount = 4;
inline constexpr int InHgUnit = 0;
inline constexpr int PsiUnit = 1;

// The altitudes and airspeeds the window's boxes take without holding them at a limit.
inline constexpr double LowestAltitudeFeet = -15000;
inline constexpr double HighestAltitudeFeet = 120000;
inline constexpr double HighestAirspeedKnots = 1000;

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

private:
    // The boxes after start-up, the unit clicks and 0 typed into the altitude and airspeed.
    core::ParamTexts Typed(int index, double value, core::ParamTexts parm) const;

    core::CalcState m_state;
    core::ParamTexts m_started;
    std::string m_pressureName;
    std::string m_altitudeName;
    std::string m_airspeedName;
};

} // namespace sheets
