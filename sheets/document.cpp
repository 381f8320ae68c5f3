/*
 * Builds and grades a sheet from a document, and keeps the document's readings and applied figures
 * in step with the rows that sheet has. BuildSheet picks the builder by kind and copies the
 * applied figures in; GradedSheet then adds the readings. Whether a key belongs is asked of the
 * built sheet, through OnSheet, PressuresToSetOf and TakesRate, both when recording and when
 * looking for entries to drop. The recording functions write to the document and the sheet
 * together, so the two passed in must belong to each other.
 */
#include "sheets/document.h"

#include "core/units.h"
#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/leak_sheet.h"
#include "sheets/overspeed_sheet.h"
#include "sheets/set_points.h"
#include "sheets/vsi_sheet.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace sheets {

namespace {

// The altimeter case leaves the switch for the final return, so the function returns a sheet on
// every path. A new kind without a case of its own would be built as an altimeter sheet.
Sheet SheetOfKind(const SheetDocument& document)
{
    switch (document.kind) {
    case SheetKind::Leak:
        return LeakSheet(document);
    case SheetKind::Airspeed:
        return AirspeedSheet(document);
    case SheetKind::Overspeed:
        return OverspeedSheet(document);
    case SheetKind::Vsi:
        return VsiSheet(document);
    case SheetKind::Altimeter:
        break;
    }
    return AltimeterSheet(document);
}

// The bound itself passes, as does a negative pressure of that size; an infinity is refused.
bool AppliedSize(double pressure)
{
    return std::fabs(pressure) <= LargestAppliedPressure; // false for NaN as well
}

} // namespace

Sheet BuildSheet(const SheetDocument& document)
{
    Sheet sheet = SheetOfKind(document);
    // Both maps are copied whole, including entries for rows the sheet does not have;
    // ReadingsOffSheet is what finds those.
    sheet.applied = document.applied;
    sheet.appliedRates = document.appliedRates;
    return sheet;
}

Sheet GradedSheet(const SheetDocument& document)
{
    Sheet sheet = BuildSheet(document);
    // Grade also rebuilds the encoder rows from the readings, so a graded sheet can have encoder
    // rows at altitudes that the scale-error section lacks.
    Grade(sheet, ReadingsToGrade(document.readings));
    return sheet;
}

Readings ReadingsToGrade(const EnteredReadings& readings)
{
    Readings graded;
    for (const auto& [key, entered] : readings) {
        std::optional<double> first = entered.first;
        // The second value is required before borrowing, so that a blank encoder entry stays out
        // of the result and its row can still be noted as not read. If the scale-error reading is
        // 5010 and the encoder gave 5100, the pair becomes 5010 and 5100, and grading judges a
        // change of 90.
        if (!first && key.test == Test::Encoder && entered.second) {
            // The altimeter read at that altitude during the scale-error test.
            if (const auto scale = readings.find({Test::Scale, key.point});
                scale != readings.end()) {
                // The scale-error entry may itself lack a first value; then first stays empty and
                // the encoder reading is left out below.
                first = scale->second.first;
            }
        }
        if (first) {
            graded[key] = Reading{*first, entered.second, entered.code};
        }
    }
    return graded;
}

// This does not fully undo ReadingsToGrade: a first value borrowed for an encoder reading comes
// back as if it had been typed.
EnteredReadings EnteredFrom(const Readings& readings)
{
    EnteredReadings entered;
    for (const auto& [key, reading] : readings) {
        entered[key] = EnteredReading{reading.first, reading.second, reading.code};
    }
    return entered;
}

// Points are compared as text, so the same altitude written differently matches no row. The check
// for empty rows keeps encoder keys off a sheet for which PointsFor finds no encoder points,
// however valid the altitude.
bool OnSheet(const ReadingKey& key, const Sheet& sheet)
{
    const std::vector<const Row*> rows = PointsFor(sheet, key.test);
    // The encoder may be read at any altitude besides the scale-error ones.
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Row* row) { return row->point == key.point; }) ||
           (key.test == Test::Encoder && !rows.empty() && EncoderPointValue(key.point));
}

std::vector<ReadingKey> ReadingsOffSheet(const EnteredReadings& readings, const Sheet& sheet)
{
    std::vector<ReadingKey> off;
    for (const auto& entry : readings) {
        if (!OnSheet(entry.first, sheet)) {
            off.push_back(entry.first);
        }
    }
    return off;
}

std::vector<ReadingKey> ReadingsOffSheet(const SheetDocument& document, const Sheet& sheet)
{
    std::vector<ReadingKey> off = ReadingsOffSheet(document.readings, sheet);
    for (const auto& entry : document.applied) {
        if (!PressuresToSetOf(sheet, entry.first)) {
            off.push_back(entry.first);
        }
    }
    for (const auto& entry : document.appliedRates) {
        if (!TakesRate(sheet, entry.first)) {
            off.push_back(entry.first);
        }
    }
    // A key can be collected up to three times, once from each map. std::unique removes only
    // neighbouring duplicates, so the sort has to come first.
    std::sort(off.begin(), off.end());
    off.erase(std::unique(off.begin(), off.end()), off.end());
    return off;
}

void DropReadings(SheetDocument& document, const std::vector<ReadingKey>& keys)
{
    for (const ReadingKey& key : keys) {
        // Erasing a key that a map lacks does nothing, so keys found in any one of the three maps
        // can be passed here.
        document.readings.erase(key);
        document.applied.erase(key);
        document.appliedRates.erase(key);
    }
}

std::string AppliedFault(const Sheet& sheet, const ReadingKey& key, const AppliedPressure& applied)
{
    const std::optional<SetPoints> toSet = PressuresToSetOf(sheet, key);
    if (!toSet) {
        // The row is refused either way; OnSheet only chooses the wording, telling a row without a
        // pressure from a point that does not exist.
        return OnSheet(key, sheet) ? "is for a row that sets no pressure"
                                   : "is for a point that is not on the sheet";
    }
    if (applied.totalPressure && !toSet->totalPressure) {
        return "gives a total pressure to a row that sets none";
    }
    if (!AppliedSize(applied.staticPressure) ||
        (applied.totalPressure && !AppliedSize(*applied.totalPressure))) {
        return "holds a pressure that is not a number of at most " +
               FigureText(LargestAppliedPressure) + " in size";
    }
    return {};
}

void RecordApplied(SheetDocument& document, Sheet& built, const ReadingKey& key,
                   const AppliedPressure& applied)
{
    // The check runs before either map is written, which is what leaves both unchanged on a throw.
    // The fault completes the sentence, as in "the applied pressure is for a row that sets no
    // pressure".
    if (const std::string fault = AppliedFault(built, key, applied); !fault.empty()) {
        throw InputError("the applied pressure " + fault);
    }
    document.applied[key] = applied;
    built.applied[key] = applied;
}

bool TakesRate(const Sheet& sheet, const ReadingKey& key)
{
    return (key.test == Test::Overspeed || key.test == Test::Vsi) && OnSheet(key, sheet);
}

std::string AppliedRateFault(const Sheet& sheet, const ReadingKey& key, double rate)
{
    if (!TakesRate(sheet, key)) {
        return OnSheet(key, sheet) ? "is for a row that is not moved at a rate"
                                   : "is for a point that is not on the sheet";
    }
    if (!(std::fabs(rate) <= LargestAppliedRate)) { // false for NaN as well
        return "holds a rate that is not a number of at most " + FigureText(LargestAppliedRate) +
               " in size";
    }
    // Zero and negative rates have passed the size check by now. A vertical speed row keeps them,
    // so -500 is a valid descent there but is refused as an overspeed ramp.
    if (key.test == Test::Overspeed && !(rate > 0.0)) {
        return "holds a ramp that does not raise the airspeed";
    }
    return {};
}

void RecordAppliedRate(SheetDocument& document, Sheet& built, const ReadingKey& key, double rate)
{
    if (const std::string fault = AppliedRateFault(built, key, rate); !fault.empty()) {
        throw InputError("the applied rate " + fault);
    }
    document.appliedRates[key] = rate;
    // The built sheet gets the rate too, so it matches the document without being built again.
    built.appliedRates[key] = rate;
}

// The factor is the ratio of the two units' sizes per inHg. From inHg (1) to hPa (about 33.864) a
// set uncertainty of 0.003 becomes about 0.1016, and the way back divides by the same number.
void ChangePressureUnit(SheetDocument& document, PressureUnit pressureUnit)
{
    // The old unit must be looked up before the last line overwrites it; read afterwards, both
    // rows would be the same and nothing would be converted. Comparing the rows' addresses tells
    // whether the unit changes.
    const core::UnitRow* from = &RowOf(document.setup.pressureUnit);
    const core::UnitRow* to = &RowOf(pressureUnit);
    if (from != to) {
        // Factors in display units per inHg, the base unit.
        const double factor = to->exactFactor / from->exactFactor;
        // Every figure the document holds in the pressure unit: read in the new unit unconverted,
        // a set uncertainty of 0.003 inHg would become 0.003 hPa, and the ratio with it.
        for (std::optional<double>* figure :
             {&document.setup.setUncertainty, &document.leak.fieldPressure}) {
            // figure points to an optional: one star tests whether it holds a value, two reach the
            // number. A blank figure stays blank.
            if (*figure) {
                **figure *= factor;
            }
        }
        // The applied rates are left alone, being in kt/min or ft/min whatever the pressure unit.
        for (auto& entry : document.applied) {
            AppliedPressure& applied = entry.second;
            applied.staticPressure *= factor;
            if (applied.totalPressure) {
                *applied.totalPressure *= factor;
            }
        }
    }
    // Only the document changes; a sheet built earlier still holds figures in the old unit and has
    // to be built again.
    document.setup.pressureUnit = pressureUnit;
}

} // namespace sheets
