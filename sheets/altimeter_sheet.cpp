/*
 * Lays out the altimeter's test sections from the published tables, cut to the instrument's
 * maximum altitude and, where one is given, its barometric range. The settings are checked first,
 * then one builder makes the sections from the same settings, setup and calculator, and the
 * finished sheet is graded. The scale section also holds rows for the maximum and for the two
 * hysteresis altitudes, so these have a scale reading of their own. A separate function works out
 * the barometric difference from the calculator's model instead of the table.
 */
#include "sheets/altimeter_sheet.h"

#include "core/number_text.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// Exact for whole feet: the product is exact and the division rounds once.
double ShareOf(double maxAltitudeFeet, int percent)
{
    return maxAltitudeFeet * static_cast<double>(percent) / 100.0;
}

std::string PercentNote(int percent)
{
    return "hysteresis " + std::to_string(percent) + " %";
}

// The tolerance of the table point at or below an altitude: between two points the stricter
// one holds.
double ScaleToleranceAt(double altitudeFeet)
{
    // An altitude below the first point takes the first point's tolerance. The loop keeps the last
    // point that fits, so the table must rise: with points at 10,000 and 12,000 ft, 11,000 ft
    // takes the tolerance of 10,000.
    double tolerance = ScaleErrorTable.front().toleranceFeet;
    for (const ScalePoint& point : ScaleErrorTable) {
        if (point.altitudeFeet <= altitudeFeet) {
            tolerance = point.toleranceFeet;
        }
    }
    return tolerance;
}

void CheckSettings(const AltimeterSettings& settings)
{
    const SettingField& max = SettingNamed("maxAltitude");
    const std::string unit(max.unit);
    if (!max.limits->Holds(settings.maxAltitudeFeet)) {
        throw SettingError("the " + SettingNoun(max) + " must be above " +
                           FigureText(max.limits->low) + " " + unit + " and at most " +
                           FigureText(max.limits->high) + " " + unit +
                           ", the last scale-error test point");
    }
    // A fraction of a foot would add a row a reading could not tell from its neighbour.
    if (settings.maxAltitudeFeet != std::round(settings.maxAltitudeFeet)) {
        throw SettingError("the " + SettingNoun(max) + " must be in whole feet, not " +
                           PointText(settings.maxAltitudeFeet));
    }
    if (settings.baroRange) {
        const BaroRange& range = *settings.baroRange;
        // Equal ends are allowed, as a range of a single setting. The negated comparison also
        // refuses a NaN at either end.
        if (!(range.lowInHg <= range.highInHg)) {
            throw SettingError("the " + SettingNoun(SettingNamed("baroRange")) +
                               " must run from its low setting to its high one");
        }
        // The ends count as inside, as they do in Baro(), so a range that passes here leaves that
        // section with at least one row.
        const bool any = std::any_of(BaroScaleTable.begin(), BaroScaleTable.end(), [&](auto& p) {
            return range.lowInHg <= p.settingInHg && p.settingInHg <= range.highInHg;
        });
        if (!any) {
            throw SettingError("no barometric scale test setting (" +
                               FixedText(BaroScaleTable.front().settingInHg, 2) + " to " +
                               FixedText(BaroScaleTable.back().settingInHg, 2) +
                               " inHg) lies within the range " + FigureText(range.lowInHg) +
                               " to " + FigureText(range.highInHg));
        }
    }
}

// Holds references and copies nothing, so the settings, the setup and the calculator must outlive
// it. AltimeterSheet keeps it as a local made after the calculator, which meets that.
struct Builder
{
    const AltimeterSettings& settings;
    const Setup& setup;
    const CalculatorFigures& calc;

    Row Static(double altitudeFeet, double toleranceFeet) const
    {
        return StaticRow(altitudeFeet, toleranceFeet, calc, setup);
    }

    // The published points up to the maximum, then the maximum and the hysteresis altitudes
    // where they fall between points.
    Section Scale() const
    {
        Section section{Test::Scale, {}};
        const double max = settings.maxAltitudeFeet;
        for (const ScalePoint& point : ScaleErrorTable) {
            if (point.altitudeFeet <= max) {
                section.rows.push_back(Static(point.altitudeFeet, point.toleranceFeet));
            }
        }
        // Finds the first row at or above the altitude and either notes it, if it matches, or
        // inserts a new row before it, which keeps the rows rising. Suppose the points are 20,000
        // and 22,000 ft and the maximum is 21,000: the table rows stop at 20,000, no row is found,
        // and 21,000 is added at the end with the tolerance of 20,000.
        const auto mark = [&](double altitudeFeet, const std::string& note) {
            auto at = std::find_if(section.rows.begin(), section.rows.end(),
                                   [&](const Row& row) { return row.pointValue >= altitudeFeet; });
            // Exact comparison works here because the maximum is in whole feet and ShareOf rounds
            // once, so a share that equals a table altitude comes out as that same number and gets
            // no second row.
            if (at == section.rows.end() || at->pointValue != altitudeFeet) {
                // The insertion may move the rows in memory, so the iterator is taken afresh from
                // insert before the note is written through it.
                at = section.rows.insert(at, Static(altitudeFeet, ScaleToleranceAt(altitudeFeet)));
                at->note = note + " (added)";
            } else {
                at->note = note;
            }
        };
        mark(max, SettingNoun(SettingNamed("maxAltitude")));
        mark(ShareOf(max, HysteresisFirstPercent), PercentNote(HysteresisFirstPercent));
        mark(ShareOf(max, HysteresisSecondPercent), PercentNote(HysteresisSecondPercent));
        // Runs after the marks so that the added rows get their uncertainty as well, each with the
        // pressure slope at its own altitude.
        for (Row& row : section.rows) {
            AddUncertainty(row, StaticPressurePerFoot(calc, row.pointValue), setup);
        }
        return section;
    }

    Section Hysteresis() const
    {
        Section section{Test::Hysteresis, {}};
        for (int percent : {HysteresisFirstPercent, HysteresisSecondPercent}) {
            // Uses the same ShareOf as Scale(), so each altitude here equals a row of the scale
            // section exactly.
            Row row = Static(ShareOf(settings.maxAltitudeFeet, percent), HysteresisToleranceFeet);
            row.note = std::to_string(percent) + " % of maximum";
            section.rows.push_back(std::move(row));
        }
        return section;
    }

    static Section AfterEffect()
    {
        Row row;
        row.note = "at atmospheric pressure";
        row.tolerance = AfterEffectToleranceFeet;
        return {Test::AfterEffect, {row}};
    }

    Section Friction() const
    {
        Section section{Test::Friction, {}};
        for (const FrictionPoint& point : FrictionTable) {
            // Points above the maximum are left out; a maximum below the first friction point
            // gives a section without rows.
            if (point.altitudeFeet <= settings.maxAltitudeFeet) {
                section.rows.push_back(Static(point.altitudeFeet, point.toleranceFeet));
            }
        }
        return section;
    }

    Section CaseLeak() const
    {
        return {Test::CaseLeak, {Static(CaseLeakAltitudeFeet, CaseLeakToleranceFeet)}};
    }

    Section Baro() const
    {
        Section section{Test::Baro, {}};
        for (const BaroPoint& point : BaroScaleTable) {
            // Without a range each setting in the table gets a row. These rows carry the published
            // difference in feet and no pressure to set.
            if (settings.baroRange && (point.settingInHg < settings.baroRange->lowInHg ||
                                       point.settingInHg > settings.baroRange->highInHg)) {
                continue;
            }
            Row row;
            row.point = core::FormatPattern(point.settingInHg, "0.00");
            row.pointValue = point.settingInHg;
            row.published = point.differenceFeet;
            row.tolerance = BaroScaleToleranceFeet;
            section.rows.push_back(std::move(row));
        }
        return section;
    }
};

} // namespace

Sheet AltimeterSheet(const SheetDocument& document)
{
    const AltimeterSettings& settings = document.altimeter;
    CheckSetup(document.setup);
    CheckSettings(settings);
    const CalculatorFigures calc(document.setup.pressureUnit);
    const Builder builder{settings, document.setup, calc};
    Sheet sheet = NewSheet(SheetKind::Altimeter, document.record, document.setup, calc);
    sheet.maxAltitudeFeet = settings.maxAltitudeFeet;
    sheet.sections = {builder.Scale(),    builder.Hysteresis(), Builder::AfterEffect(),
                      builder.Friction(), builder.CaseLeak(),   builder.Baro()};
    // The encoder section starts without rows, and its presence alone records that the test was
    // asked for.
    if (settings.encoder) {
        sheet.sections.push_back(Section{Test::Encoder, {}});
    }
    Grade(sheet, {});
    return sheet;
}

double ModelBaroDifferenceFeet(double settingInHg)
{
    const CalculatorFigures calc(PressureUnit::InHg);
    // The reference comes first, so the result is 0 at the reference setting and positive above
    // it, since pressure altitude falls as pressure rises. The calculator is made in inHg because
    // both settings are in that unit, whatever unit a sheet uses.
    return calc.PressureAltitudeFeet(BaroReferenceSettingInHg) -
           calc.PressureAltitudeFeet(settingInHg);
}

} // namespace sheets
