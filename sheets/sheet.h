// A test sheet as data: the record at its head, the test conditions, and sections of rows, each
// row a test point with what to set, what is allowed and, once graded, what the instrument read
// and the verdict. A sheet is built from its settings (altimeter_sheet.h, leak_sheet.h,
// airspeed_sheet.h) and graded from readings kept per (test, point) key (grading.h), so a
// window can change a setting or a reading and simply build and grade again.
#pragma once

#include "core/altitude_code.h"

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sheets {

// A fault in what the user gave a sheet (a setting, a readings file, a sheet file); what() says
// it in one line for the user.
class InputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class SheetKind
{
    Altimeter,
    Leak,
    Airspeed,
    Overspeed,
    Vsi,
};

// The kinds of sheet, in the order a user is offered them.
struct SheetKindFacts
{
    SheetKind kind;
    std::string_view title; // "Altimeter system test"
    std::string_view name;  // on the command line and in sheet files: "altimeter"
    std::string_view rule;  // what the test follows, named on the sheet's first line
};
inline constexpr std::array<SheetKindFacts, 5> SheetKinds = {{
    {SheetKind::Altimeter, "Altimeter system test", "altimeter",
     "14 CFR 91.411 and Part 43 Appendix E"},
    {SheetKind::Leak, "Static system leak test", "leak", "14 CFR 25.1325(c)"},
    {SheetKind::Airspeed, "Airspeed indicator test", "airspeed",
     "the instrument's component maintenance manual"},
    {SheetKind::Overspeed, "Overspeed warning test", "overspeed", "14 CFR 25.1303(c)(1)"},
    {SheetKind::Vsi, "Vertical speed indicator test", "vsi",
     "the instrument's manual or the test set's calibration table"},
}};
const SheetKindFacts& FactsOf(SheetKind kind);
// The name of a kind ("altimeter"), and back.
std::string_view KindName(SheetKind kind);
std::optional<SheetKind> KindNamed(std::string_view name);

// The tests, each one section of a sheet and one name in a readings file.
enum class Test
{
    Scale,
    Hysteresis,
    AfterEffect,
    Friction,
    CaseLeak,
    Baro,
    Encoder,
    Airspeed,
    Leak,
    Overspeed,
    Vsi,
};

// The name of a test in readings files ("after-effect"), and back.
std::string_view TestName(Test test);
std::optional<Test> TestNamed(std::string_view name);
// Whether the test takes a second reading (after vibration, after 1 minute, ...).
bool HasSecondReading(Test test);

// A row's verdict; None until its readings are in.
enum class Verdict
{
    None,
    Pass,
    Fail,
};
// A section's or a sheet's: PASS when every row has its readings and passes, FAIL when any row
// fails, INCOMPLETE otherwise.
enum class Overall
{
    Pass,
    Fail,
    Incomplete,
};
std::string_view VerdictWord(Verdict verdict); // "PASS", "FAIL" or "—"
std::string_view OverallWord(Overall overall); // "PASS", "FAIL" or "INCOMPLETE"

// What the readings file says for one (test, point) key.
struct Reading
{
    double first = 0.0;
    std::optional<double> second;
    // The encoder's output as read off its lines, when it was: second is then the altitude of
    // the code's band, graded as a typed altitude is.
    std::optional<core::AltitudeCode> code = {};

    bool operator==(const Reading&) const = default;
};
struct ReadingKey
{
    Test test;
    std::string point; // the row's point text, as the sheet shows it

    auto operator<=>(const ReadingKey&) const = default;
};
using Readings = std::map<ReadingKey, Reading>;

// The pressures a controller applied at a row once they were in limits, in the sheet's pressure
// unit: the static pressure (an airspeed row's static line) and, for an airspeed row, the total.
// Kept to show what was applied beside what was to be set; grading never looks at them.
struct AppliedPressure
{
    double staticPressure = 0.0;
    std::optional<double> totalPressure;

    bool operator==(const AppliedPressure&) const = default;
};
using AppliedPressures = std::map<ReadingKey, AppliedPressure>;

// The rate a controller moved a row at while its reading was taken: an overspeed row's ramp in
// kt/min of airspeed, a vertical speed row's rate as measured once held, in ft/min of pressure
// altitude (a descent negative). Kept to show beside the readings, as the applied pressures are;
// grading never looks at them.
using AppliedRates = std::map<ReadingKey, double>;

// The head of the sheet; free texts as the technician gives them.
// The head of the sheet: what a record of maintenance names (the aircraft, the instrument, the
// test equipment and its calibration, who did the work and when); free texts as the technician
// gives them, but the dates are calendar dates YYYY-MM-DD or empty.
struct Record
{
    std::string aircraft; // registration
    std::string instrumentPart;
    std::string instrumentSerial;
    std::string testSet; // model
    std::string testSetSerial;
    std::string testSetDue; // the test set's calibration due date
    std::string technician;
    std::string certificate; // the technician's certificate type and number
    std::string date;

    bool operator==(const Record&) const = default;
};

// The warning a calibration due before the test date puts at the head of the record; empty
// when the calibration is in date or either date is not given.
std::string CalibrationWarning(const Record& record);

// Whether text is a real calendar date written YYYY-MM-DD ("2024-02-29", not "2023-02-29").
bool IsCalendarDate(std::string_view text);

// A sheet's pressure unit: one row of the calculator's pressure unit table, in the order its unit
// label cycles through them. Named on the command line and in sheet files by the row's option
// (PressureUnitNamed, and RowOf for its row, in calculator_figures.h).
enum class PressureUnit
{
    InHg,
    Psi,
    Hpa,
    MmHg,
};

// What every sheet is set up with: the pressure unit, the height of
// the instrument's port above the test set's pressure reference, the air temperature in the
// hose, and the test set's uncertainty in the pressure unit.
struct Setup
{
    PressureUnit pressureUnit = PressureUnit::InHg;
    double headHeightFeet = 0.0;
    double hoseTemperatureCelsius = 15.0;
    std::optional<double> setUncertainty;

    bool operator==(const Setup&) const = default;
};

// An airspeed tolerance that holds from fromKnots up to the next step's speed.
struct ToleranceStep
{
    double fromKnots = 0.0;
    double toleranceKnots = 0.0;

    bool operator==(const ToleranceStep&) const = default;
};

// The pressures to set for a row: the calculator's text for the point (target) and the text
// corrected for the head height (set), equal without one. Airspeed rows set two pressures.
struct Pressures
{
    std::string target;
    std::string set;
    // set before it is shown: the target's figure corrected for the head height, the target's
    // figure itself without one. The target is the calculator's shown figure, so only the head
    // correction is unrounded, and rounded to the digits of set this gives set exactly.
    double setValue = 0.0;
};

// An overspeed row's limits at its altitude, in knots CAS unless said otherwise.
struct SpeedLimit
{
    bool machCritical = false;  // MMO is the limit there, not VMO
    double envelopeKnots = 0.0; // the lower of VMO and MMO's airspeed: the normal envelope's edge
    double mach = 0.0;          // the warning limit as a Mach number, as shown
    std::optional<double> lowestKnots; // a warning below it fails, as shown
    std::string note;                  // the builder's; grading adds its own after it
};

struct Row
{
    std::string point; // the key text: an altitude in feet, a setting in inHg, a speed in kt
    double pointValue = 0.0;
    std::string
        note; // its part in the test (maximum altitude, hysteresis point), "added" off the table
    std::optional<Pressures> pressure;      // static, or impact for airspeed rows
    std::optional<Pressures> totalPressure; // airspeed rows
    double tolerance = 0.0;                 // the allowed size of the graded figure
    std::optional<double> published;        // baro: the published difference
    std::optional<SpeedLimit> speedLimit;   // overspeed rows; tolerance is the warning limit

    // The test uncertainty at this point, in feet (knots), and tolerance / uncertainty.
    std::optional<double> uncertainty;
    std::optional<double> ratio;
    bool lowRatio = false; // a warning, never a failure

    // Filled by grading.
    std::optional<Reading> reading;
    std::optional<double> compared;     // hysteresis: the scale reading at the same altitude
    std::optional<double> result;       // the graded figure: error, difference, change or loss
    std::optional<double> pressureRate; // leak: the net loss as a pressure change per minute
    Verdict verdict = Verdict::None;
};

struct Section
{
    Test test;
    std::vector<Row> rows;
    Overall overall = Overall::Incomplete;
};

// A leak sheet's figures beyond its one row.
struct LeakFigures
{
    double elevationFeet = 0.0;
    std::optional<double> cabinDifferentialPsi;
    std::optional<double> differentialAltitudeFeet; // where static pressure is sea level's less it
    std::optional<double> fieldPressure;            // the day's, in the sheet's pressure unit
    double minutes = 1.0;
    double setLeakFeetPerMinute = 0.0;
    std::optional<double> givenLossFeet; // the loss in 1 minute, given instead of two readings
    double pressurePerFoot = 0.0;        // how fast static pressure falls with altitude there
    double allowedRate = 0.0;            // the allowed loss as a pressure change per minute
};

struct Sheet
{
    SheetKind kind = SheetKind::Altimeter;
    Record record;
    Setup setup;
    std::string pressureUnitName;
    std::string altitudeUnitName;
    std::string airspeedUnitName;
    std::optional<double> maxAltitudeFeet;         // altimeter sheets: the maximum altitude tested
    std::optional<double> airspeedAltitudeFeet;    // airspeed sheets
    std::optional<Pressures> staticPressure;       // airspeed sheets: at that altitude
    std::vector<ToleranceStep> airspeedTolerances; // airspeed sheets
    // Overspeed sheets: the crossover of VMO and MMO; a vertical speed sheet's altitude is
    // airspeedAltitudeFeet and its tolerances by rate size are rateTolerances.
    std::optional<double> crossoverFeet;
    std::optional<double> crossoverHpa;
    std::optional<double> vmoKnots;
    std::optional<double> mmo;
    std::optional<double> lowestTripKnots;
    std::optional<double> lowestTripMach;
    std::vector<ToleranceStep> rateTolerances;
    LeakFigures leak; // leak sheets
    std::vector<Section> sections;

    // From the document, as built; grading keeps them.
    AppliedPressures applied;
    AppliedRates appliedRates;

    // Filled by grading.
    Readings readings;
    Overall overall = Overall::Incomplete;
};

// The sheet's title ("Altimeter system test").
std::string_view SheetTitle(SheetKind kind);
// A section's title ("Scale error").
std::string_view SectionTitle(Test test);

const Section* FindSection(const Sheet& sheet, Test test);
Section* FindSection(Sheet& sheet, Test test);

// The rows a reading of test may name on this sheet: the section's rows, for the encoder the
// scale-error altitudes and any other it was read at. Empty when the sheet has no such test.
std::vector<const Row*> PointsFor(const Sheet& sheet, Test test);
// The altitude an encoder reading's point names when it is none of the rows: the point's
// number, when the point is written as PointText writes it and lies within the altitudes the
// calculator takes.
std::optional<double> EncoderPointValue(const std::string& point);

// The key text of a point: the shortest decimal text of the value ("16493.6", "-1000").
std::string PointText(double value);
// Whether a point read from a file names the point of a row: equal but for the last digits a
// double cannot hold, so "16400.0" and "1.64e4" name the row 16400. Two points of a sheet that
// are the same point by this cannot be told apart by a reading.
bool SamePoint(double read, double point);

// The unit a point of test is named in: inHg for a barometric setting, the sheet's airspeed
// unit for an airspeed, its altitude unit for the rest.
std::string PointUnit(const Sheet& sheet, Test test);

} // namespace sheets
