/*
 * Builds the vertical speed sheet from a document's settings: one section with a row for each
 * rate, all about a single altitude. The settings are checked before any row is made, so a bad one
 * throws instead of giving part of a sheet. Each row takes its tolerance from the step for the
 * size of its rate, and the sheet is graded without readings before it is returned.
 */
#include "sheets/vsi_sheet.h"

#include "sheets/airspeed_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <cmath>

namespace sheets {

namespace {

void CheckSettings(const VsiSettings& settings)
{
    if (const SettingField& field = SettingNamed("vsiAltitude");
        !field.limits->Holds(settings.altitudeFeet)) {
        throw SettingError("the " + SettingNoun(field) + " must lie from " +
                           FigureText(field.limits->low) + " to " + FigureText(field.limits->high) +
                           " " + std::string(field.unit));
    }
    const std::vector<double>& rates = settings.ratesFeetPerMinute;
    if (rates.empty() || rates.size() > MostAirspeedPoints) {
        throw SettingError("give from 1 to " + std::to_string(MostAirspeedPoints) + " rates");
    }
    const SettingLimits& limits = *SettingNamed("rates").limits;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        // Zero is refused separately, being neither a climb nor a descent.
        if (!limits.Holds(rates[i]) || rates[i] == 0.0) {
            throw SettingError("a rate must be a climb or a descent of at most " +
                               FigureText(limits.high) + " ft/min, not " + FigureText(rates[i]));
        }
        // Looking only at earlier rates compares each pair once. SamePoint is asked both ways
        // round, so the answer does not depend on which rate was given first.
        for (std::size_t j = 0; j < i; ++j) {
            if (SamePoint(rates[i], rates[j]) || SamePoint(rates[j], rates[i])) {
                throw SettingError("the rate " + FigureText(rates[i]) + " ft/min is given twice");
            }
        }
    }
    if (settings.tolerances.empty()) {
        throw SettingError("give the tolerance, from the instrument's manual or the test set's "
                           "calibration table");
    }
    CheckToleranceSteps(settings.tolerances, *SettingNamed("rateTolerances").limits, "ft/min");
}

} // namespace

Sheet VsiSheet(const SheetDocument& document)
{
    const VsiSettings& settings = document.vsi;
    CheckSetup(document.setup);
    CheckSettings(settings);
    const CalculatorFigures calc(document.setup.pressureUnit);
    Sheet sheet = NewSheet(SheetKind::Vsi, document.record, document.setup, calc);
    sheet.airspeedAltitudeFeet = settings.altitudeFeet;
    sheet.rateTolerances = settings.tolerances;
    sheet.staticPressure =
        PressuresToSet(calc.StaticPressureText(settings.altitudeFeet), document.setup);
    Section section{Test::Vsi, {}};
    for (double rate : settings.ratesFeetPerMinute) {
        Row row;
        // This text is the row's key: readings are matched to the row by it, which is why two
        // rates at the same point are refused above.
        row.point = PointText(rate);
        // The sign is kept here, while the tolerance goes by size: a rate of -1500 has the point
        // value -1500 and the tolerance step for 1500.
        row.pointValue = rate;
        // A climb and a descent at the same size of rate share its tolerance.
        row.tolerance = ToleranceStepAt(settings.tolerances, std::fabs(rate), rate, "ft/min");
        section.rows.push_back(std::move(row));
    }
    sheet.sections = {std::move(section)};
    Grade(sheet, {});
    return sheet;
}

} // namespace sheets
