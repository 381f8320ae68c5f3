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
    pressures.staticPressure = points->staticPressure.shown;
    if (points->totalPressure) {
        pressures.totalPressure = points->totalPressure->shown;
    }
    return pressures;
}

double HighestAltitudeToSetFeet(const Sheet& sheet)
{
    const CalculatorFigures calc(sheet.setup.pressureUnit);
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
                highest = std::max(
                    highest, calc.CasKnots(*pressures->totalPressure - pressures->staticPressure));
            }
        }
    }
    return highest;
}

EnteredReading LeakReadingsOf(const Sheet& sheet, double startPressure, double endPressure,
                              EnteredReading reading)
{
    const CalculatorFigures calc(sheet.setup.pressureUnit);
    reading.first = std::round(calc.PressureAltitudeFeet(startPressure));
    reading.second = std::round(calc.PressureAltitudeFeet(endPressure));
    return reading;
}

} // namespace sheets
