// The sheet document: everything a technician sets and types for one test sheet (its kind, the
// record, the set-up, the settings of each kind and the readings as entered), with one set of
// defaults, and the one function that builds and grades a sheet from it. The pressures a
// controller applied are kept beside the readings and shown with the pressures to set. The window
// edits a document, the command line fills one from its options and readings file, and the sheet
// file stores one, so every front end shows the same sheet for the same document.
#pragma once

#include "sheets/sheet.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheets {

struct BaroRange
{
    double lowInHg;
    double highInHg;

    bool operator==(const BaroRange&) const = default;
};

// The settings of each kind, kept whichever kind the sheet is, so that a technician who
// switches the kind and back finds them as they were.
struct AltimeterSettings
{
    double maxAltitudeFeet = 20000;
    std::optional<BaroRange> baroRange; // the settings the barometric scale reaches
    bool encoder = true;                // an altitude encoder is tested with the altimeter

    bool operator==(const AltimeterSettings&) const = default;
};

struct LeakSettings
{
    double elevationFeet = 0.0;
    // Without it: the elevation plus 1000 ft, or for a pressurized airplane the altitude
    // whose static pressure is the elevation's less the cabin differential.
    std::optional<double> testAltitudeFeet;
    std::optional<double> cabinDifferentialPsi; // a pressurized airplane
    // The day's pressure at the field, in the sheet's pressure unit: a pressurized airplane's
    // test altitude is then taken from it instead of the standard day at the elevation.
    std::optional<double> fieldPressure;
    double minutes = 1.0;              // between the two readings
    double setLeakFeetPerMinute = 0.0; // the test set's own, taken off the measured
    std::optional<double> lossFeet;    // in 1 minute, instead of two readings

    bool operator==(const LeakSettings&) const = default;
};

struct AirspeedSettings
{
    std::vector<double> pointsKnots;
    double altitudeFeet = 0.0;
    std::vector<ToleranceStep> tolerances; // rising speeds; one step from 0 for a single one

    bool operator==(const AirspeedSettings&) const = default;
};

// The overspeed warning's limits, and where it is checked.
struct OverspeedSettings
{
    // Placeholders within the limits: the command line asks for both.
    double vmoKnots = 300.0;
    double mmo = 0.7;
    std::vector<double> altitudesFeet;
    // A warning below it is a fault of its own (a nuisance warning); one of the two at most.
    std::optional<double> lowestTripKnots;
    std::optional<double> lowestTripMach;

    bool operator==(const OverspeedSettings&) const = default;
};

struct VsiSettings
{
    std::vector<double> ratesFeetPerMinute; // a climb positive, a descent negative
    // The calibration bulletin starts each check at about 2000 ft indicated.
    double altitudeFeet = 2000.0;
    // By the rate's size, rising; ToleranceStep's knots are feet per minute here.
    std::vector<ToleranceStep> tolerances;

    bool operator==(const VsiSettings&) const = default;
};

// What is typed for one (test, point): either reading may come first at the bench.
struct EnteredReading
{
    std::optional<double> first;
    std::optional<double> second;
    // An encoder output typed as a code's lines; second is then the altitude of its band.
    std::optional<core::AltitudeCode> code = {};

    bool operator==(const EnteredReading&) const = default;
};
using EnteredReadings = std::map<ReadingKey, EnteredReading>;

// One reading of the sheet: a test and point, and which of its readings (1 or 2).
struct ReadingPlace
{
    ReadingKey key;
    int which = 1;

    bool operator==(const ReadingPlace&) const = default;
};

struct SheetDocument
{
    SheetKind kind = SheetKind::Altimeter;
    Record record;
    Setup setup;
    AltimeterSettings altimeter;
    LeakSettings leak;
    AirspeedSettings airspeed;
    OverspeedSettings overspeed;
    VsiSettings vsi;
    EnteredReadings readings;
    // In setup.pressureUnit, as are the set uncertainty and the field pressure:
    // ChangePressureUnit converts them with it.
    AppliedPressures applied;
    AppliedRates appliedRates; // overspeed and vertical speed rows only
    // Where the technician was, so that an opened or restored sheet goes on there.
    std::optional<ReadingPlace> current;

    bool operator==(const SheetDocument&) const = default;
};

// The greatest size of an applied pressure, in any pressure unit: far beyond what a test set
// reaches, so only a damaged file or link gives one.
inline constexpr double LargestAppliedPressure = 1e6;
// The greatest size of an applied rate, in kt/min or ft/min: far beyond any ramp or vertical
// speed a test set moves at.
inline constexpr double LargestAppliedRate = 1e5;

// The sheet of the document's kind without readings, with the document's applied pressures.
// Throws SettingError for settings out of bounds, naming the setting.
Sheet BuildSheet(const SheetDocument& document);
// That sheet graded from the readings that have a first value.
Sheet GradedSheet(const SheetDocument& document);
// The readings that have a first value, as grading takes them; an encoder reading without the
// altimeter's takes the scale-error reading at its altitude.
Readings ReadingsToGrade(const EnteredReadings& readings);
// Readings as entered: what a readings file gives, each with its first value.
EnteredReadings EnteredFrom(const Readings& readings);

// The document's readings whose point is not on sheet: those a change of setting would drop.
std::vector<ReadingKey> ReadingsOffSheet(const EnteredReadings& readings, const Sheet& sheet);
// Whether key names one of the sheet's readings; an encoder reading may name any altitude.
bool OnSheet(const ReadingKey& key, const Sheet& sheet);
// The document's readings, applied pressures and applied rates whose point is not on sheet, each
// key once, in key order: an applied pressure is off the sheet once its row sets no pressure
// (PressuresToSetOf), an applied rate once its row is no overspeed or vertical speed row. What a
// change of setting would drop with DropReadings.
std::vector<ReadingKey> ReadingsOffSheet(const SheetDocument& document, const Sheet& sheet);
// Takes the readings, applied pressures and applied rates of keys out of the document.
void DropReadings(SheetDocument& document, const std::vector<ReadingKey>& keys);

// Why sheet takes no such applied pressure at key, or empty when it does: key must name a row
// that sets a pressure, a total pressure is only for a row that sets one, and each figure is
// finite and within LargestAppliedPressure. Said to follow its subject: "is for a point ...".
std::string AppliedFault(const Sheet& sheet, const ReadingKey& key, const AppliedPressure& applied);
// Records what a controller applied at key, in the document and in the sheet built from it (a
// later one replaces it). Throws InputError, changing neither, for what AppliedFault refuses.
void RecordApplied(SheetDocument& document, Sheet& built, const ReadingKey& key,
                   const AppliedPressure& applied);
// Whether the row at key is moved at a rate: an overspeed row (its ramp) or a vertical speed row.
bool TakesRate(const Sheet& sheet, const ReadingKey& key);
// Why sheet takes no such applied rate at key, or empty when it does: key must name a row that
// TakesRate, the rate be a number of at most LargestAppliedRate in size, and a ramp's above 0
// (it only raises the airspeed). Said to follow its subject, as AppliedFault's.
std::string AppliedRateFault(const Sheet& sheet, const ReadingKey& key, double rate);
// Records the rate at key as RecordApplied records a pressure; throws InputError, changing
// nothing, for what AppliedRateFault refuses.
void RecordAppliedRate(SheetDocument& document, Sheet& built, const ReadingKey& key, double rate);

// Sets the document's pressure unit (an index of the calculator's units) and converts its
// figures in that unit to it (the applied pressures, the set uncertainty and a leak sheet's
// field pressure), by the units' definitions: a pressure is the same pressure in any unit. A unit
// that is none of the calculator's is set all the same, for the builder to refuse, and converts
// nothing.
void ChangePressureUnit(SheetDocument& document, PressureUnit pressureUnit);

} // namespace sheets
