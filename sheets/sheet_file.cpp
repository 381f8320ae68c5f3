/*
 * Turns a sheet document into versioned JSON text and back, and refuses on reading whatever is
 * cut, inconsistent or out of range. Writing picks the file version from what the document holds,
 * then leaves out the parts and lists that version does not know. Reading goes in a fixed order:
 * size, JSON, format and version, kind, record and settings; from these a sheet is built, and the
 * readings, applied values and current place are checked against its points. No state is kept
 * between calls: small readers take a member of the parsed tree and a text path to it, and faults
 * leave as SheetFileError, most of them naming that path.
 */
#include "sheets/sheet_file.h"

#include "core/number_text.h"
#include "core/units.h"
#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/readings.h"
#include "sheets/record_fields.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

namespace sheets {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Beyond any altitude, speed, pressure or minute a sheet takes: a figure this large can only
// come from a damaged file.
constexpr double LargestFileNumber = 1e7;

// Never returns, so callers use a value straight after its check with no else branch, as
// ReadPressureUnit does when it dereferences the unit it looked up.
[[noreturn]] void Damaged(const std::string& fault)
{
    throw SheetFileError("the sheet file is damaged: " + fault);
}

// An empty where stands for the top level of the file: "" and "kind" give "kind", while "record"
// and "date" give "record.date".
std::string Path(const std::string& where, std::string_view key)
{
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// The reference points into the parsed tree, so it must not outlive that tree. A value that is no
// object has no members to find and is reported as missing the key.
const Json& Member(const Json& object, std::string_view key, const std::string& where)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        Damaged("\"" + Path(where, key) + "\" is missing");
    }
    return *found;
}

// Null is refused here like any other value that is no object; members that may be null are read
// through Member and tested by their own readers.
const Json& ObjectMember(const Json& object, std::string_view key, const std::string& where)
{
    const Json& member = Member(object, key, where);
    if (!member.is_object()) {
        Damaged("\"" + Path(where, key) + "\" must be an object");
    }
    return member;
}

// Takes whole and fractional numbers alike and gives both as double. The limit is inclusive and
// holds for both signs: with 1e7, the figure -10000000 passes and 10000001 does not.
double NumberOf(const Json& value, const std::string& what, double largest)
{
    if (!value.is_number()) {
        Damaged("\"" + what + "\" must be a number");
    }
    const double number = value.get<double>();
    // Written as a negated "at most", so that a NaN, for which the comparison is false, would be
    // refused as well.
    if (!(std::fabs(number) <= largest)) {
        Damaged("\"" + what + "\" must be a number of at most " + FigureText(largest) + " in size");
    }
    return number;
}

double NumberMember(const Json& object, std::string_view key, const std::string& where,
                    double largest = LargestFileNumber)
{
    return NumberOf(Member(object, key, where), Path(where, key), largest);
}

// A member that may be null; it must be there all the same, so that a cut file is noticed.
std::optional<double> OptionalNumberMember(const Json& object, std::string_view key,
                                           const std::string& where,
                                           double largest = LargestFileNumber)
{
    // An absent key throws in Member before the test for null, so nullopt can only mean that the
    // file says null.
    const Json& member = Member(object, key, where);
    if (member.is_null()) {
        return std::nullopt;
    }
    return NumberOf(member, Path(where, key), largest);
}

// The limit counts bytes of UTF-8, not letters, so a text with accented letters reaches it sooner.
// The length is checked on a reference, before the text is copied for the caller.
std::string TextMember(const Json& object, std::string_view key, const std::string& where,
                       std::size_t longest)
{
    const Json& member = Member(object, key, where);
    if (!member.is_string()) {
        Damaged("\"" + Path(where, key) + "\" must be a text");
    }
    const std::string& text = member.get_ref<const std::string&>();
    if (text.size() > longest) {
        Damaged("\"" + Path(where, key) + "\" is longer than " + std::to_string(longest) +
                " bytes");
    }
    return text;
}

// The cap is checked before a caller walks the list, so it also bounds what the callers collect
// from it. A list of exactly most entries passes.
const Json& ArrayMember(const Json& object, std::string_view key, const std::string& where,
                        std::size_t most)
{
    const Json& member = Member(object, key, where);
    if (!member.is_array()) {
        Damaged("\"" + Path(where, key) + "\" must be a list");
    }
    if (member.size() > most) {
        Damaged("\"" + Path(where, key) + "\" holds more than " + std::to_string(most) +
                " entries");
    }
    return member;
}

// The index counts from zero, as in the JSON: the fourth reading is named "readings[3]".
std::string Item(const std::string& list, std::size_t index)
{
    return list + "[" + std::to_string(index) + "]";
}

// A default-made JSON value is null, so a missing value is still written under its key;
// OptionalNumberMember refuses a file in which the key itself is absent.
OrderedJson Optional(const std::optional<double>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}

// The ordered JSON keeps keys as they are inserted, so the order of RecordFields is the order in
// the file. ReadRecord walks the same table, which keeps the two in step.
OrderedJson RecordJson(const Record& record)
{
    OrderedJson json = OrderedJson::object();
    for (const RecordField& field : RecordFields) {
        json[std::string(field.key)] = record.*field.member;
    }
    return json;
}

// Joins the call operators of several lambdas into one object, from which std::visit picks by the
// type the variant holds. It has no deduction guide, so it relies on the aggregate deduction of
// C++20.
template <class... Ways> struct Overloaded : Ways...
{
    using Ways::operator()...;
};

// The counterpart of the visit in ReadPart: whatever form a type of setting is given here must be
// one its reader there accepts. Each lambda returns OrderedJson, since std::visit needs one result
// type for all of them.
OrderedJson SettingJson(const SettingField& field, const SheetDocument& document)
{
    return std::visit(
        Overloaded{
            [&](const SettingPlace<double>& place) { return OrderedJson(place.of(document)); },
            [&](const SettingPlace<std::optional<double>>& place) {
                return Optional(place.of(document));
            },
            [&](const SettingPlace<bool>& place) { return OrderedJson(place.of(document)); },
            [&](const SettingPlace<PressureUnit>& place) {
                // The unit is stored by its option text rather than its enum value, so reordering
                // the enum does not change what saved files mean.
                return OrderedJson(std::string(RowOf(place.of(document)).option));
            },
            [&](const SettingPlace<std::optional<BaroRange>>& place) {
                const std::optional<BaroRange>& range = place.of(document);
                // A braced list whose entries are all pairs beginning with a text becomes a JSON
                // object, not a list of lists. No range is written as null, which ReadRange turns
                // back into nullopt.
                return range
                           ? OrderedJson{{"lowInHg", range->lowInHg}, {"highInHg", range->highInHg}}
                           : OrderedJson();
            },
            [&](const SettingPlace<std::vector<double>>& place) {
                return OrderedJson(place.of(document));
            },
            [&](const SettingPlace<std::vector<ToleranceStep>>& place) {
                // Made an array from the start: with no steps, a default-made value would be
                // written as null, which ArrayMember refuses.
                OrderedJson steps = OrderedJson::array();
                for (const ToleranceStep& step : place.of(document)) {
                    steps.push_back(
                        {{"fromKnots", step.fromKnots}, {"toleranceKnots", step.toleranceKnots}});
                }
                return steps;
            },
        },
        field.value);
}

OrderedJson PartJson(SettingPart part, const SheetDocument& document)
{
    OrderedJson json = OrderedJson::object();
    for (const SettingField* field : SettingsOf(part)) {
        json[std::string(field->key)] = SettingJson(*field, document);
    }
    return json;
}

// An encoder output read as a code keeps the code, with its altitude as "second" beside it.
OrderedJson ReadingsJson(const EnteredReadings& readings)
{
    // Starts as an array so that a document without readings writes an empty list, which
    // ReadReadingList requires to be there.
    OrderedJson list = OrderedJson::array();
    for (const auto& [key, reading] : readings) {
        OrderedJson item = {{"test", std::string(TestName(key.test))},
                            {"point", key.point},
                            {"reading", Optional(reading.first)},
                            {"second", Optional(reading.second)}};
        // Without a code the key is left out rather than set to null: ReadCode takes an absent key
        // as no code, but would refuse null as not being a text.
        if (reading.code) {
            item["code"] = core::CodeBitsText(*reading.code, true);
        }
        list.push_back(std::move(item));
    }
    return list;
}

// One code anywhere is enough to raise the version that WriteSheetFile chooses, because
// ReadReadingList looks at codes only in files later than SheetFileVersionWithApplied.
bool HoldsCodes(const EnteredReadings& readings)
{
    return std::any_of(readings.begin(), readings.end(),
                       [](const auto& entry) { return entry.second.code.has_value(); });
}

// The code of an encoder output, which must give the altitude written beside it: a file whose
// two disagree has been changed by hand, and which of them the technician read is unknown.
void ReadCode(const Json& item, const std::string& where, const ReadingKey& key,
              EnteredReading& reading)
{
    // The key may be absent here, unlike most members, as only some readings are taken as codes.
    const auto found = item.find("code");
    if (found == item.end()) {
        return;
    }
    if (!TakesCode(key.test, 2)) {
        Damaged("\"" + where + ".code\" is for a test that takes no code");
    }
    const std::string text = TextMember(item, "code", where, LongestRecordText);
    const core::CodeReading code = core::ReadAltitudeCode(text, core::CodeForms::Bits);
    if (!code.altitudeFeet) {
        Damaged("\"" + where + ".code\" holds no code that is sent: " + code.fault);
    }
    // An empty optional is unequal to every number, so a code beside a null "second" is refused
    // too. This is why the second reading must be in place before this is called.
    if (reading.second != static_cast<double>(*code.altitudeFeet)) {
        Damaged("\"" + where + ".second\" must be the altitude of its code, " +
                std::to_string(*code.altitudeFeet));
    }
    reading.code = code.code;
}

OrderedJson AppliedJson(const AppliedPressures& applied)
{
    // "total" is written even when there is none, as null, while "static" is a number in every
    // entry; ReadAppliedList demands both keys.
    OrderedJson list = OrderedJson::array();
    for (const auto& [key, pressure] : applied) {
        list.push_back({{"test", std::string(TestName(key.test))},
                        {"point", key.point},
                        {"static", pressure.staticPressure},
                        {"total", Optional(pressure.totalPressure)}});
    }
    return list;
}

OrderedJson AppliedRatesJson(const AppliedRates& rates)
{
    OrderedJson list = OrderedJson::array();
    for (const auto& [key, rate] : rates) {
        list.push_back(
            {{"test", std::string(TestName(key.test))}, {"point", key.point}, {"rate", rate}});
    }
    return list;
}

// Version 1 kept the instrument and the test set each as one text: they are kept whole, as the
// instrument's part number and the test set's model, so that nothing typed is lost.
Record ReadRecord(const Json& object, int version)
{
    const std::string where = "record";
    const auto text = [&](std::string_view key) {
        return TextMember(object, key, where, LongestRecordText);
    };
    const auto date = [&](std::string_view key) {
        std::string value = text(key);
        // An empty date is let through as one not yet filled in; any other text must be a calendar
        // date.
        if (!value.empty() && !IsCalendarDate(value)) {
            Damaged("\"" + Path(where, key) + "\" must be a date YYYY-MM-DD or empty");
        }
        return value;
    };
    Record record;
    record.aircraft = text("aircraft");
    record.testSet = text("testSet");
    record.technician = text("technician");
    if (version == 1) {
        record.instrumentPart = text("instrument");
        // A free text then; one that is no calendar date would make a file that could not be
        // opened again once saved, so it is left for the technician to give anew.
        const std::string typed = text("date");
        record.date = IsCalendarDate(typed) ? typed : std::string();
        // Version 1 ends here: the fields it did not have stay as Record makes them, and going on
        // to the loop would refuse the file for lacking their keys.
        return record;
    }
    for (const RecordField& field : RecordFields) {
        // The table's date flag decides whether a field gets the calendar check or only the length
        // check of a plain text.
        record.*field.member = field.date ? date(field.key) : text(field.key);
    }
    return record;
}

// Only true and false will do; the numbers 0 and 1 are refused.
bool BoolMember(const Json& object, std::string_view key, const std::string& where)
{
    const Json& member = Member(object, key, where);
    if (!member.is_boolean()) {
        Damaged("\"" + Path(where, key) + "\" must be true or false");
    }
    return member.get<bool>();
}

PressureUnit ReadPressureUnit(const Json& object, std::string_view key, const std::string& where)
{
    const std::string unit = TextMember(object, key, where, LongestRecordText);
    const std::optional<PressureUnit> found = PressureUnitNamed(unit);
    if (!found) {
        // The list of accepted units is put together only once the lookup has failed. The
        // separator goes before each name but the first, so none trails at the end.
        std::string names;
        for (const PressureUnit each : PressureUnitsInOrder) {
            names += (names.empty() ? "" : ", ") + std::string(RowOf(each).option);
        }
        Damaged("\"" + Path(where, key) + "\" must be one of " + names);
    }
    return *found;
}

std::optional<BaroRange> ReadRange(const Json& object, std::string_view key,
                                   const std::string& where)
{
    const Json& range = Member(object, key, where);
    // Null means no range was set; an absent key has already been refused by Member.
    if (range.is_null()) {
        return std::nullopt;
    }
    const std::string rangeWhere = Path(where, key);
    if (!range.is_object()) {
        Damaged("\"" + rangeWhere + "\" must be an object or null");
    }
    return BaroRange{NumberMember(range, "lowInHg", rangeWhere),
                     NumberMember(range, "highInHg", rangeWhere)};
}

std::vector<double> ReadNumberList(const Json& object, std::string_view key,
                                   const std::string& where)
{
    const Json& items = ArrayMember(object, key, where, MostAirspeedPoints);
    std::vector<double> numbers;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each entry must be a number, so null inside the list is refused, and the fault names its
        // place: the third entry of a list ends in "[2]".
        numbers.push_back(NumberOf(items[i], Item(Path(where, key), i), LargestFileNumber));
    }
    return numbers;
}

std::vector<ToleranceStep> ReadSteps(const Json& object, std::string_view key,
                                     const std::string& where)
{
    const Json& items = ArrayMember(object, key, where, MostAirspeedPoints);
    std::vector<ToleranceStep> steps;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string stepWhere = Item(Path(where, key), i);
        // Checked first, so that a bare number in the list is reported as no object instead of as
        // lacking "fromKnots".
        if (!items[i].is_object()) {
            Damaged("\"" + stepWhere + "\" must be an object");
        }
        steps.push_back({NumberMember(items[i], "fromKnots", stepWhere),
                         NumberMember(items[i], "toleranceKnots", stepWhere)});
    }
    return steps;
}

// The part's settings into document; a setting newer than the file keeps its default.
void ReadPart(const Json& object, SettingPart part, int version, SheetDocument& document)
{
    const std::string where(PartKey(part));
    for (const SettingField* field : SettingsOf(part)) {
        // Must come before the lookup, because Member would refuse the file for a key it never
        // had. With a setting since version 4 and a file of version 3, 3 < 4 skips it and the
        // document keeps its value.
        if (version < field->sinceVersion) {
            continue;
        }
        const std::string_view key = field->key;
        // Each lambda writes through place.in into the document, in the type the setting's place
        // has; SettingJson reads the same places through place.of.
        std::visit(Overloaded{
                       [&](const SettingPlace<double>& place) {
                           place.in(document) = NumberMember(object, key, where);
                       },
                       [&](const SettingPlace<std::optional<double>>& place) {
                           place.in(document) = OptionalNumberMember(object, key, where);
                       },
                       [&](const SettingPlace<bool>& place) {
                           place.in(document) = BoolMember(object, key, where);
                       },
                       [&](const SettingPlace<PressureUnit>& place) {
                           place.in(document) = ReadPressureUnit(object, key, where);
                       },
                       [&](const SettingPlace<std::optional<BaroRange>>& place) {
                           place.in(document) = ReadRange(object, key, where);
                       },
                       [&](const SettingPlace<std::vector<double>>& place) {
                           place.in(document) = ReadNumberList(object, key, where);
                       },
                       [&](const SettingPlace<std::vector<ToleranceStep>>& place) {
                           place.in(document) = ReadSteps(object, key, where);
                       },
                   },
                   field->value);
    }
}

// The test and point an item of the readings or applied list names.
ReadingKey ItemKey(const Json& item, const std::string& where)
{
    if (!item.is_object()) {
        Damaged("\"" + where + "\" must be an object");
    }
    const std::optional<Test> test = TestNamed(TextMember(item, "test", where, LongestRecordText));
    if (!test) {
        Damaged("\"" + where + ".test\" is not a test of any sheet");
    }
    // Any point text within the length limit is taken here. Whether the sheet has such a point is
    // left to the callers, which hold the sheet.
    return {*test, TextMember(item, "point", where, LongestRecordText)};
}

// Needs the sheet already built from the file's kind and settings, since these decide which points
// exist. The result is keyed by test and point, so one entry carries both readings of a point.
EnteredReadings ReadReadingList(const Json& object, const Sheet& sheet, int version)
{
    const Json& list = ArrayMember(object, "readings", "", MostReadings);
    EnteredReadings readings;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Item("readings", i);
        const ReadingKey key = ItemKey(list[i], where);
        EnteredReading reading;
        reading.first = OptionalNumberMember(list[i], "reading", where, LargestReading);
        reading.second = OptionalNumberMember(list[i], "second", where, LargestReading);
        // Either reading may be null, but not both: an entry with neither would stand for a point
        // that was not read.
        if (!reading.first && !reading.second) {
            Damaged("\"" + where + "\" holds no reading");
        }
        // Runs after both readings are taken, as ReadCode compares the code's altitude with the
        // second one. In earlier versions a "code" key is passed over.
        if (version > SheetFileVersionWithApplied) {
            ReadCode(list[i], where, key, reading);
        }
        if (reading.second && !HasSecondReading(key.test)) {
            Damaged("\"" + where + "\" gives a second reading to a test of one reading");
        }
        if (!OnSheet(key, sheet)) {
            Damaged("\"" + where + "\" is for a point that is not on the sheet");
        }
        // emplace leaves an existing entry alone and reports false, so a repeated test and point
        // is refused instead of one reading silently winning over the other.
        if (!readings.emplace(key, reading).second) {
            Damaged("\"" + where + "\" gives a reading of the same test and point again");
        }
    }
    return readings;
}

AppliedPressures ReadAppliedList(const Json& object, const Sheet& sheet)
{
    const Json& list = ArrayMember(object, "applied", "", MostReadings);
    AppliedPressures applied;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Item("applied", i);
        const ReadingKey key = ItemKey(list[i], where);
        AppliedPressure pressure;
        pressure.staticPressure = NumberMember(list[i], "static", where, LargestAppliedPressure);
        pressure.totalPressure =
            OptionalNumberMember(list[i], "total", where, LargestAppliedPressure);
        // An empty text from AppliedFault means the entry fits the sheet; otherwise the text
        // completes the sentence begun with the entry's place.
        if (const std::string fault = AppliedFault(sheet, key, pressure); !fault.empty()) {
            Damaged("\"" + where + "\" " + fault);
        }
        if (!applied.emplace(key, pressure).second) {
            Damaged("\"" + where + "\" gives an applied pressure of the same test and point again");
        }
    }
    return applied;
}

// Only the kinds of version 5 move at a rate, and their files hold the list only once a rate was
// applied, so that a file written before rates were kept is written byte for byte as it was.
AppliedRates ReadAppliedRateList(const Json& object, const Sheet& sheet)
{
    AppliedRates rates;
    // Absence means no rates were applied, unlike "applied", which must be there in the versions
    // that have it. A key that is present but null is still refused, as it is no list.
    if (!object.contains("appliedRates")) {
        return rates;
    }
    const Json& list = ArrayMember(object, "appliedRates", "", MostReadings);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Item("appliedRates", i);
        const ReadingKey key = ItemKey(list[i], where);
        const double rate = NumberMember(list[i], "rate", where, LargestAppliedRate);
        // Judged against the sheet before it is stored, so the map handed back holds only rates
        // that AppliedRateFault accepted.
        if (const std::string fault = AppliedRateFault(sheet, key, rate); !fault.empty()) {
            Damaged("\"" + where + "\" " + fault);
        }
        if (!rates.emplace(key, rate).second) {
            Damaged("\"" + where + "\" gives an applied rate of the same test and point again");
        }
    }
    return rates;
}

// The kinds a file before version 5 cannot hold.
bool NewerKind(SheetKind kind)
{
    // Asked on both sides: WriteSheetFile gives these kinds the newest version, and
    // ReadSheetFileBuilt refuses them in an older one.
    return kind == SheetKind::Overspeed || kind == SheetKind::Vsi;
}

// The first version that holds the part: that of its oldest setting.
int PartSince(SettingPart part)
{
    // Starting from the newest version lets each setting only lower the result: settings since 3
    // and 1 give 1. A part without settings would count as belonging to the newest version.
    int since = SheetFileVersion;
    for (const SettingField* field : SettingsOf(part)) {
        since = std::min(since, field->sinceVersion);
    }
    return since;
}

// The version of a file of our format; anything else is not one of our files.
int VersionOf(const Json& file)
{
    const auto format = file.find("format");
    // The type is tested before the comparison. A wrong or missing format gets its own message, as
    // such a file is foreign rather than damaged.
    if (format == file.end() || !format->is_string() || *format != SheetFileFormat) {
        throw SheetFileError("the file is not a Velmora sheet file");
    }
    const auto version = file.find("version");
    // The number must be written as a whole one: 2 passes, while 2.0 is parsed as a floating-point
    // value and refused.
    if (version == file.end() || !version->is_number_integer()) {
        Damaged("\"version\" must be a whole number");
    }
    // Read in 64 bits and compared before it is narrowed: 4294967297 is thus reported as a newer
    // version, where a 32-bit int could have cut it down to 1.
    const auto number = version->get<std::int64_t>();
    if (number > SheetFileVersion) {
        throw SheetFileError("the sheet file was written by a newer Velmora (file version " +
                             std::to_string(number) + "); this one reads version " +
                             std::to_string(SheetFileVersion));
    }
    if (number < 1) {
        Damaged("\"version\" must be 1 or more");
    }
    return static_cast<int>(number);
}

OrderedJson CurrentJson(const std::optional<ReadingPlace>& current)
{
    if (!current) {
        // Empty braces make a JSON null here, not an empty object; ReadCurrent reads null as no
        // current place.
        return {};
    }
    return {{"test", std::string(TestName(current->key.test))},
            {"point", current->key.point},
            {"which", current->which}};
}

std::optional<ReadingPlace> ReadCurrent(const Json& file, const Sheet& sheet)
{
    // The key must be present even when nothing is current, so that a file cut short is noticed.
    const Json& current = Member(file, "current", "");
    if (current.is_null()) {
        return std::nullopt;
    }
    if (!current.is_object()) {
        Damaged("\"current\" must be an object or null");
    }
    const std::string where = "current";
    const std::optional<Test> test =
        TestNamed(TextMember(current, "test", where, LongestRecordText));
    if (!test) {
        Damaged("\"current.test\" is not a test of any sheet");
    }
    ReadingPlace place{{*test, TextMember(current, "point", where, LongestRecordText)}, 1};
    const double which = NumberMember(current, "which", where);
    // Compared as a double, so 1.5 is refused instead of being cut to 1. The cast below then only
    // ever sees 1 or 2.
    if (!(which == 1 || (which == 2 && HasSecondReading(*test)))) {
        Damaged("\"current.which\" must be 1, or 2 for a test of two readings");
    }
    place.which = static_cast<int>(which);
    // The point must exist on the sheet, but need not have a reading yet, so the readings are not
    // consulted.
    if (!OnSheet(place.key, sheet)) {
        Damaged("\"current\" is for a point that is not on the sheet");
    }
    return place;
}

} // namespace

std::string WriteSheetFile(const SheetDocument& document)
{
    OrderedJson file;
    file["format"] = std::string(SheetFileFormat);
    const bool codes = HoldsCodes(document.readings);
    // The order of the tests matters. The newer kinds come first, as the reader takes them in the
    // newest version alone; codes come before applied pressures, as a file marked
    // SheetFileVersionWithApplied would lose its codes on reading.
    const int version = NewerKind(document.kind)   ? SheetFileVersion
                        : codes                    ? SheetFileVersionWithCodes
                        : document.applied.empty() ? SheetFileVersionWithoutApplied
                                                   : SheetFileVersionWithApplied;
    file["version"] = version;
    file["kind"] = std::string(KindName(document.kind));
    file["record"] = RecordJson(document.record);
    for (const SettingPart part : SettingParts) {
        // The same comparison as in ReadSheetFileBuilt, so a part left out here is one the reader
        // does not ask for at this version.
        if (PartSince(part) <= version) {
            file[std::string(PartKey(part))] = PartJson(part, document);
        }
    }
    file["readings"] = ReadingsJson(document.readings);
    // Decided by version and not by content: a document whose codes alone raised the version
    // writes an empty list, because the reader demands one in files above version 2.
    if (version > SheetFileVersionWithoutApplied) {
        file["applied"] = AppliedJson(document.applied);
    }
    if (version >= SheetFileVersionWithRates && !document.appliedRates.empty()) {
        file["appliedRates"] = AppliedRatesJson(document.appliedRates);
    }
    file["current"] = CurrentJson(document.current);
    // Bytes that are not valid UTF-8 are written as the replacement character; by default dump
    // would throw on them and the sheet could not be saved. Other non-ASCII letters are kept as
    // they are.
    return file.dump(2, ' ', false, OrderedJson::error_handler_t::replace) + '\n';
}

// Does the full reading, sheet checks included, and drops the built sheet; a caller that needs
// both saves a second build by calling ReadSheetFileBuilt.
SheetDocument ReadSheetFile(std::string_view text)
{
    return ReadSheetFileBuilt(text).document;
}

SheetFileContents ReadSheetFileBuilt(std::string_view text)
{
    // Tested before parsing, so an oversized text costs no parsing or memory for its tree.
    if (text.size() > LargestSheetFileBytes) {
        throw SheetFileError("the file is larger than any sheet file (over " +
                             std::to_string(LargestSheetFileBytes / (1024 * 1024)) + " MiB)");
    }
    try {
        // The last argument turns parse exceptions off: malformed text gives a discarded value,
        // which the next test turns into a clear message.
        Json file = Json::parse(text.begin(), text.end(), nullptr, false);
        if (file.is_discarded()) {
            throw SheetFileError("the file is not JSON, so not a Velmora sheet file");
        }
        if (!file.is_object()) {
            throw SheetFileError("the file is not a Velmora sheet file");
        }
        // Settled before the other members are read, since it decides which of them must exist; a
        // file from a newer version is named as such instead of failing on some unknown content.
        const int version = VersionOf(file);
        SheetDocument document;
        const std::optional<SheetKind> kind =
            KindNamed(TextMember(file, "kind", "", LongestRecordText));
        if (!kind) {
            std::vector<std::string> names;
            for (const SheetKindFacts& facts : SheetKinds) {
                names.emplace_back(facts.name);
            }
            Damaged("\"kind\" must be " + core::SpokenList(names, "or"));
        }
        document.kind = *kind;
        document.record = ReadRecord(ObjectMember(file, "record", ""), version);
        if (version < SheetFileVersion && NewerKind(document.kind)) {
            Damaged("\"kind\" " + std::string(KindName(document.kind)) + " needs file version " +
                    std::to_string(SheetFileVersion));
        }
        for (const SettingPart part : SettingParts) {
            // The part must be skipped as a whole, because ObjectMember would refuse the file for
            // its missing key.
            if (PartSince(part) > version) {
                continue; // a part newer than the file keeps its defaults
            }
            ReadPart(ObjectMember(file, PartKey(part), ""), part, version, document);
        }
        Sheet sheet;
        try {
            // Kind, record and settings are complete by now, while the readings are still empty. A
            // SettingError is passed on as SheetFileError, so callers have one type to catch for a
            // file that cannot be used.
            sheet = BuildSheet(document);
        } catch (const SettingError& e) {
            throw SheetFileError(std::string("the sheet file's settings are refused: ") + e.what());
        }
        document.readings = ReadReadingList(file, sheet, version);
        // Files of versions 1 and 2 have no such list, so the document's applied pressures stay
        // empty for them.
        if (version > 2) {
            document.applied = ReadAppliedList(file, sheet);
        }
        if (version >= SheetFileVersionWithRates) {
            document.appliedRates = ReadAppliedRateList(file, sheet);
        }
        // Version 1 did not store the current place; asking for it would refuse every such file.
        if (version > 1) {
            document.current = ReadCurrent(file, sheet);
        }
        // The sheet was built before these lists were read, so they are copied into it now. This
        // must come before the return, which moves the document away.
        sheet.applied = document.applied; // as BuildSheet(document) gives it
        sheet.appliedRates = document.appliedRates;
        return {std::move(document), std::move(sheet)};
    } catch (const nlohmann::json::exception&) {
        // Every access above is checked first; this is the last guard against a file that
        // slips past them.
        throw SheetFileError("the sheet file is damaged");
    }
}

} // namespace sheets
