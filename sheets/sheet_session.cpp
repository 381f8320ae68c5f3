/*
 * Keeps one test sheet in step across three layers: the document, the sheet built from its
 * settings, and a graded copy of that sheet. Readings are put in the document, and Regrade then
 * copies the built sheet and grades the copy from them. The list of reading places comes from the
 * graded sheet's form and gives the order for going on to the next reading. Readings, applied
 * pressures, rates and moves are refused or ignored while the signed flag is set; loading,
 * settings and the record do not look at it.
 */
#include "sheets/sheet_session.h"

#include "sheets/bench_pressures.h"
#include "sheets/grading.h"
#include "sheets/layout.h"
#include "sheets/published_tables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sheets {

namespace {

std::string Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    // Emptiness is tested again because a text of blanks alone was used up by the first loop, and
    // back() of an empty view is undefined.
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// value (none to clear) as the reading of place; an encoder output typed as a code keeps the
// code beside its altitude.
void PutReading(EnteredReadings& readings, const ReadingPlace& place, std::optional<double> value,
                std::optional<core::AltitudeCode> code)
{
    // A row's two readings share one entry, so the change starts from what the row already holds;
    // a fresh entry would lose the other reading.
    EnteredReading entered;
    if (const auto found = readings.find(place.key); found != readings.end()) {
        entered = found->second;
    }
    (place.which == 1 ? entered.first : entered.second) = value;
    // Only the second reading carries a code: writing the first leaves the code alone, and
    // clearing the second takes its code with it.
    if (place.which == 2) {
        entered.code = value ? code : std::nullopt;
    }
    // A row with neither reading left gives up its entry altogether, rather than staying in the
    // map empty.
    if (!entered.first && !entered.second) {
        readings.erase(place.key);
    } else {
        readings[place.key] = entered;
    }
}

} // namespace

std::vector<ReadingPlace> ReadingPlaces(const Sheet& sheet)
{
    std::vector<ReadingPlace> places;
    // The nesting sets the order of work: a row's readings are taken across its columns before the
    // next row begins. After and NextUnread rely on it.
    for (const LaidSection& section : LayOutForm(sheet).sections) {
        for (const LaidRow& row : section.rows) {
            for (const LaidColumn& column : section.columns) {
                if (const int which = ReadingOf(column.id); which != 0) {
                    places.push_back({{section.test, row.point}, which});
                }
            }
        }
    }
    return places;
}

std::optional<FarReading> FarFromPoint(const Sheet& sheet, const ReadingPlace& place, double value)
{
    // A leak row's readings are wherever the test altitude put the altimeter, and the after
    // effect's wherever the field is: neither has a point to be far from.
    if (place.key.test == Test::Leak || place.key.test == Test::AfterEffect ||
        place.key.point.empty()) {
        return std::nullopt;
    }
    const Section* section = FindSection(sheet, place.key.test);
    if (section == nullptr) {
        return std::nullopt;
    }
    const auto row = std::find_if(section->rows.begin(), section->rows.end(),
                                  [&](const Row& r) { return r.point == place.key.point; });
    // Written as a negated comparison so that a NaN tolerance is turned away along with zero and
    // negative ones; with a tolerance of zero every deviation would count as far.
    if (row == section->rows.end() || !(row->tolerance > 0.0)) {
        return std::nullopt;
    }
    FarReading far{row->pointValue, row->tolerance,
                   place.key.test == Test::Airspeed ? sheet.airspeedUnitName
                                                    : sheet.altitudeUnitName};
    if (place.key.test == Test::Baro) {
        if (!row->published) {
            return std::nullopt;
        }
        // A barometric row is measured from its published difference instead of its point, and
        // without one there is nothing to compare with.
        far.expected = *row->published;
    }
    // Strictly more than the limit: with 1000 expected and a tolerance of 20, a reading of 1200
    // passes and 1201 is far.
    if (std::fabs(value - far.expected) > FarReadingTolerances * far.tolerance) {
        return far;
    }
    return std::nullopt;
}

SheetDocument NextTestOf(SheetDocument document, const std::string& date)
{
    // The pressures a controller held belong to the readings taken at them: kept on a sheet
    // without those readings, they would stand as applied in a test not yet run.
    document.readings.clear();
    document.applied.clear();
    document.appliedRates.clear();
    // With no place kept, loading the new document starts the technician at its first unread
    // reading.
    document.current.reset();
    document.record.date = date;
    return document;
}

SheetSession::SheetSession(const SheetDocument& document)
{
    Load(document);
}

void SheetSession::Load(const SheetDocument& document)
{
    // BuildSheet runs before the other Load touches any member, so when it throws the session
    // still holds its former sheet.
    Load(document, BuildSheet(document));
}

void SheetSession::Load(const SheetDocument& document, Sheet built)
{
    m_document = document;
    m_built = std::move(built);
    // The order matters: grading needs the new document and built sheet, the places are read from
    // the graded sheet, and PlaceToGoOn looks in the new places. The signed flag stays as it was,
    // so the caller sets it with MarkSigned.
    Regrade();
    m_places = ReadingPlaces(m_graded);
    m_document.current = PlaceToGoOn();
}

void SheetSession::Regrade()
{
    // Grading starts from an ungraded copy each time, so nothing worked out from a reading since
    // cleared or changed can remain.
    m_graded = m_built;
    Grade(m_graded, ReadingsToGrade(m_document.readings));
}

std::optional<SheetDocument> SheetSession::Typed(const ReadingPlace& place,
                                                 std::string_view text) const
{
    const std::string trimmed = Trimmed(text);
    const TypedReading reading = ReadingFromText(trimmed, TakesCode(place.key.test, place.which));
    // Empty text skips the fault check because it means clearing the reading, not a mistyped one.
    if (!trimmed.empty() && reading.fault != ReadingFault::None) {
        return std::nullopt;
    }
    // The change is made on a copy, so the session's own document is untouched while typing goes
    // on.
    SheetDocument typed = m_document;
    PutReading(typed.readings, place, trimmed.empty() ? std::nullopt : reading.value, reading.code);
    return typed;
}

Entry SheetSession::Enter(const ReadingPlace& place, std::string_view text, bool farConfirmed)
{
    Entry entry;
    const std::string trimmed = Trimmed(text);
    if (m_signed) {
        entry.result = EntryResult::Refused; // nothing reaches a signed sheet
        return entry;
    }
    if (!trimmed.empty()) {
        entry.reading = ReadingFromText(trimmed, TakesCode(place.key.test, place.which));
        if (entry.reading.fault != ReadingFault::None) {
            entry.result = EntryResult::Refused;
            return entry;
        }
        // The value is there to dereference because a text with a fault has already returned. The
        // far reading goes back to the caller, who may ask and call again with farConfirmed.
        entry.far = FarFromPoint(m_graded, place, *entry.reading.value);
        if (entry.far && !farConfirmed) {
            entry.result = EntryResult::Far;
            return entry;
        }
    }
    PutReading(m_document.readings, place, trimmed.empty() ? std::nullopt : entry.reading.value,
               entry.reading.code);
    Regrade();
    if (!trimmed.empty()) {
        // After the last reading the technician stays on it. Clearing a reading does not move the
        // place, so the row can be typed again.
        m_document.current = After(place).value_or(place);
    }
    entry.result = EntryResult::Entered;
    return entry;
}

void SheetSession::PutMeasured(const ReadingKey& key, const EnteredReading& reading)
{
    if (m_signed) {
        return; // nothing reaches a signed sheet
    }
    // Replaces the row's whole entry, both readings and the code; a caller that wants to keep part
    // of it must pass that part in.
    m_document.readings[key] = reading;
    Regrade();
}

void SheetSession::RecordApplied(const ReadingKey& key, const AppliedPressure& applied)
{
    if (m_signed) {
        throw InputError("the sheet is signed");
    }
    // The qualifier is needed: inside the class the plain name finds this member instead of the
    // free function. Regrade must follow, as it copies m_built.
    sheets::RecordApplied(m_document, m_built, key, applied);
    Regrade();
    m_places = ReadingPlaces(m_graded);
}

void SheetSession::RecordAppliedRate(const ReadingKey& key, double rate)
{
    if (m_signed) {
        throw InputError("the sheet is signed");
    }
    sheets::RecordAppliedRate(m_document, m_built, key, rate);
    Regrade();
}

void SheetSession::PutWarningHeard(const ReadingKey& key, double casKnots,
                                   const AppliedPressure& applied, double knotsPerMinute)
{
    if (m_signed) {
        throw InputError("the sheet is signed");
    }
    const ReadingPlace place{key, 1};
    if (key.test != Test::Overspeed || !TakesReading(place)) {
        throw InputError("a warning is heard only on an overspeed row of the sheet");
    }
    // Every check before anything is kept, so that a refusal leaves the row as it was.
    for (const std::string& fault :
         {AppliedFault(m_built, key, applied), AppliedRateFault(m_built, key, knotsPerMinute)}) {
        // An empty string from either check means that nothing is wrong.
        if (!fault.empty()) {
            throw InputError("what the controller applied " + fault);
        }
    }
    const std::string text = WarningReadingText(casKnots);
    const TypedReading reading = ReadingFromText(text, false);
    // Enter reports a refusal only in its result, which is not looked at below, so the text is
    // parsed here first, before the pressures and rate are kept.
    if (reading.fault != ReadingFault::None) {
        throw InputError("the airspeed measured, " + text + " kt, is no reading");
    }
    // The free functions are called instead of the session's own methods, so that the one Regrade
    // inside Enter covers pressures, rate and reading together.
    sheets::RecordApplied(m_document, m_built, key, applied);
    sheets::RecordAppliedRate(m_document, m_built, key, knotsPerMinute);
    // Measured, not typed: no slip of the keyboard to ask about however far it lies.
    Enter(place, text, true);
}

void SheetSession::PutLeakMeasured(const ReadingKey& key, double held, double startPressure,
                                   double endPressure)
{
    // Comes first because it throws when the sheet refuses the pressure, before any reading
    // changes. It also regrades, so LeakReadingsOf below works from a sheet that has the held
    // pressure.
    RecordApplied(key, {held, std::nullopt});
    EnteredReading reading;
    if (const auto found = m_document.readings.find(key); found != m_document.readings.end()) {
        reading = found->second;
    }
    PutMeasured(key, LeakReadingsOf(m_graded, startPressure, endPressure, reading));
}

bool SheetSession::HasReading(const ReadingKey& key) const
{
    const auto found = m_document.readings.find(key);
    // Finding the key is not enough: PutMeasured stores an entry as given, even one with neither
    // reading.
    return found != m_document.readings.end() &&
           (found->second.first.has_value() || found->second.second.has_value());
}

bool SheetSession::TakesReading(const ReadingPlace& place) const
{
    return std::find(m_places.begin(), m_places.end(), place) != m_places.end();
}

bool SheetSession::TakesFromController(const ReadingKey& key) const
{
    return !m_signed && ShownPressuresToSet(m_graded, key).has_value();
}

std::optional<RampPlan> SheetSession::RampAt(const ReadingKey& key) const
{
    if (m_signed || !ShownPressuresToSet(m_graded, key)) {
        return std::nullopt;
    }
    return RampOf(m_graded, key);
}

std::optional<RateHoldPlan> SheetSession::RateHoldAt(const ReadingKey& key) const
{
    if (m_signed) {
        return std::nullopt;
    }
    return RateHoldOf(m_graded, key);
}

std::optional<ReadingPlace>
SheetSession::NextRowToSet(const std::optional<ReadingKey>& from,
                           const std::optional<ReadingKey>& lastSet) const
{
    // When from is empty or not on the sheet this finds the end, and the result is none; the
    // search does not fall back to the first row.
    auto next = std::find_if(m_places.begin(), m_places.end(),
                             [&](const ReadingPlace& place) { return place.key == from; });
    // Rows are compared by key, so both places of the row last set are passed over. With rows A, B
    // and C, standing on B after setting B, the search goes on to C; it does not wrap round to A.
    next = std::find_if(next, m_places.end(), [&](const ReadingPlace& place) {
        return !(place.key == from && lastSet == from) &&
               ShownPressuresToSet(m_graded, place.key).has_value() && !HasReading(place.key);
    });
    if (next == m_places.end()) {
        return std::nullopt;
    }
    return *next;
}

std::optional<ReadingKey> SheetSession::LeakRow(const std::optional<ReadingKey>& focused) const
{
    const auto isLeak = [](Test test) { return test == Test::Leak || test == Test::CaseLeak; };
    if (focused && isLeak(focused->test)) {
        return focused;
    }
    for (const ReadingPlace& place : m_places) {
        if (isLeak(place.key.test)) {
            return place.key;
        }
    }
    return std::nullopt;
}

double SheetSession::LeakMinutes(const ReadingKey& key) const
{
    return key.test == Test::Leak ? m_document.leak.minutes : CaseLeakMinutes;
}

std::optional<ReadingPlace> SheetSession::NextUnread() const
{
    for (const ReadingPlace& place : m_places) {
        if (place.key.test == Test::Encoder) {
            continue;
        }
        const auto found = m_document.readings.find(place.key);
        const bool read = found != m_document.readings.end() &&
                          (place.which == 1 ? found->second.first : found->second.second);
        if (!read) {
            return place;
        }
    }
    // Reached when only encoder readings, or none, are left to take. None is returned only for a
    // sheet without places.
    if (!m_places.empty()) {
        return m_places.front();
    }
    return std::nullopt;
}

std::optional<ReadingPlace> SheetSession::After(const ReadingPlace& place) const
{
    const auto at = std::find(m_places.begin(), m_places.end(), place);
    // A place not on the sheet is tested first, since stepping past the end iterator is undefined.
    if (at == m_places.end() || at + 1 == m_places.end()) {
        return std::nullopt;
    }
    return *(at + 1);
}

std::optional<ReadingPlace> SheetSession::PlaceToGoOn() const
{
    // The kept place may name a point that a change of settings took off, so it counts only while
    // it is among the places.
    if (m_document.current &&
        std::find(m_places.begin(), m_places.end(), *m_document.current) != m_places.end()) {
        return m_document.current;
    }
    return NextUnread();
}

bool SheetSession::MoveTo(const ReadingPlace& place)
{
    if (m_signed || m_document.current == place) {
        return false;
    }
    m_document.current = place;
    return true;
}

void SheetSession::SetRecord(const Record& record)
{
    // All three copies take the record. If m_built kept the old one, the next Regrade would copy
    // it back into the graded sheet.
    m_document.record = record;
    m_built.record = record;
    m_graded.record = record;
}

SettingsChange SheetSession::PrepareSettings(SheetDocument next) const
{
    SettingsChange change;
    change.built = BuildSheet(next);
    change.off = ReadingsOffSheet(next, change.built);
    // Moved last, because the built sheet and the list of readings to drop are both worked out
    // from next.
    change.next = std::move(next);
    return change;
}

void SheetSession::ApplySettings(SettingsChange change)
{
    // Dropped before loading, so that grading and the search for the next place see only readings
    // that stay. The change replaces the whole document: a reading entered since next was copied
    // is not in it.
    DropReadings(change.next, change.off);
    Load(change.next, std::move(change.built));
}

} // namespace sheets
