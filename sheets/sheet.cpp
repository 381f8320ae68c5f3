/*
 * Answers questions about tests, kinds and sheets: names and titles, sections and their rows,
 * units, and whether a point or date text is well formed. Tests and SheetKinds are constant tables
 * used in two directions, indexed by enum value to get the facts and searched by name to get the
 * value back, so their rows must stand in enum order. The functions keep no state, and the
 * pointers to sections and rows lead into the caller's sheet.
 */
#include "sheets/sheet.h"

#include "core/number_text.h"
#include "sheets/calculator_figures.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <utility>

namespace sheets {

namespace {

struct TestFacts
{
    // Lets TestNamed get from a row found by name back to the enum value.
    Test test;
    std::string_view name;
    std::string_view title;
    bool secondReading;
};

// The rows must follow the order of enum Test, because FactsOf indexes by its value:
// Test::Friction is 3 and takes the fourth row. A row out of place would give a test another one's
// name and title.
constexpr std::array<TestFacts, 11> Tests = {{
    {Test::Scale, "scale", "Scale error", false},
    {Test::Hysteresis, "hysteresis", "Hysteresis", false},
    {Test::AfterEffect, "after-effect", "After effect", true},
    {Test::Friction, "friction", "Friction", true},
    {Test::CaseLeak, "case-leak", "Case leak", true},
    {Test::Baro, "baro", "Barometric scale error", false},
    {Test::Encoder, "encoder", "Encoder agreement", true},
    {Test::Airspeed, "airspeed", "Airspeed scale error", false},
    {Test::Leak, "leak", "Static system leak", true},
    {Test::Overspeed, "overspeed", "Overspeed warning", false},
    {Test::Vsi, "vsi", "Vertical speed scale error", false},
}};

// The row of a facts table with that name, or none.
template <typename Facts, std::size_t N>
const Facts* Named(const std::array<Facts, N>& table, std::string_view name)
{
    // The match is exact, capitals included: "Leak" does not find "leak".
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Facts& facts) { return facts.name == name; });
    return found == table.end() ? nullptr : &*found;
}

const TestFacts& FactsOf(Test test)
{
    return Tests[static_cast<std::size_t>(test)];
}

} // namespace

std::string_view TestName(Test test)
{
    return FactsOf(test).name;
}

std::optional<Test> TestNamed(std::string_view name)
{
    const TestFacts* facts = Named(Tests, name);
    return facts == nullptr ? std::nullopt : std::optional<Test>(facts->test);
}

bool HasSecondReading(Test test)
{
    return FactsOf(test).secondReading;
}

std::string_view VerdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::None:
        break;
    }
    return "\u2014";
}

std::string_view OverallWord(Overall overall)
{
    switch (overall) {
    case Overall::Pass:
        return "PASS";
    case Overall::Fail:
        return "FAIL";
    case Overall::Incomplete:
        break;
    }
    return "INCOMPLETE";
}

const SheetKindFacts& FactsOf(SheetKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    // Checks both that the value is in the table and that the table still follows the enum's
    // order.
    assert(index < SheetKinds.size() && SheetKinds[index].kind == kind);
    return SheetKinds[index];
}

std::string_view KindName(SheetKind kind)
{
    return FactsOf(kind).name;
}

std::optional<SheetKind> KindNamed(std::string_view name)
{
    const SheetKindFacts* facts = Named(SheetKinds, name);
    return facts == nullptr ? std::nullopt : std::optional<SheetKind>(facts->kind);
}

std::string_view SheetTitle(SheetKind kind)
{
    return FactsOf(kind).title;
}

std::string_view SectionTitle(Test test)
{
    return FactsOf(test).title;
}

// The pointer leads into sheet.sections and is good only until that vector changes or the sheet
// goes.
const Section* FindSection(const Sheet& sheet, Test test)
{
    for (const Section& section : sheet.sections) {
        if (section.test == test) {
            return &section;
        }
    }
    return nullptr;
}

Section* FindSection(Sheet& sheet, Test test)
{
    // std::as_const picks the const overload; without it this function would call itself without
    // end. Casting const away is allowed because the caller's sheet came in as non-const.
    return const_cast<Section*>(FindSection(std::as_const(sheet), test));
}

std::vector<const Row*> PointsFor(const Sheet& sheet, Test test)
{
    const Section* section = FindSection(sheet, test);
    std::vector<const Row*> rows;
    if (section == nullptr) {
        return rows;
    }
    for (const Row& row : section->rows) {
        rows.push_back(&row);
    }
    return rows;
}

// Overspeed points fall to the altitude unit with the rest, since their rows are altitudes and not
// speeds.
std::string PointUnit(const Sheet& sheet, Test test)
{
    if (test == Test::Baro) {
        return "inHg";
    }
    if (test == Test::Vsi) {
        return sheet.altitudeUnitName + "/min";
    }
    return test == Test::Airspeed ? sheet.airspeedUnitName : sheet.altitudeUnitName;
}

std::string PointText(double value)
{
    return core::NumberText(value);
}

std::optional<double> EncoderPointValue(const std::string& point)
{
    const std::optional<double> value = core::StrictNumber(point);
    // Writing the number back must give the same text, so an altitude has one key only: "16400.0"
    // is refused though it equals 16400.
    if (!value || PointText(*value) != point || *value < LowestAltitudeFeet() ||
        *value > HighestAltitudeFeet()) {
        return std::nullopt;
    }
    return value;
}

// A calibration due on the test date itself gives no warning. The date checks come first because
// text order is date order only with padded figures: "2024-9-01" would sort after "2024-10-01".
std::string CalibrationWarning(const Record& record)
{
    // Written YYYY-MM-DD, dates compare as texts.
    if (!IsCalendarDate(record.testSetDue) || !IsCalendarDate(record.date) ||
        !(record.testSetDue < record.date)) {
        return {};
    }
    return "The test set's calibration was due " + record.testSetDue + ", before the test date " +
           record.date + ".";
}

bool IsCalendarDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
        } else if (text[i] >= '0' && text[i] <= '9') {
            // Builds the figure digit by digit, 2, 20, 202, 2024; the fixed length keeps it far
            // from overflow.
            parts[part] = parts[part] * 10 + (text[i] - '0');
        } else {
            return false;
        }
    }
    const int year = parts[0];
    const int month = parts[1];
    const int day = parts[2];
    // The month must be checked before it indexes the table of days below.
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For "2024-02-29" this is 28 + 1, so the 29th holds; 2023 and 1900 are not leap years and
    // stop at 28.
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The margin grows with the point, 0.0000164 at 16400, but is never less than 1e-9, so that a
// point of 0 has a margin too.
bool SamePoint(double read, double point)
{
    return std::fabs(read - point) <= 1e-9 * std::max(1.0, std::fabs(point));
}

} // namespace sheets
