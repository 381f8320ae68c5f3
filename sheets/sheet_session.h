// The working sheet of one test-sheet window, without widgets, as the calculator's Session holds
// its six values: the document, the sheet built from it and graded, the reading places in the
// order they are taken, where the technician is and whether the sheet is signed. Its moves are
// the technician's (type, enter, go on to the next unread reading, change settings, open,
// restore, record an applied pressure, sign), and each builds and grades at most once. The
// recovery file keeps Document() (or Typed() while a reading is being typed), so whatever a
// kill leaves is what the session held.
#pragma once

#include "sheets/bench_pressures.h"
#include "sheets/document.h"
#include "sheets/readings.h"
#include "sheets/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheets {

// The reading places of a sheet in the order they are taken: the rows of its form, and in each
// row the columns that take a reading.
std::vector<ReadingPlace> ReadingPlaces(const Sheet& sheet);

// A reading this many tolerances or more from what its point leads one to expect is more likely
// a slip (a digit too many, the row above) than an instrument that far out, so it is entered
// only once the technician confirms it.
inline constexpr double FarReadingTolerances = 10.0;

// What a far reading is measured from: the point (the published difference on a barometric
// row), and the row's tolerance, both in the unit the reading is read in.
struct FarReading
{
    double expected = 0.0;
    double tolerance = 0.0;
    std::string unitName;
};
// How far value, typed at place, lies from its point, when more than FarReadingTolerances times
// the row's tolerance; none for a row without a point to measure from (after effect, leak).
std::optional<FarReading> FarFromPoint(const Sheet& sheet, const ReadingPlace& place, double value);

// A new sheet for the next test of the same instrument: the record and the settings of document,
// dated date, without its readings, the pressures applied for them or the place they stopped at.
SheetDocument NextTestOf(SheetDocument document, const std::string& date);

enum class EntryResult
{
    Entered,
    Refused, // not a reading: reading.fault says why
    Far,     // a reading, far from its point: entered only when confirmed
};
struct Entry
{
    EntryResult result = EntryResult::Entered;
    TypedReading reading;
    std::optional<FarReading> far;
};

// A change of settings, built and ready to take: the readings it would drop are asked about
// before Apply.
struct SettingsChange
{
    SheetDocument next;
    Sheet built;
    std::vector<ReadingKey> off; // readings and applied pressures the change takes off the sheet
};

class SheetSession
{
public:
    // Throws SettingError when the document's sheet cannot be built.
    explicit SheetSession(const SheetDocument& document = {});

    const SheetDocument& Document() const { return m_document; }
    const Sheet& Built() const { return m_built; } // without readings
    const Sheet& Graded() const { return m_graded; }
    // The sheet's readings in the order they are taken.
    const std::vector<ReadingPlace>& Places() const { return m_places; }
    bool IsSigned() const { return m_signed; }

    // A document opened, restored or begun: built and graded, and the technician where the
    // document left off (PlaceToGoOn). Throws SettingError when its sheet cannot be built, and
    // the session is then as it was.
    void Load(const SheetDocument& document);
    // The same with a document whose sheet is already built from it.
    void Load(const SheetDocument& document, Sheet built);

    // The document as it would be with text, typed at place but not entered yet, entered; none
    // when text is no reading yet ("-"), which adds nothing.
    std::optional<SheetDocument> Typed(const ReadingPlace& place, std::string_view text) const;
    // Enters text (trimmed; empty clears the reading) at place. An entered reading moves the
    // technician on to the reading after it in the same change, so that a recovery file written
    // after it names the next reading only together with this one. A text that is no reading,
    // and a far one not confirmed, change nothing.
    Entry Enter(const ReadingPlace& place, std::string_view text, bool farConfirmed = false);
    // A reading measured for key (a leak test's two), put in as typed ones are; regrades. A
    // signed sheet takes none.
    void PutMeasured(const ReadingKey& key, const EnteredReading& reading);
    // Keeps what a controller applied at key; throws InputError when the sheet takes no such
    // pressure there, or is signed.
    void RecordApplied(const ReadingKey& key, const AppliedPressure& applied);
    // Keeps the rate a controller moved the row at key at; throws InputError when the sheet takes
    // no such rate there (AppliedRateFault), or is signed.
    void RecordAppliedRate(const ReadingKey& key, double rate);
    // The overspeed warning heard at key while a ramp raised the airspeed at knotsPerMinute: the
    // measured airspeed entered as the reading, as if typed (WarningReadingText), and the
    // pressures applied then and the ramp's rate kept with the row, in one change. Throws
    // InputError, changing nothing, when the row is no overspeed row, the sheet is signed or
    // RecordApplied or RecordAppliedRate would refuse.
    void PutWarningHeard(const ReadingKey& key, double casKnots, const AppliedPressure& applied,
                         double knotsPerMinute);
    // A leak test measured at key: the pressure held before it kept as applied, and its start
    // and end pressures as the two readings, read as the altimeter shows them (an encoder code
    // kept with the row stays). Throws InputError as RecordApplied does, changing nothing.
    void PutLeakMeasured(const ReadingKey& key, double held, double startPressure,
                         double endPressure);

    // Whether the row at key has a reading, either of its two.
    bool HasReading(const ReadingKey& key) const;
    // Whether place is one of the sheet's readings (a leak's loss given in the settings takes
    // no second reading).
    bool TakesReading(const ReadingPlace& place) const;
    // Whether what a controller held at key is kept: a row of the sheet with a pressure to set,
    // on a sheet not signed. A row taken off the sheet while it was being set keeps nothing.
    bool TakesFromController(const ReadingKey& key) const;
    // The ramp of the overspeed row at key, and the rate hold of the vertical speed row at key,
    // for a controller to move it by; none for a row of another kind, and none once the sheet is
    // signed, as it takes nothing more.
    std::optional<RampPlan> RampAt(const ReadingKey& key) const;
    std::optional<RateHoldPlan> RateHoldAt(const ReadingKey& key) const;
    // The row a controller sets next from the row at from: that row itself unless it is the
    // one last set (after Enter the technician already stands on the next row to read), else
    // the first after it with a pressure to set and no reading. None when no such row is left.
    std::optional<ReadingPlace> NextRowToSet(const std::optional<ReadingKey>& from,
                                             const std::optional<ReadingKey>& lastSet) const;
    // The leak row a controller measures: the one at focused when it is a leak row, else the
    // sheet's first, wherever the technician is; none on a sheet without one.
    std::optional<ReadingKey> LeakRow(const std::optional<ReadingKey>& focused) const;
    // How long the leak test at key holds: a leak sheet's own minutes, or the case leak's.
    double LeakMinutes(const ReadingKey& key) const;

    // The first reading not yet taken (encoder readings are taken only where wanted, so an
    // empty one is no place left off), else the first of the sheet.
    std::optional<ReadingPlace> NextUnread() const;
    // The reading after place in the order they are taken; none after the last.
    std::optional<ReadingPlace> After(const ReadingPlace& place) const;
    // Where the technician was when that reading is on the sheet, else the next unread.
    std::optional<ReadingPlace> PlaceToGoOn() const;
    // The technician moved to place; false when the sheet already was there, or is signed (a
    // signed sheet is looked at, not worked on).
    bool MoveTo(const ReadingPlace& place);

    void SetRecord(const Record& record);
    // next built, with the readings it would drop; throws SettingError when it cannot be built.
    SettingsChange PrepareSettings(SheetDocument next) const;
    // Takes a prepared change, dropping change.off; the place of a point it took off is taken
    // by the next reading to take.
    void ApplySettings(SettingsChange change);

    void MarkSigned(bool isSigned) { m_signed = isSigned; }

private:
    void Regrade();

    SheetDocument m_document;
    Sheet m_built;
    Sheet m_graded;
    std::vector<ReadingPlace> m_places;
    bool m_signed = false;
};

} // namespace sheets
