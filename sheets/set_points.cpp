/*
 * Turns an altitude's pressure into the one to set at the test set, and later looks up the set
 * points of a sheet's row. A target starts as text from the calculator, is corrected for the
 * height of the air column in the hose, and is stored in the row as text and number; the lookup
 * reads these stored figures back without calculating them again. The uncertainty step needs a row
 * whose tolerance is already filled in. Setup values are used unchecked by the calculations here,
 * so CheckSetup has to come first. No state is kept between calls.
 */
#include "sheets/set_points.h"

#include "core/number_text.h"
#include "sheets/calculator_figures.h"
#include "sheets/published_tables.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

constexpr double MetresPerFoot = 0.3048;

// Carries both the unrounded pressure and the value of its rounded text, which differ once a head
// correction applies.
SetPoint SetPointOf(const Pressures& pressures)
{
    return {pressures.setValue, DecimalsOf(pressures.set), pressures.set,
            core::ParseNumber(pressures.set)};
}

} // namespace

// Empty when the test has no section, no row has exactly the key's point text, or a needed
// pressure is absent. Points are compared as text, so "1000.0" does not find "1000".
std::optional<SetPoints> PressuresToSetOf(const Sheet& sheet, const ReadingKey& key)
{
    const Section* section = FindSection(sheet, key.test);
    if (section == nullptr) {
        return std::nullopt;
    }
    const auto row = std::find_if(section->rows.begin(), section->rows.end(),
                                  [&](const Row& each) { return each.point == key.point; });
    if (row == section->rows.end() || !row->pressure) {
        return std::nullopt;
    }
    if (key.test == Test::Overspeed && row->totalPressure) {
        // An overspeed row sets its altitude's static pressure and the total at its limit.
        return SetPoints{SetPointOf(*row->pressure), SetPointOf(*row->totalPressure)};
    }
    // An overspeed row without a total pressure also ends here and yields its static pressure
    // alone.
    if (key.test != Test::Airspeed) {
        return SetPoints{SetPointOf(*row->pressure), std::nullopt};
    }
    // An airspeed sheet is built with its static pressure and every row with its total one.
    if (!sheet.staticPressure || !row->totalPressure) {
        return std::nullopt;
    }
    return SetPoints{SetPointOf(*sheet.staticPressure), SetPointOf(*row->totalPressure)};
}

// Throws at the first setting out of bounds. An uncertainty left unset passes.
void CheckSetup(const Setup& setup)
{
    if (IndexOf(setup.pressureUnit) < 0 ||
        IndexOf(setup.pressureUnit) >= static_cast<int>(PressureUnitsInOrder.size())) {
        throw SettingError("the pressure unit is not one of the calculator's");
    }
    const SettingField& head = SettingNamed("headHeight");
    if (!head.limits->Holds(setup.headHeightFeet)) {
        throw SettingError("the " + SettingNoun(head) + " must lie within " +
                           FigureText(head.limits->high) + " " + std::string(head.unit) +
                           " of the test set's reference");
    }
    const SettingField& hose = SettingNamed("hoseTemperature");
    if (!hose.limits->Holds(setup.hoseTemperatureCelsius)) {
        throw SettingError("the " + SettingNoun(hose) + " must lie from " +
                           FigureText(hose.limits->low) + " to " + FigureText(hose.limits->high) +
                           " " + std::string(hose.unit));
    }
    const SettingField& uncertainty = SettingNamed("setUncertainty");
    if (setup.setUncertainty && !uncertainty.limits->Holds(*setup.setUncertainty)) {
        throw SettingError("the " + SettingNoun(uncertainty) + " must be above " +
                           FigureText(uncertainty.limits->low));
    }
}

// A positive head height raises the pressure to set. With 10 ft and 20 °C the share is 29.89 /
// (287.05287 * 293.15), about 0.000355, so a target of 29.921 becomes about 29.932.
double HeadCorrectedPressure(double target, double headHeightFeet, double hoseTemperatureCelsius)
{
    const double kelvin = hoseTemperatureCelsius + CelsiusZeroKelvin;
    const double share =
        StandardGravity * headHeightFeet * MetresPerFoot / (AirGasConstant * kelvin);
    return target / (1.0 - share);
}

Pressures PressuresToSet(const std::string& targetText, const Setup& setup)
{
    const double target = core::ParseNumber(targetText);
    // Without a head the calculator's text is passed on untouched, so target and set agree to the
    // last digit.
    if (setup.headHeightFeet == 0.0) {
        return {targetText, targetText, target};
    }
    const double set =
        HeadCorrectedPressure(target, setup.headHeightFeet, setup.hoseTemperatureCelsius);
    return {targetText, FixedText(set, DecimalsOf(targetText)), set};
}

// pressurePerUnit must be in the pressure unit of setUncertainty, per unit of the row's tolerance.
// At 0.001 per foot, an uncertainty of 0.005 is 5 ft, and a 20 ft tolerance gives a ratio of 4.
// With no uncertainty or a zero slope the row stays as it was.
void AddUncertainty(Row& row, double pressurePerUnit, const Setup& setup)
{
    if (!setup.setUncertainty || !(std::fabs(pressurePerUnit) > 0.0)) {
        return;
    }
    const double uncertainty = *setup.setUncertainty / std::fabs(pressurePerUnit);
    const double ratio = row.tolerance / uncertainty;
    row.uncertainty = uncertainty;
    // Shown rounded down, so that a ratio just below the least one never shows as that one.
    row.ratio = LimitDown(ratio, 2);
    // Judged on the unrounded ratio, not on the two decimals shown.
    row.lowRatio = ratio < LeastTestUncertaintyRatio;
}

Sheet NewSheet(SheetKind kind, const Record& record, const Setup& setup,
               const CalculatorFigures& calc)
{
    Sheet sheet;
    sheet.kind = kind;
    sheet.record = record;
    sheet.setup = setup;
    sheet.pressureUnitName = calc.PressureUnitName();
    sheet.altitudeUnitName = calc.AltitudeUnitName();
    sheet.airspeedUnitName = calc.AirspeedUnitName();
    return sheet;
}

Row StaticRow(double altitudeFeet, double toleranceFeet, const CalculatorFigures& calc,
              const Setup& setup)
{
    Row row;
    row.point = PointText(altitudeFeet);
    row.pointValue = altitudeFeet;
    row.pressure = PressuresToSet(calc.StaticPressureText(altitudeFeet), setup);
    row.tolerance = toleranceFeet;
    return row;
}

// Slope across the 100 ft centred on the altitude. The higher altitude's pressure is subtracted,
// so the result is positive where pressure falls with height.
double StaticPressurePerFoot(const CalculatorFigures& calc, double altitudeFeet)
{
    constexpr double half = 50.0;
    return (calc.StaticPressure(altitudeFeet - half) - calc.StaticPressure(altitudeFeet + half)) /
           (2.0 * half);
}

double LimitDown(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double nearest = std::round(scaled);
    // Far below any figure a sheet shows, far above a double's rounding of one.
    constexpr double hair = 1e-6;
    // A product such as 0.29 * 100 comes out just under 29, and a bare floor would give 0.28.
    // Beyond the hair, 3.999 to two decimals gives 3.99, and negative values move away from zero.
    return (std::fabs(scaled - nearest) < hair ? nearest : std::floor(scaled)) / scale;
}

std::string LimitText(double value)
{
    return FigureText(LimitDown(value, 3));
}

std::string FigureText(double value)
{
    std::string text = FixedText(value, 3);
    if (text.find('.') != std::string::npos) {
        // The search stops at the point at the latest, so zeros before it survive: "250.000"
        // becomes "250." and then "250".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// Counts the digits directly after the first point, so text following the number does not matter:
// "29.921" gives 3 and "1013" gives 0.
int DecimalsOf(const std::string& text)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return 0;
    }
    const std::size_t end = text.find_first_not_of("0123456789", point + 1);
    return static_cast<int>((end == std::string::npos ? text.size() : end) - point - 1);
}

} // namespace sheets
