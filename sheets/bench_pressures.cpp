/*
 * Turns a sheet's rows into the figures a pressure controller is driven with. The two
 * highest-value functions pass each row through ShownPressuresToSet and convert its pressures back
 * to altitude or airspeed with a CalculatorFigures in the sheet's own unit. The ramp and the rate
 * hold look up a single row instead, and give nullopt when the key's test or point does not fit.
 * Nothing here changes the sheet.
 */
#include "sheets/bench_pressures.h"

#include "sheets/calculator_figures.h"
#include "sheets/set_points.h"

#include <algorithm>
#include <cmath>

namespace sheets {

std::optional<RowPressures> ShownPressuresToSet(const Sheet& sheet, const ReadingKey& key)
{
    const std::optional<SetPoints> points = PressuresToSetOf(sheet, key);
    if (!points) {
        return std::nullopt;
    }
    RowPressures pressures;
    // Only the shown figure of each set point is passed on, so the controller is sent the same
    // digits the sheet displays.
    pressures.staticPressure = points->staticPressure.shown;
    if (points->totalPressure) {
        pressures.totalPressure = points->totalPressure->shown;
    }
    return pressures;
}

double HighestAltitudeToSetFeet(const Sheet& sheet)
{
    const CalculatorFigures calc(sheet.setup.pressureUnit);
    // Without a maximum altitude the search starts at 0, so rows that all stand for altitudes
    // below zero still give 0.
    double highest = sheet.maxAltitudeFeet.value_or(0.0);
    for (const Section& section : sheet.sections) {
        for (const Row& row : section.rows) {
            if (const std::optional<RowPressures> pressures =
                    ShownPressuresToSet(sheet, {section.test, row.point})) {
                highest = std::max(highest, calc.PressureAltitudeFeet(pressures->staticPressure));
            }
        }
    }
    return highest;
}

double HighestAirspeedToSetKnots(const Sheet& sheet)
{
    const CalculatorFigures calc(sheet.setup.pressureUnit);
    double highest = 0.0;
    for (const Section& section : sheet.sections) {
        for (const Row& row : section.rows) {
            const std::optional<RowPressures> pressures =
                ShownPressuresToSet(sheet, {section.test, row.point});
            if (pressures && pressures->totalPressure) {
                // Airspeed follows from the impact pressure, which is total less static; rows
                // without a total pressure are passed over.
                highest = std::max(
                    highest, calc.CasKnots(*pressures->totalPressure - pressures->staticPressure));
            }
        }
    }
    return highest;
}

namespace {

// Points into the sheet, so the result holds only while the sheet lives and its rows stay put.
const Row* RowAt(const Sheet& sheet, const ReadingKey& key)
{
    const Section* section = FindSection(sheet, key.test);
    if (section == nullptr) {
        return nullptr;
    }
    const auto row = std::find_if(section->rows.begin(), section->rows.end(),
                                  [&](const Row& each) { return each.point == key.point; });
    return row == section->rows.end() ? nullptr : &*row;
}

} // namespace

std::optional<RampPlan> RampOf(const Sheet& sheet, const ReadingKey& key)
{
    // A warning limit of 250 gives a ramp from 230 to 260 knots; a limit of 15 starts at 0, not at
    // -5.
    const Row* row = key.test == Test::Overspeed ? RowAt(sheet, key) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    // The row's tolerance is its warning limit, as the sheet shows it.
    return RampPlan{row->pointValue, std::max(row->tolerance - RampStartBelowLimitKnots, 0.0),
                    row->tolerance + RampCeilingAboveLimitKnots};
}

std::optional<RateHoldPlan> RateHoldOf(const Sheet& sheet, const ReadingKey& key)
{
    const Row* row = key.test == Test::Vsi ? RowAt(sheet, key) : nullptr;
    // Both the row and the sheet's airspeed altitude are needed, as the hold has no altitude to
    // centre on otherwise.
    if (row == nullptr || !sheet.airspeedAltitudeFeet) {
        return std::nullopt;
    }
    return RateHoldPlan{*sheet.airspeedAltitudeFeet, row->pointValue};
}

std::string WarningReadingText(double casKnots)
{
    return FigureText(casKnots);
}

EnteredReading LeakReadingsOf(const Sheet& sheet, double startPressure, double endPressure,
                              EnteredReading reading)
{
    const CalculatorFigures calc(sheet.setup.pressureUnit);
    // Replaces only the two readings in the by-value copy, which is how the rest of the caller's
    // reading survives.
    reading.first = std::round(calc.PressureAltitudeFeet(startPressure));
    reading.second = std::round(calc.PressureAltitudeFeet(endPressure));
    return reading;
}

} // namespace sheets
