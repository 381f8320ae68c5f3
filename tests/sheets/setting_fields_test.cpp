// The description of the settings: each row whole and unlike the others, and the sheet file
// keeping every setting it describes.
#include "sheets/setting_fields.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <variant>

namespace {

using namespace sheets;

// Holds the setting descriptions from SettingFields() against one another, a default document and
// the sheet file. The first test walks the rows once, gathering names, options, labels and keys in
// sets that expose a repeat. EverySettingChanged writes through each row's own accessor, and the
// last test sends that document through WriteSheetFile and ReadSheetFile. A row's value is a
// variant of typed places; Overloaded merges the call operators of several lambdas so that
// std::visit picks the one for the type held.
template <class... Ways> struct Overloaded : Ways...
{
    using Ways::operator()...;
};

TEST(SettingFields, EachRowIsWholeAndNamesItsSettingAloneAndItsDefaultIsWithinItsLimits)
{
    std::set<std::string_view> names;
    // A kind's command and form take its settings with the set-up's, so an option or a label
    // need only be its own among those: two kinds may each have an --altitude.
    std::set<std::pair<std::optional<SheetKind>, std::string_view>> options;
    std::set<std::pair<std::optional<SheetKind>, std::string_view>> labels;
    // A key need be unique only within its part, since each part is an object of its own in the
    // file.
    std::set<std::pair<SettingPart, std::string_view>> keys;
    const SheetDocument defaults;
    for (const SettingField& field : SettingFields()) {
        SCOPED_TRACE(std::string(field.name));
        EXPECT_FALSE(field.name.empty());
        EXPECT_FALSE(field.key.empty());
        EXPECT_FALSE(field.label.empty());
        EXPECT_FALSE(field.help.empty());
        EXPECT_TRUE(field.option.starts_with("--"));
        EXPECT_TRUE(names.insert(field.name).second);
        const std::optional<SheetKind> kind = KindOf(field.part);
        EXPECT_TRUE(options.insert({kind, field.option}).second);
        EXPECT_TRUE(labels.insert({kind, field.label}).second);
        // A kind's row and a set-up row make different pairs, so the inserts above pass even if
        // the two share an option. The pair without a kind finds such a clash with the set-up rows
        // already walked.
        if (kind) {
            EXPECT_FALSE(options.contains({std::nullopt, field.option}));
            EXPECT_FALSE(labels.contains({std::nullopt, field.label}));
        }
        EXPECT_TRUE(keys.insert({field.part, field.key}).second);
        EXPECT_GE(field.sinceVersion, 1);
        EXPECT_LE(field.sinceVersion, SheetFileVersion);
        // Comparing addresses shows that the lookup hands out the table's own row, not a copy of
        // it.
        EXPECT_EQ(&SettingNamed(field.name), &field);
        if (field.limits) {
            EXPECT_LE(field.limits->low, field.limits->high);
            // Comparisons with NaN are false, so a check written as neither below nor above would
            // let it through.
            EXPECT_FALSE(field.limits->Holds(std::nan("")));
        }
        if (field.helpEnd == SettingHelpEnd::Highest) {
            ASSERT_TRUE(field.limits);
            EXPECT_TRUE(std::isfinite(field.limits->high));
        }
        // A default is the document's own, and the builder takes it.
        if (const auto* number = PlaceOf<double>(field)) {
            ASSERT_TRUE(field.limits);
            EXPECT_TRUE(field.limits->Holds(number->of(defaults)));
        } else if (const auto* optional = PlaceOf<std::optional<double>>(field)) {
            ASSERT_TRUE(field.limits);
            EXPECT_FALSE(optional->of(defaults).has_value());
        } else if (field.helpEnd == SettingHelpEnd::Default) {
            ADD_FAILURE() << "only a number's default is said in its help";
        }
    }
}

TEST(SettingFields, LimitsTakeTheirEndsOnlyWhereTheySaySo)
{
    // The two flags shut out the low and the high end: from 0 to 10, 0 is refused with the first
    // set and 10 with the second. An infinite high end still takes any finite number above the low
    // one, such as 1e300.
    const struct
    {
        SettingLimits limits;
        double value;
        bool holds;
    } rows[] = {
        {{0, 10, false, false}, 0, true},          {{0, 10, false, false}, 10, true},
        {{0, 10, true, false}, 0, false},          {{0, 10, false, true}, 10, false},
        {{0, 10, false, false}, -1, false},        {{0, INFINITY, true, true}, INFINITY, false},
        {{0, INFINITY, true, false}, 1e300, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.limits.Holds(row.value), row.holds) << row.value;
    }
}

// A value of each setting other than its default, within its limits.
SheetDocument EverySettingChanged()
{
    SheetDocument document;
    for (const SettingField& field : SettingFields()) {
        // A quarter of the way up, rounded: 0 to 10 gives 2.5 and so 3, while 0 to infinity is
        // taken as 0 to 4 and gives 1. It reads the limits unchecked, so only the two number
        // places, whose rows must have limits, call it.
        const auto within = [&] {
            const SettingLimits& limits = *field.limits;
            const double high = std::isfinite(limits.high) ? limits.high : limits.low + 4.0;
            return std::round(limits.low + (high - limits.low) / 4.0);
        };
        std::visit(
            Overloaded{
                [&](const SettingPlace<double>& place) { place.in(document) = within(); },
                [&](const SettingPlace<std::optional<double>>& place) {
                    place.in(document) = within();
                },
                [&](const SettingPlace<bool>& place) { place.in(document) = !place.of(document); },
                [&](const SettingPlace<PressureUnit>& place) {
                    place.in(document) = PressureUnit::Hpa;
                },
                [&](const SettingPlace<std::optional<BaroRange>>& place) {
                    place.in(document) = BaroRange{29.0, 30.5};
                },
                [&](const SettingPlace<std::vector<double>>& place) {
                    place.in(document) = {60.0, 120.5};
                },
                [&](const SettingPlace<std::vector<ToleranceStep>>& place) {
                    place.in(document) = {{0.0, 3.0}, {100.0, 4.5}};
                },
            },
            field.value);
    }
    return document;
}

TEST(SettingFields, TheSheetFileKeepsEverySettingUnderItsKey)
{
    // A file of a kind of the newest version holds every part.
    SheetDocument document = EverySettingChanged();
    // The kind is no setting, so the walk left it at its default, whose file has no overspeed or
    // vsi part; at() below would throw for their rows.
    document.kind = SheetKind::Vsi;
    const SheetDocument defaults;
    const std::string text = WriteSheetFile(document);
    const nlohmann::json file = nlohmann::json::parse(text);
    for (const SettingField& field : SettingFields()) {
        SCOPED_TRACE(std::string(field.name));
        EXPECT_TRUE(file.at(std::string(PartKey(field.part))).contains(std::string(field.key)));
        // Changed, so that the file's keeping it is seen.
        std::visit([&](const auto& place) { EXPECT_NE(place.of(document), place.of(defaults)); },
                   field.value);
    }
    const SheetDocument read = ReadSheetFile(text);
    EXPECT_EQ(read, document);
    EXPECT_EQ(WriteSheetFile(read), text);
}

} // namespace
