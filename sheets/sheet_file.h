// The sheet file: everything a technician sets and types for one test sheet (its kind, the
// record, the set-up, the settings of each kind and the readings), kept as JSON with a format
// name and version. The reader takes any bytes: it returns a document the sheet builders accept
// or throws SheetFileError with one line saying what is wrong, and never more than that.
#pragma once

#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/leak_sheet.h"
#include "sheets/sheet.h"

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sheets {

// what() is one line for the user: "the file is not JSON (...)".
class SheetFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view SheetFileFormat = "velmora-sheet";
inline constexpr int SheetFileVersion = 1;
// Bounds that keep a damaged or hostile file from costing more than a real sheet could.
inline constexpr std::size_t LargestSheetFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t LongestRecordText = 1000;
inline constexpr std::size_t MostReadings = 2000;

// The settings of each kind, kept whichever kind the sheet is, so that a technician who
// switches the kind and back finds them as they were.
struct AltimeterChoices
{
    double maxAltitudeFeet = 20000;
    std::optional<BaroRange> baroRange;

    bool operator==(const AltimeterChoices&) const = default;
};

struct LeakChoices
{
    double elevationFeet = 0.0;
    std::optional<double> testAltitudeFeet;
    std::optional<double> cabinDifferentialPsi;
    double minutes = 1.0;
    double setLeakFeetPerMinute = 0.0;
    std::optional<double> lossFeet;

    bool operator==(const LeakChoices&) const = default;
};

struct AirspeedChoices
{
    std::vector<double> pointsKnots;
    double altitudeFeet = 0.0;
    std::vector<ToleranceStep> tolerances;

    bool operator==(const AirspeedChoices&) const = default;
};

// What is typed for one (test, point): either reading may come first at the bench.
struct EnteredReading
{
    std::optional<double> first;
    std::optional<double> second;

    bool operator==(const EnteredReading&) const = default;
};
using EnteredReadings = std::map<ReadingKey, EnteredReading>;

struct SheetDocument
{
    SheetKind kind = SheetKind::Altimeter;
    Record record;
    Setup setup;
    AltimeterChoices altimeter;
    LeakChoices leak;
    AirspeedChoices airspeed;
    EnteredReadings readings;

    bool operator==(const SheetDocument&) const = default;
};

// The sheet of the document's kind without readings. Throws SettingError as its builder does.
Sheet BuildSheet(const SheetDocument& document);
// That sheet graded from the readings that have a first value.
Sheet GradedSheet(const SheetDocument& document);
// The readings that have a first value, as grading takes them.
Readings ReadingsToGrade(const EnteredReadings& readings);

// The document's readings whose point is not on sheet: those a change of setting would drop.
std::vector<ReadingKey> ReadingsOffSheet(const EnteredReadings& readings, const Sheet& sheet);

// The name of a kind in files ("altimeter"), and back.
std::string_view KindName(SheetKind kind);
std::optional<SheetKind> KindNamed(std::string_view name);

std::string WriteSheetFile(const SheetDocument& document);
// Throws SheetFileError for text that is not a sheet file this version reads, or whose
// settings or readings the sheet refuses.
SheetDocument ReadSheetFile(std::string_view text);

} // namespace sheets
