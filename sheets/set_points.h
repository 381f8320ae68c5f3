// What to set at a test point and how well the test set can set it: the pressure the set must
// hold so that an instrument above or below its reference sees the target (head correction),
// and the set's uncertainty as feet or knots at the point, with the test uncertainty ratio.
#pragma once

#include "core/number_text.h"
#include "sheets/calculator_figures.h"
#include "sheets/sheet.h"

#include <optional>
#include <string>

namespace sheets {

// A setting the sheet cannot be built with; the message names it for the user.
class SettingError : public InputError
{
public:
    using InputError::InputError;
};

// Limits of the set-up, so that messages and checks agree.
inline constexpr double MostHeadHeightFeet = 1000;
inline constexpr double LowestHoseCelsius = -60;
inline constexpr double HighestHoseCelsius = 60;
// Below it the set's uncertainty is a warning on the row.
inline constexpr double LeastTestUncertaintyRatio = 4;

// Throws SettingError for a pressure unit, head height, hose temperature or uncertainty that
// is out of bounds.
void CheckSetup(const Setup& setup);

// The air in the hose stands at the set's pressure p and the hose temperature, so the port
// headHeightFeet above the set's reference sees p - rho g h with rho = p / (R T). Solved for p:
// the pressure the set must hold for the port to see target (in any pressure unit).
double HeadCorrectedPressure(double target, double headHeightFeet, double hoseTemperatureCelsius);

// The target text and the pressure to set, shown to the target's decimals; both the same text
// without a head height.
Pressures PressuresToSet(const std::string& targetText, const Setup& setup);

// A pressure to set as a controller is to be sent it: the figure before it is shown, and the
// sheet's "to set" text of it. Every set-point sent equals the sheet's pressure to set to its
// shown digits: send shown (text as a number), which is value rounded to decimals places.
struct SetPoint
{
    double value = 0.0; // unrounded, in the sheet's pressure unit
    int decimals = 0;   // the places the sheet shows
    std::string text;   // the sheet's pressure to set
    double shown = 0.0; // text as a number
};
// What a row sets: the static pressure (an airspeed row's static line, the sheet's static
// pressure to set) and, for an airspeed row, the total pressure.
struct SetPoints
{
    SetPoint staticPressure;
    std::optional<SetPoint> totalPressure;
};
// The pressures to set for the row key names; none for a point not on the sheet or a test
// that sets no pressure (after effect, barometric scale, encoder).
std::optional<SetPoints> PressuresToSetOf(const Sheet& sheet, const ReadingKey& key);

// The set's uncertainty at a point where the pressure changes by pressurePerUnit per foot (or
// knot): the uncertainty in feet (knots), the ratio tolerance / uncertainty (rounded down to two
// decimals) and whether the ratio itself is below the least one.
void AddUncertainty(Row& row, double pressurePerUnit, const Setup& setup);

// A sheet of kind with its record, set-up and the calculator's unit names; no sections yet.
Sheet NewSheet(SheetKind kind, const Record& record, const Setup& setup,
               const CalculatorFigures& calc);

// A row at an altitude: its static pressure to set and its tolerance.
Row StaticRow(double altitudeFeet, double toleranceFeet, const CalculatorFigures& calc,
              const Setup& setup);

// How much the static pressure falls per foot of altitude there, in the pressure unit.
double StaticPressurePerFoot(const CalculatorFigures& calc, double altitudeFeet);

// A figure as a sheet shows it: at most three decimals, no trailing zeros, no "-0".
std::string FigureText(double value);
// A limit as a sheet shows it: rounded down at decimals places, so that the shown figure never
// allows more than the rule. A value a hair below its decimal figure only through binary
// rounding (0.3 held as 0.29999999999999998) keeps that figure.
double LimitDown(double value, int decimals);
// A tolerance or an allowed loss: LimitDown to three decimals, as FigureText.
std::string LimitText(double value);
using core::FixedText; // value to exactly decimals places
// The places after the decimal point of a number text.
int DecimalsOf(const std::string& text);

} // namespace sheets
