/*
 * Builds the leak test's sheet, which holds one section with one row and no readings. LeakSheet
 * checks the settings before deriving anything from them, then works out two separate altitudes.
 * The differential altitude, measured from standard sea level, decides the allowed loss; the test
 * altitude, where the static system is set, comes from the settings or the field's pressure. Both
 * meet in the row, whose tolerance is then turned into a pressure rate. A setting that cannot be
 * used ends the build with a SettingError.
 */
#include "sheets/leak_sheet.h"

#include "sheets/calculator_figures.h"
#include "sheets/grading.h"
#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// Both ends count as inside. A NaN fails both comparisons, so it is refused.
bool Within(double value, double low, double high)
{
    return value >= low && value <= high;
}

// Throws at the first rule broken; optional settings are checked only when given. The field
// pressure's range is left to FieldPressurePsi, which has the calculator for its unit.
void CheckSettings(const LeakSettings& settings)
{
    const auto lieFrom = [](const SettingField& field) {
        return "the " + SettingNoun(field) + " must lie from " + FigureText(field.limits->low) +
               " to " + FigureText(field.limits->high) + " " + std::string(field.unit);
    };
    if (const SettingField& field = SettingNamed("elevation");
        !field.limits->Holds(settings.elevationFeet)) {
        throw SettingError(lieFrom(field));
    }
    if (const SettingField& field = SettingNamed("testAltitude");
        settings.testAltitudeFeet && !field.limits->Holds(*settings.testAltitudeFeet)) {
        throw SettingError(lieFrom(field));
    }
    // Only the lower bound is named here. The upper one, sea-level pressure, is found in LeakSheet
    // when DifferentialAltitudeFeet returns nothing.
    if (const SettingField& field = SettingNamed("cabinDifferential");
        settings.cabinDifferentialPsi && !field.limits->Holds(*settings.cabinDifferentialPsi)) {
        throw SettingError("the " + SettingNoun(field) + " must be above " +
                           FigureText(field.limits->low));
    }
    // Below the field the static system would stand above ambient pressure: that tests nothing.
    if (settings.testAltitudeFeet && *settings.testAltitudeFeet < settings.elevationFeet) {
        throw SettingError("the test altitude must not be below the elevation, " +
                           FigureText(settings.elevationFeet) + " ft");
    }
    // TestAltitudeFeet reads the field pressure only together with a differential, so alone it
    // would have no effect on the altitude.
    if (settings.fieldPressure && !settings.cabinDifferentialPsi) {
        throw SettingError("the field pressure gives the test altitude of a pressurized "
                           "airplane; give the cabin differential too");
    }
    if (const SettingField& field = SettingNamed("minutes");
        !field.limits->Holds(settings.minutes)) {
        throw SettingError("the " + SettingNoun(field) + " must be above " +
                           FigureText(field.limits->low) + " and at most " +
                           FigureText(field.limits->high));
    }
    // The set's leak and the loss in 1 minute are both leak rates, with the same limits.
    const SettingField& setLeak = SettingNamed("setLeak");
    if (!setLeak.limits->Holds(settings.setLeakFeetPerMinute) ||
        (settings.lossFeet && !SettingNamed("loss").limits->Holds(*settings.lossFeet))) {
        throw SettingError("a leak rate must be less than " + FigureText(setLeak.limits->high) +
                           " " + std::string(setLeak.unit) + " in size");
    }
}

// The field's pressure in psi: the day's, given in the sheet's unit, or the standard day's at
// the elevation.
double FieldPressurePsi(const LeakSettings& settings, const CalculatorFigures& calc,
                        const CalculatorFigures& psi)
{
    if (!settings.fieldPressure) {
        return psi.StaticPressure(settings.elevationFeet);
    }
    // The altitude is the bridge between units: calc reads the pressure in the sheet's unit, and
    // psi gives the pressure at that same altitude.
    const double feet = calc.PressureAltitudeFeet(*settings.fieldPressure);
    if (!SettingNamed("fieldPressure").limits->Holds(*settings.fieldPressure) ||
        !Within(feet, LowestAltitudeFeet(), HighestAltitudeFeet())) {
        throw SettingError("the field pressure must be one the calculator's altitudes reach, not " +
                           FigureText(*settings.fieldPressure) + " " + calc.PressureUnitName());
    }
    return psi.StaticPressure(feet);
}

// The altitude the static system is taken to: the field's pressure less the cabin
// differential, or 1000 ft above the elevation.
double TestAltitudeFeet(const LeakSettings& settings, const CalculatorFigures& calc)
{
    // A given altitude wins over the differential, which still decides the allowed loss.
    if (settings.testAltitudeFeet) {
        return *settings.testAltitudeFeet;
    }
    if (!settings.cabinDifferentialPsi) {
        return settings.elevationFeet + LeakTestHeightFeet;
    }
    const CalculatorFigures psi(PressureUnit::Psi);
    const double pressure = FieldPressurePsi(settings, calc, psi) - *settings.cabinDifferentialPsi;
    // To the foot, as the altimeter is read; a foot moves the pressure by far less than the set
    // can hold it.
    const double feet =
        pressure > 0.0 ? std::round(psi.PressureAltitudeFeet(pressure)) : HighestAltitudeFeet();
    // A differential that leaves no positive pressure was given the highest altitude above, so it
    // is refused here together with altitudes that are really too high. The negated test refuses a
    // NaN too.
    if (!(feet < HighestAltitudeFeet())) {
        throw SettingError("the cabin differential takes the static system beyond the "
                           "calculator's altitudes; give the test altitude");
    }
    return feet;
}

} // namespace

// Starts from standard sea level whatever the elevation or the day's pressure. For 8 psi, 14.696 -
// 8 = 6.696 psi, which is about 20,200 ft.
std::optional<double> DifferentialAltitudeFeet(double cabinDifferentialPsi)
{
    const CalculatorFigures psi(PressureUnit::Psi);
    const double pressure = psi.StaticPressure(0.0) - cabinDifferentialPsi;
    if (!(pressure > 0.0)) {
        return std::nullopt;
    }
    return psi.PressureAltitudeFeet(pressure);
}

// No altitude means no cabin differential. About 20,200 ft allows some 404 ft; 4000 ft would give
// 80 ft, so 100 ft holds. The share takes over above 5000 ft.
double AllowedLeakLossFeet(std::optional<double> differentialAltitudeFeet)
{
    if (!differentialAltitudeFeet) {
        return LeakLossFeet;
    }
    // Unrounded: a loss is graded against the rule itself, and only the shown figure is rounded.
    return std::max(LeakLossFeet, LeakPressurizedShare * *differentialAltitudeFeet);
}

Sheet LeakSheet(const SheetDocument& document)
{
    const LeakSettings& settings = document.leak;
    CheckSetup(document.setup);
    CheckSettings(settings);
    const CalculatorFigures calc(document.setup.pressureUnit);
    Sheet sheet = NewSheet(SheetKind::Leak, document.record, document.setup, calc);
    LeakFigures& leak = sheet.leak;
    leak.elevationFeet = settings.elevationFeet;
    leak.cabinDifferentialPsi = settings.cabinDifferentialPsi;
    if (settings.cabinDifferentialPsi) {
        leak.differentialAltitudeFeet = DifferentialAltitudeFeet(*settings.cabinDifferentialPsi);
        // Without this stop, the empty altitude would pass for an unpressurized airplane and allow
        // just the basic loss.
        if (!leak.differentialAltitudeFeet) {
            throw SettingError(
                "the cabin differential must be less than sea-level pressure, " +
                FixedText(CalculatorFigures(PressureUnit::Psi).StaticPressure(0.0), 3) + " psi");
        }
    }
    leak.minutes = settings.minutes;
    leak.setLeakFeetPerMinute = settings.setLeakFeetPerMinute;
    leak.givenLossFeet = settings.lossFeet;

    leak.fieldPressure = settings.fieldPressure;
    const double testAltitude = TestAltitudeFeet(settings, calc);
    Row row = StaticRow(testAltitude, AllowedLeakLossFeet(leak.differentialAltitudeFeet), calc,
                        document.setup);
    // Taken at the test altitude because a foot is worth less pressure higher up. Near 1000 ft it
    // is about 0.00105 inHg, so a 100 ft loss is about 0.105 inHg in 1 minute.
    leak.pressurePerFoot = StaticPressurePerFoot(calc, testAltitude);
    leak.allowedRate = row.tolerance * leak.pressurePerFoot;
    // The row is moved from here, so the rate that needs its tolerance is worked out first.
    sheet.sections = {Section{Test::Leak, {std::move(row)}}};
    Grade(sheet, {});
    return sheet;
}

} // namespace sheets
