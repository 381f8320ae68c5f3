/*
 * Turns an airspeed document into a sheet of impact and total pressures to set, one row for each
 * speed in the order given. The settings are checked in full before a row is made, because the
 * tolerance lookup relies on a list of steps that is not empty and rises. Each row then takes its
 * pressures, its tolerance and its uncertainty, and the sheet is graded once its section is in
 * place. A fault in the settings leaves as a SettingError and no sheet is returned.
 */
#include "sheets/airspeed_sheet.h"

#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

void CheckSettings(const AirspeedSettings& settings)
{
    if (const SettingField& field = SettingNamed("airspeedAltitude");
        !field.limits->Holds(settings.altitudeFeet)) {
        throw SettingError("the " + SettingNoun(field) + " must lie from " +
                           FigureText(field.limits->low) + " to " + FigureText(field.limits->high) +
                           " " + std::string(field.unit));
    }
    const SettingLimits& speeds = *SettingNamed("points").limits;
    const SettingLimits& tolerances = *SettingNamed("tolerances").limits;
    if (settings.pointsKnots.empty() || settings.pointsKnots.size() > MostAirspeedPoints) {
        throw SettingError("give from 1 to " + std::to_string(MostAirspeedPoints) +
                           " airspeed points");
    }
    // Points may come in any order, so each is compared with all those before it, not just its
    // neighbour. At the limit of 200 points that is 19,900 pairs.
    for (std::size_t i = 0; i < settings.pointsKnots.size(); ++i) {
        const double knots = settings.pointsKnots[i];
        if (!speeds.Holds(knots)) {
            throw SettingError("an airspeed point must be above " + FigureText(speeds.low) +
                               " and at most " + FigureText(speeds.high) + " kt, not " +
                               FigureText(knots));
        }
        for (std::size_t j = 0; j < i; ++j) {
            const double earlier = settings.pointsKnots[j];
            if (earlier == knots) {
                throw SettingError("the airspeed point " + FigureText(knots) +
                                   " kt is given twice");
            }
            // SamePoint is asked both ways round, so the pair is refused whichever of the two a
            // reading would be matched against.
            if (SamePoint(knots, earlier) || SamePoint(earlier, knots)) {
                throw SettingError("the airspeed points " + PointText(earlier) + " and " +
                                   PointText(knots) +
                                   " kt are too close for a reading to tell them apart");
            }
        }
    }
    // An empty list would pass CheckToleranceSteps, whose loop would not run, and ToleranceStepAt
    // would then call front() on an empty vector.
    if (settings.tolerances.empty()) {
        throw SettingError("give the tolerance, from the instrument's manual");
    }
    CheckToleranceSteps(settings.tolerances, tolerances, "kt");
}

} // namespace

void CheckToleranceSteps(const std::vector<ToleranceStep>& steps, const SettingLimits& limits,
                         const std::string& unit)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ToleranceStep& step = steps[i];
        if (!limits.Holds(step.toleranceKnots)) {
            throw SettingError("a tolerance must be above " + FigureText(limits.low) +
                               " and below " + FigureText(limits.high) + " " + unit);
        }
        // Written as negated comparisons so that a NaN is refused too. Starts of 0, 100 and 250
        // pass; 0, 100 and 100 fail at the third. The first step may start above 0, and a point
        // below it is then refused by ToleranceStepAt.
        if (!(step.fromKnots >= 0.0) || (i > 0 && !(step.fromKnots > steps[i - 1].fromKnots))) {
            throw SettingError("the tolerance steps must start at 0 " + unit +
                               " or above and rise");
        }
    }
}

double ToleranceStepAt(const std::vector<ToleranceStep>& steps, double size, double value,
                       const std::string& unit)
{
    // The loop runs on past a match, so the last step that fits wins; this needs rising steps.
    // With 2 kt from 0 and 3 kt from 100, a size of 99 takes 2 and a size of 100 takes 3. The
    // value serves the message alone.
    const ToleranceStep* found = nullptr;
    for (const ToleranceStep& step : steps) {
        if (step.fromKnots <= size) {
            found = &step;
        }
    }
    if (found == nullptr) {
        throw SettingError("no tolerance is given for " + FigureText(value) + " " + unit +
                           ": the first holds from " + FigureText(steps.front().fromKnots) + " " +
                           unit);
    }
    return found->toleranceKnots;
}

Sheet AirspeedSheet(const SheetDocument& document)
{
    const AirspeedSettings& settings = document.airspeed;
    CheckSetup(document.setup);
    CheckSettings(settings);
    const CalculatorFigures calc(document.setup.pressureUnit);
    Sheet sheet = NewSheet(SheetKind::Airspeed, document.record, document.setup, calc);
    sheet.airspeedAltitudeFeet = settings.altitudeFeet;
    sheet.airspeedTolerances = settings.tolerances;
    sheet.staticPressure =
        PressuresToSet(calc.StaticPressureText(settings.altitudeFeet), document.setup);
    Section section{Test::Airspeed, {}};
    for (double knots : settings.pointsKnots) {
        const PitotTexts texts = calc.PitotPressureTexts(knots, settings.altitudeFeet);
        Row row;
        row.point = PointText(knots);
        row.pointValue = knots;
        // Pitot and static lines stand at the same height, so each pressure is corrected by its
        // own column of air; their difference, the impact pressure, scales by the same factor
        // and is not corrected a second time for the static line.
        row.pressure = PressuresToSet(texts.impact, document.setup);
        row.totalPressure = PressuresToSet(texts.total, document.setup);
        row.tolerance = ToleranceStepAt(settings.tolerances, knots, knots, "kt");
        constexpr double half = 0.5;
        // The slope of impact pressure at this speed, in pressure per knot, taken across one knot
        // centred on the point: for 100 kt, the pressure at 100.5 less that at 99.5, divided by 1.
        const double perKnot =
            (calc.ImpactPressure(knots + half) - calc.ImpactPressure(knots - half)) / (2.0 * half);
        AddUncertainty(row, perKnot, document.setup);
        section.rows.push_back(std::move(row));
    }
    sheet.sections = {std::move(section)};
    Grade(sheet, {});
    return sheet;
}

} // namespace sheets
