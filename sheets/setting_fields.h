// The sheet's settings, each described once: the set-up's and each kind's, with where it lives
// in the document, its name (the form's box), its key in sheet files, its command-line option
// and help, its label on the reports and in the form, its unit and its limits. Its default is
// the document's own (SheetDocument{}), so that it is written nowhere else. The command line's
// options, the sheet file, the form and the reports' settings lines loop over it, and the
// builders take their limits from it, so a new setting is one row here.
#pragma once

#include "sheets/document.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sheets {

// Where a setting of type T lives in a document.
template <class T> struct SettingPlace
{
    T& (*in)(SheetDocument&);
    const T& (*of)(const SheetDocument&);
};

// The setting's place, whose type is also how it is typed: a number, a number that may be left
// out, a yes or no, the pressure unit (one of the calculator's), a range of two numbers, a list
// of numbers, or the airspeed tolerance steps.
using SettingValue =
    std::variant<SettingPlace<double>, SettingPlace<std::optional<double>>, SettingPlace<bool>,
                 SettingPlace<PressureUnit>, SettingPlace<std::optional<BaroRange>>,
                 SettingPlace<std::vector<double>>, SettingPlace<std::vector<ToleranceStep>>>;

// The object of the sheet file that holds the setting, and of the document.
enum class SettingPart
{
    Setup, // every kind's
    Altimeter,
    Leak,
    Airspeed,
    Overspeed,
    Vsi,
};

// In the order of the sheet file.
inline constexpr std::array<SettingPart, 6> SettingParts = {
    SettingPart::Setup,    SettingPart::Altimeter, SettingPart::Leak,
    SettingPart::Airspeed, SettingPart::Overspeed, SettingPart::Vsi};

// The figures a number takes (each number of a list); an end given as infinity is no end.
struct SettingLimits
{
    double low = 0.0;
    double high = 0.0;
    bool aboveLow = false;  // low itself is refused
    bool belowHigh = false; // high itself is refused

    // False for NaN as well.
    bool Holds(double value) const;
};

// What the option's help says after its text: nothing (it says what it must itself), the
// default ("(default 0)"), or the highest figure taken (", up to 50000").
enum class SettingHelpEnd
{
    None,
    Default,
    Highest,
};

struct SettingField
{
    SettingPart part;
    std::string_view name;   // the form's box: "maxAltitude"
    std::string_view key;    // in the sheet file's part: "maxAltitudeFeet"
    std::string_view option; // "--max-altitude"
    std::string_view label;  // "Maximum altitude"
    std::string_view unit;   // "ft"; PressureUnitWords for a figure in the sheet's pressure unit
    std::string_view help;   // the option's help, without its default
    SettingValue value;
    std::optional<SettingLimits> limits = {};
    SettingHelpEnd helpEnd = SettingHelpEnd::None;
    std::string_view placeholder = {}; // what an empty or unfilled box means, in the form
    int sinceVersion = 1;              // the sheet file version that first held it
    // The command line asks for it: its default makes no sheet one would mean to test with.
    bool required = false;
};

// The unit of a figure given in the sheet's pressure unit.
inline constexpr std::string_view PressureUnitWords = "pressure unit";

// In the order of the sheet file: the set-up's, then the altimeter's, the leak test's, the
// airspeed indicator's, the overspeed warning's and the vertical speed indicator's.
const std::vector<SettingField>& SettingFields();
// The row of that name; every name the program asks for is in the table.
const SettingField& SettingNamed(std::string_view name);
// The rows of a part, in order.
std::vector<const SettingField*> SettingsOf(SettingPart part);

// The part's object in the sheet file ("setup", "altimeter", ...), and the kind whose sheet the
// part's settings build: none for the set-up, which every kind takes.
std::string_view PartKey(SettingPart part);
std::optional<SheetKind> KindOf(SettingPart part);

// The setting as a sentence names it: "maximum altitude".
std::string SettingNoun(const SettingField& field);

// The place of member of part in the document, for a row of the table.
template <auto Part, auto Member> SettingValue SettingAt()
{
    using T = std::remove_cvref_t<decltype(std::declval<SheetDocument&>().*Part.*Member)>;
    return SettingPlace<T>{
        [](SheetDocument& document) -> T& { return document.*Part.*Member; },
        [](const SheetDocument& document) -> const T& { return document.*Part.*Member; }};
}

// The place of a row whose setting is of type T; null when it holds another type.
template <class T> const SettingPlace<T>* PlaceOf(const SettingField& field)
{
    return std::get_if<SettingPlace<T>>(&field.value);
}

} // namespace sheets
