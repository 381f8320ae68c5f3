#include "sheets/overspeed_sheet.h"

#include "core/crossover.h"
#include "sheets/airspeed_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// The calibrated airspeed of a Mach number at a pressure altitude, by the exact relations the
// crossover is found with, so that a row's critical limit and the crossover always agree.
double CasOfMach(double mach, double altitudeFeet)
{
    return core::CasFromImpact(core::PressureFromAltitude(altitudeFeet) *
                               core::RatioFromMach(mach));
}

double MachOfCas(double knots, double altitudeFeet)
{
    return core::MachFromRatio(core::ImpactFromCas(knots) /
                               core::PressureFromAltitude(altitudeFeet));
}

// A lower bound as a sheet shows it: rounded up, so that the shown figure never fails less
// than the rule.
double LimitUp(double value)
{
    return -LimitDown(-value, 3);
}

void CheckFigure(const SettingField& field, double value)
{
    if (!field.limits->Holds(value)) {
        // VMO and MMO are named as written, not as a word in a sentence.
        const bool acronym =
            field.label.size() > 1 && field.label[1] >= 'A' && field.label[1] <= 'Z';
        throw SettingError((acronym ? std::string(field.label) : "the " + SettingNoun(field)) +
                           " must be above " + FigureText(field.limits->low) + " and at most " +
                           FigureText(field.limits->high) +
                           (field.unit.empty() ? "" : " " + std::string(field.unit)) + ", not " +
                           FigureText(value));
    }
}

void CheckSettings(const OverspeedSettings& settings)
{
    CheckFigure(SettingNamed("vmo"), settings.vmoKnots);
    CheckFigure(SettingNamed("mmo"), settings.mmo);
    if (settings.lowestTripKnots && settings.lowestTripMach) {
        throw SettingError("give the lowest trip as an airspeed or as a Mach number, not both");
    }
    if (settings.lowestTripKnots) {
        CheckFigure(SettingNamed("lowestTrip"), *settings.lowestTripKnots);
    }
    if (settings.lowestTripMach) {
        CheckFigure(SettingNamed("lowestTripMach"), *settings.lowestTripMach);
    }
    const SettingField& altitudes = SettingNamed("overspeedAltitudes");
    const std::vector<double>& feet = settings.altitudesFeet;
    if (feet.empty() || feet.size() > MostAirspeedPoints) {
        throw SettingError("give from 1 to " + std::to_string(MostAirspeedPoints) + " altitudes");
    }
    for (std::size_t i = 0; i < feet.size(); ++i) {
        if (!altitudes.limits->Holds(feet[i])) {
            throw SettingError("an altitude must lie from " + FigureText(altitudes.limits->low) +
                               " to " + FigureText(altitudes.limits->high) + " ft, not " +
                               FigureText(feet[i]));
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SamePoint(feet[i], feet[j]) || SamePoint(feet[j], feet[i])) {
                throw SettingError("the altitude " + FigureText(feet[i]) + " ft is given twice");
            }
        }
    }
}

Row LimitRow(const OverspeedSettings& settings, double crossoverFeet, double feet,
             const CalculatorFigures& calc, const Setup& setup)
{
    const double vmoWarning = settings.vmoKnots + OverspeedKnotsMargin;
    const double mmoWarning = CasOfMach(settings.mmo + OverspeedMachMargin, feet);
    const double mmoKnots = CasOfMach(settings.mmo, feet);
    Row row;
    row.point = PointText(feet);
    row.pointValue = feet;
    SpeedLimit limit;
    limit.machCritical = !(feet < crossoverFeet);
    limit.envelopeKnots = std::min(settings.vmoKnots, mmoKnots);
    // The warning must sound once either trip point is passed, so the lower one is the limit.
    // Just below the crossover of the limits, the trip points have crossed already: there the
    // Mach trip point comes first although VMO is the limit.
    const double knots = std::min(vmoWarning, mmoWarning);
    if (!limit.machCritical && mmoWarning < vmoWarning) {
        limit.note = "MMO + " + FigureText(OverspeedMachMargin) + " comes before VMO + " +
                     FigureText(OverspeedKnotsMargin) + " kt here";
    }
    if (!(knots <= HighestAirspeedKnots())) {
        throw SettingError("the warning limit at " + row.point + " ft, " + FigureText(knots) +
                           " kt, is beyond the " + FigureText(HighestAirspeedKnots()) +
                           " kt the calculator covers");
    }
    row.tolerance = LimitDown(knots, 3);
    // The Mach trip point's own figure when it is the limit, not one back from its airspeed.
    limit.mach = LimitDown(mmoWarning < vmoWarning ? settings.mmo + OverspeedMachMargin
                                                   : MachOfCas(vmoWarning, feet),
                           3);
    if (settings.lowestTripKnots) {
        limit.lowestKnots = LimitUp(*settings.lowestTripKnots);
    } else if (settings.lowestTripMach) {
        limit.lowestKnots = LimitUp(CasOfMach(*settings.lowestTripMach, feet));
    }
    if (limit.lowestKnots && !(*limit.lowestKnots < row.tolerance)) {
        throw SettingError("the lowest trip at " + row.point + " ft, " +
                           FigureText(*limit.lowestKnots) + " kt, is not below the warning limit " +
                           FigureText(row.tolerance) + " kt there");
    }
    row.note = limit.note;
    row.speedLimit = std::move(limit);
    row.pressure = PressuresToSet(calc.StaticPressureText(feet), setup);
    row.totalPressure = PressuresToSet(calc.PitotPressureTexts(row.tolerance, feet).total, setup);
    constexpr double half = 0.5;
    const double perKnot =
        (calc.ImpactPressure(row.tolerance + half) - calc.ImpactPressure(row.tolerance - half)) /
        (2.0 * half);
    AddUncertainty(row, perKnot, setup);
    return row;
}

} // namespace

Sheet OverspeedSheet(const SheetDocument& document)
{
    const OverspeedSettings& settings = document.overspeed;
    CheckSetup(document.setup);
    CheckSettings(settings);
    const CalculatorFigures calc(document.setup.pressureUnit);
    Sheet sheet = NewSheet(SheetKind::Overspeed, document.record, document.setup, calc);
    const core::Crossover crossover = core::CrossoverOf(settings.vmoKnots, settings.mmo);
    sheet.crossoverFeet = crossover.altitudeFeet;
    sheet.crossoverHpa = crossover.pressureHpa;
    sheet.vmoKnots = settings.vmoKnots;
    sheet.mmo = settings.mmo;
    sheet.lowestTripKnots = settings.lowestTripKnots;
    sheet.lowestTripMach = settings.lowestTripMach;
    Section section{Test::Overspeed, {}};
    for (double feet : settings.altitudesFeet) {
        section.rows.push_back(
            LimitRow(settings, crossover.altitudeFeet, feet, calc, document.setup));
    }
    sheet.sections = {std::move(section)};
    Grade(sheet, {});
    return sheet;
}

} // namespace sheets
