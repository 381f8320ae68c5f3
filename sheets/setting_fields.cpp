/*
 * Builds the table of the sheet's settings once, on first use, and answers questions about it: the
 * row of a name, the rows of a part, a part's key and kind, a label as a noun. Each row joins
 * fixed texts and limits to a pair of functions that reach the setting inside a document, so a
 * caller can read or write it through the row without naming the member. The table holds no
 * setting's value itself. The lookups hand out references and pointers into that one table, which
 * nothing changes after it is built.
 */
#include "sheets/setting_fields.h"

#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/leak_sheet.h"
#include "sheets/set_points.h"
#include "sheets/vsi_sheet.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <limits>

namespace sheets {

namespace {

// Stands for a missing upper end: no finite figure is above it, so Holds needs no special case for
// a limit that is open at the top.
constexpr double NoEnd = std::numeric_limits<double>::infinity();

// Both ends are taken: with From(-1000, 1000) a head height of exactly 1000 ft holds and 1000.5 ft
// does not.
SettingLimits From(double low, double high)
{
    return {low, high, false, false};
}

// The low end is refused and the high end taken, for figures that must be more than zero: a
// maximum altitude of 0 ft is refused, HighestMaxAltitudeFeet itself is not.
SettingLimits AboveToAtMost(double low, double high)
{
    return {low, high, true, false};
}

// Both ends are refused. For the set's uncertainty this keeps out 0, by which the ratio tolerance
// / uncertainty could not be divided.
SettingLimits Between(double low, double high)
{
    return {low, high, true, true};
}

// Leak rates are figures of feet per minute; a larger one is a slip of the keyboard.
constexpr double LargestLeakRate = 1e6;

// Rows are filled by position, in the order of SettingField's members, and what a row leaves off
// at its end takes the member's default: no limits, no help ending, no placeholder, version 1, not
// required. To give a later member, the ones before it must be written out, which is why the
// encoder's row spells out std::nullopt, H::None and "" to reach its version 2. The order of the
// rows counts too: SettingsOf keeps it, and it is the order of the sheet file.
std::vector<SettingField> MakeFields()
{
    using S = SettingPart;
    using H = SettingHelpEnd;
    // These name the document's parts as constants, since SettingAt takes both member pointers as
    // template arguments. Its lambdas then need no captures and convert to the plain function
    // pointers a SettingPlace holds.
    constexpr auto setup = &SheetDocument::setup;
    constexpr auto altimeter = &SheetDocument::altimeter;
    constexpr auto leak = &SheetDocument::leak;
    constexpr auto airspeed = &SheetDocument::airspeed;
    constexpr auto overspeed = &SheetDocument::overspeed;
    constexpr auto vsi = &SheetDocument::vsi;
    // A name must be unique in the whole table, because SettingNamed stops at the first match.
    // Keys and options need to differ only within a part: altitudeFeet and --altitude serve both
    // the airspeed and the vertical speed rows, whose names are therefore airspeedAltitude and
    // vsiAltitude. The texts are literals, so the views in the rows stay valid however the rows
    // are copied.
    return {
        {S::Setup, "pressureUnit", "pressureUnit", "--pressure-unit", "Pressure unit", "",
         "Pressure unit of the pressures to set", SettingAt<setup, &Setup::pressureUnit>()},
        {S::Setup, "headHeight", "headHeightFeet", "--head-height", "Head height", "ft",
         "Height in ft of the instrument's port above (+) or below (-) the test set's pressure "
         "reference",
         SettingAt<setup, &Setup::headHeightFeet>(), From(-MostHeadHeightFeet, MostHeadHeightFeet),
         H::Default, "port above +"},
        {S::Setup, "hoseTemperature", "hoseTemperatureCelsius", "--hose-temperature",
         "Hose temperature", "\u00b0C", "Temperature in degrees C of the air in the hose",
         SettingAt<setup, &Setup::hoseTemperatureCelsius>(),
         From(LowestHoseCelsius, HighestHoseCelsius), H::Default},
        {S::Setup, "setUncertainty", "setUncertainty", "--set-uncertainty", "Test set uncertainty",
         PressureUnitWords, "The test set's uncertainty, in the pressure unit",
         SettingAt<setup, &Setup::setUncertainty>(), Between(0.0, NoEnd), H::None, "none"},

        {S::Altimeter, "maxAltitude", "maxAltitudeFeet", "--max-altitude", "Maximum altitude", "ft",
         "Maximum altitude in ft the aircraft flies",
         SettingAt<altimeter, &AltimeterSettings::maxAltitudeFeet>(),
         AboveToAtMost(0.0, HighestMaxAltitudeFeet), H::Highest, "", 1, true},
        // Its limits are the barometric scale test's settings, checked by the builder.
        {S::Altimeter, "baroRange", "baroRange", "--baro-range", "Barometric scale range", "inHg",
         "Lowest and highest barometric setting in inHg the instrument's scale reaches",
         SettingAt<altimeter, &AltimeterSettings::baroRange>(), std::nullopt, H::None, "LOW, HIGH"},
        // Offered on the command line as its opposite, --no-encoder, for the sheet has one by
        // default.
        {S::Altimeter, "encoder", "encoder", "--no-encoder", "Encoder tested", "",
         "No altitude encoder is tested with the altimeter: the sheet has no encoder section",
         SettingAt<altimeter, &AltimeterSettings::encoder>(), std::nullopt, H::None, "", 2},

        {S::Leak, "elevation", "elevationFeet", "--elevation", "Elevation", "ft",
         "Elevation in ft of the airplane", SettingAt<leak, &LeakSettings::elevationFeet>(),
         From(LowestElevationFeet, HighestElevationFeet), H::Default},
        {S::Leak, "testAltitude", "testAltitudeFeet", "--test-altitude", "Test altitude", "ft",
         "Pressure altitude in ft of the test (default: see below)",
         SettingAt<leak, &LeakSettings::testAltitudeFeet>(),
         From(LowestAltitudeFeet(), HighestAltitudeFeet()), H::None, "default"},
        {S::Leak, "cabinDifferential", "cabinDifferentialPsi", "--cabin-differential",
         "Cabin differential", "psi",
         "Maximum cabin pressure differential in psi the airplane is certificated for",
         SettingAt<leak, &LeakSettings::cabinDifferentialPsi>(), AboveToAtMost(0.0, NoEnd), H::None,
         "unpressurized"},
        // Beyond these, the builder refuses a pressure the calculator's altitudes do not reach.
        {S::Leak, "fieldPressure", "fieldPressure", "--field-pressure", "Field pressure",
         PressureUnitWords,
         "The day's pressure at the field, in the pressure unit: the test altitude is its "
         "pressure less the cabin differential (default the standard day at the elevation)",
         SettingAt<leak, &LeakSettings::fieldPressure>(), AboveToAtMost(0.0, NoEnd), H::None,
         "standard day", 2},
        {S::Leak, "minutes", "minutes", "--minutes", "Minutes between readings", "",
         "Minutes between the two readings", SettingAt<leak, &LeakSettings::minutes>(),
         AboveToAtMost(0.0, MostMinutes), H::Default},
        {S::Leak, "setLeak", "setLeakFeetPerMinute", "--set-leak", "Test set leak", "ft/min",
         "The test set's own leak in ft/min at the test altitude, taken off the measured loss",
         SettingAt<leak, &LeakSettings::setLeakFeetPerMinute>(),
         Between(-LargestLeakRate, LargestLeakRate)},
        {S::Leak, "loss", "lossFeet", "--loss", "Loss", "ft in 1 minute",
         "Loss of indicated altitude in ft in 1 minute, instead of two readings",
         SettingAt<leak, &LeakSettings::lossFeet>(), Between(-LargestLeakRate, LargestLeakRate),
         H::None, "from readings"},

        {S::Airspeed, "points", "pointsKnots", "--points", "Airspeed points", "kt",
         "Calibrated airspeeds in kt", SettingAt<airspeed, &AirspeedSettings::pointsKnots>(),
         AboveToAtMost(0.0, HighestAirspeedKnots()), H::None, "60, 80, 100", 1, true},
        {S::Airspeed, "airspeedAltitude", "altitudeFeet", "--altitude", "Altitude", "ft",
         "Pressure altitude in ft", SettingAt<airspeed, &AirspeedSettings::altitudeFeet>(),
         From(LowestAltitudeFeet(), HighestAltitudeFeet()), H::Default},
        // The limits of each step's tolerance. The command line takes one tolerance here, or
        // the steps from a file of their own (--tolerances), which is particular to it.
        {S::Airspeed, "tolerances", "tolerances", "--tolerance", "Tolerance", "kt",
         "Tolerance in kt at every point", SettingAt<airspeed, &AirspeedSettings::tolerances>(),
         Between(0.0, HighestAirspeedKnots()), H::None, "0: 3, 150: 4"},

        // The sheet file holds these from the version that first had the kinds.
        {S::Overspeed, "vmo", "vmoKnots", "--vmo", "VMO", "kt",
         "Maximum operating speed VMO, calibrated airspeed in kt",
         SettingAt<overspeed, &OverspeedSettings::vmoKnots>(),
         AboveToAtMost(0.0, HighestAirspeedKnots()), H::None, "", 5, true},
        {S::Overspeed, "mmo", "mmo", "--mmo", "MMO", "", "Maximum operating Mach number MMO",
         SettingAt<overspeed, &OverspeedSettings::mmo>(), AboveToAtMost(0.0, HighestMach()),
         H::None, "", 5, true},
        {S::Overspeed, "overspeedAltitudes", "altitudesFeet", "--altitudes", "Altitudes", "ft",
         "Pressure altitudes in ft at which the warning is checked",
         SettingAt<overspeed, &OverspeedSettings::altitudesFeet>(),
         From(LowestAltitudeFeet(), HighestAltitudeFeet()), H::None, "10000, 30000", 5, true},
        {S::Overspeed, "lowestTrip", "lowestTripKnots", "--lowest-trip", "Lowest trip", "kt",
         "Lowest calibrated airspeed in kt at which the warning may sound; below it a warning "
         "fails",
         SettingAt<overspeed, &OverspeedSettings::lowestTripKnots>(),
         AboveToAtMost(0.0, HighestAirspeedKnots()), H::None, "none", 5},
        {S::Overspeed, "lowestTripMach", "lowestTripMach", "--lowest-trip-mach", "Lowest trip Mach",
         "", "Lowest Mach number at which the warning may sound; below it a warning fails",
         SettingAt<overspeed, &OverspeedSettings::lowestTripMach>(),
         AboveToAtMost(0.0, HighestMach()), H::None, "none", 5},

        {S::Vsi, "rates", "ratesFeetPerMinute", "--rates", "Rates", "ft/min",
         "Vertical speeds in ft/min, a climb positive and a descent negative",
         SettingAt<vsi, &VsiSettings::ratesFeetPerMinute>(), From(-HighestVsiRate, HighestVsiRate),
         H::None, "500, 1000, -500", 5, true},
        {S::Vsi, "vsiAltitude", "altitudeFeet", "--altitude", "Altitude", "ft",
         "Pressure altitude in ft about which the rates are set",
         SettingAt<vsi, &VsiSettings::altitudeFeet>(),
         From(LowestAltitudeFeet(), HighestAltitudeFeet()), H::Default, "", 5},
        {S::Vsi, "rateTolerances", "tolerances", "--tolerance", "Tolerance", "ft/min",
         "Tolerance in ft/min at every rate", SettingAt<vsi, &VsiSettings::tolerances>(),
         Between(0.0, HighestVsiRate), H::None, "500: 100, 1000: 200", 5},
    };
}

} // namespace

// Tests each end by its own flag, then asks for both. With limits above 0 and up to 500, 0 fails
// the low end because 0 > 0 is false, while 500 passes the high end because 500 <= 500.
bool SettingLimits::Holds(double value) const
{
    // Both tests are put as what must be true. NaN makes every one of these comparisons false and
    // so is refused; turned round into "value < low is refused", the same tests would let NaN
    // through.
    const bool lowHolds = aboveLow ? value > low : value >= low;
    const bool highHolds = belowHigh ? value < high : value <= high;
    return lowHolds && highHolds;
}

// The table is made at the first call, not at program start, so code that runs while other globals
// are being set up can use it too. The language makes a local static once even when threads call
// together. References and pointers to its rows stay good while the program runs, as the vector is
// never changed.
const std::vector<SettingField>& SettingFields()
{
    static const std::vector<SettingField> fields = MakeFields();
    return fields;
}

// Searches by the form's name, not by the key or the option: "maxAltitude" finds a row,
// "maxAltitudeFeet" does not. The name must be in the table. The assert checks that only in builds
// that keep asserts, so pass names written in the program, not text a user typed.
const SettingField& SettingNamed(std::string_view name)
{
    const std::vector<SettingField>& fields = SettingFields();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const SettingField& field) { return field.name == name; });
    assert(found != fields.end());
    return *found;
}

// The pointers lead into the shared table and not to copies, so the caller may keep them but does
// not own them.
std::vector<const SettingField*> SettingsOf(SettingPart part)
{
    std::vector<const SettingField*> rows;
    for (const SettingField& field : SettingFields()) {
        if (field.part == part) {
            rows.push_back(&field);
        }
    }
    return rows;
}

// The texts are part of the sheet file's format, so changing one changes where that part's
// settings are looked for. The set-up leaves the switch by break and there is no default label, so
// a compiler that checks switches over enums can point out a new part without a case; until it has
// one, it gets "setup".
std::string_view PartKey(SettingPart part)
{
    switch (part) {
    case SettingPart::Altimeter:
        return "altimeter";
    case SettingPart::Leak:
        return "leak";
    case SettingPart::Airspeed:
        return "airspeed";
    case SettingPart::Overspeed:
        return "overspeed";
    case SettingPart::Vsi:
        return "vsi";
    case SettingPart::Setup:
        break;
    }
    return "setup";
}

// Goes case by case, as the two enums do not line up: SettingPart begins with Setup, so Leak is 2
// there but 1 in SheetKind, and a cast would give the wrong kind. A caller must expect no kind for
// the set-up.
std::optional<SheetKind> KindOf(SettingPart part)
{
    switch (part) {
    case SettingPart::Altimeter:
        return SheetKind::Altimeter;
    case SettingPart::Leak:
        return SheetKind::Leak;
    case SettingPart::Airspeed:
        return SheetKind::Airspeed;
    case SettingPart::Overspeed:
        return SheetKind::Overspeed;
    case SettingPart::Vsi:
        return SheetKind::Vsi;
    case SettingPart::Setup:
        break;
    }
    return std::nullopt;
}

// Lowers the first letter alone, so that names within the label keep their capitals: "Lowest trip
// Mach" becomes "lowest trip Mach". It works on a copy, as the label is a view of constant text.
std::string SettingNoun(const SettingField& field)
{
    std::string noun(field.label);
    if (!noun.empty()) {
        // std::tolower is defined only for values of unsigned char and EOF; a plain char may be
        // negative for a letter outside ASCII, hence the cast.
        noun[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(noun[0])));
    }
    return noun;
}

} // namespace sheets
