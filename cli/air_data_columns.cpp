/*
 * Turns the temperature options of the command line into extra table columns. The options are
 * stored as text and checked one by one during the parse; the constructor then picks the unit,
 * converts the given temperature to kelvin and refuses the combinations a check on a single option
 * cannot see. After that, one method appends the headings and another appends a row's texts. Their
 * lists must keep the same order and length, and both add nothing without a temperature. The
 * unit's row in the table, kept as an index, serves conversion, headings and messages alike.
 */
#include "cli/air_data_columns.h"

#include "cli/command.h"
#include "core/number_text.h"
#include "core/units.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>

namespace cli {

namespace {

// A temperature in kelvin is (value + Zero) * Scale; a difference is its size * Scale.
struct TemperatureUnit
{
    const char* option;
    const char* shown;
    double zero; // minus the unit's absolute zero
    double scale;
};
// Unit definitions, NIST SP 811: 0 degC = 273.15 K, 0 degF = 459.67 degR, 1 degF = 5/9 K.
constexpr std::array<TemperatureUnit, 3> TemperatureUnits = {{
    {"C", "\u00b0C", 273.15, 1.0},
    {"K", "K", 0.0, 1.0},
    {"F", "\u00b0F", 459.67, 5.0 / 9.0},
}};

// Read from the table, so the check accepts whatever units the table holds; the "C|K|F" of the
// help is written out separately and has to be kept in step by hand.
std::vector<std::string> TemperatureUnitOptions()
{
    std::vector<std::string> names;
    for (const TemperatureUnit& unit : TemperatureUnits) {
        names.emplace_back(unit.option);
    }
    return names;
}

// An empty text and one that is no number both give absent. The options' checks have refused the
// second kind during the parse, so here absent stands for an option not given.
double Number(const std::string& text, double absent)
{
    return text.empty() ? absent : NumberArgument(text).value_or(absent);
}

// Runs after the number check that AddNumberOption attaches, so the fallback of 0 does not let a
// text that is no number through. Both ends are allowed: 0 and 1 pass, 1.01 is refused.
std::string RecoveryCheck(const std::string& text)
{
    const double recovery = Number(text, 0.0);
    if (recovery >= 0.0 && recovery <= 1.0) {
        return {};
    }
    return text + " is outside 0 to 1";
}

} // namespace

// The parser writes into options while it parses, so options must outlive the parse.
void AddTemperatureOptions(CLI::App& app, TemperatureOptions& options)
{
    CLI::Option* temperatures[] = {
        AddNumberOption(app, "--sat", options.sat,
                        "Static air temperature: adds the air data columns"),
        AddNumberOption(app, "--tat", options.tat,
                        "Total air temperature as the probe reads it: adds the air data columns"),
        AddNumberOption(app, "--isa-deviation", options.isaDeviation,
                        "Static air temperature less the standard atmosphere's at the pressure "
                        "altitude: adds the air data columns"),
    };
    // Makes each pair of the three exclusive, so that the constructor finds at most one of their
    // texts filled. An option is not paired with itself, which CLI11 refuses.
    for (CLI::Option* one : temperatures) {
        for (CLI::Option* other : temperatures) {
            if (one != other) {
                one->excludes(other);
            }
        }
    }
    AddNumberOption(app, "--recovery", options.recovery,
                    "Recovery factor of the temperature probe, 0 to 1 (default 1)")
        ->check(RecoveryCheck);
    const std::vector<std::string> units = TemperatureUnitOptions();
    // The transform stores the table's own spelling, "F" for a typed "f"; the constructor's exact
    // comparison depends on that.
    app.add_option("--temperature-unit", options.unit,
                   "Unit of the temperatures given and shown (default C)")
        ->type_name("C|K|F")
        ->transform(OneOf(units));
}

// The units, defaults and limits are plain words here, not read from the table or the checks, so a
// change there needs one here too.
std::string TemperatureHelp()
{
    return "Air data: give one temperature, --sat (static air temperature), --tat (total air "
           "temperature, as a probe with the recovery factor --recovery reads it; 0 to 1, default "
           "1) or --isa-deviation (the static air temperature is the standard atmosphere's at the "
           "pressure altitude plus this), in --temperature-unit C, K or F (default C). Each adds "
           "the columns SAT and TAT (in that unit; TAT as the probe reads it), Speed of sound, "
           "TAS and EAS (in the airspeed unit), Density ratio (to 1.225 kg/m3) and Density "
           "altitude (in the altitude unit). They start from the static and impact pressure of "
           "the altitude and airspeed the boxes show and their exact Mach M (not the Mach "
           "column's fitted value): speed of sound a = sqrt(1.4 R SAT) with R = 287.05287 J/(kg "
           "K); TAS = M a; SAT = TAT / (1 + 0.2 K M^2), K the recovery factor; density = p / (R "
           "SAT); EAS = TAS sqrt(density / 1.225); the density altitude is the standard "
           "atmosphere's altitude of that density. Airspeeds are converted with the calculator's "
           "own unit factors, as the airspeed box is. A temperature never changes the six "
           "calculator values. Refused (exit status 2): a temperature, given or from the "
           "deviation, at or below absolute zero; a recovery factor outside 0 to 1; more than one "
           "temperature; a recovery factor or temperature unit without a temperature.\n"
           "\n"
           "Example:\n"
           "  velmora-cli convert --altitude 35000 --airspeed 250 --tat -28 --recovery 0.98\n";
}

AirDataColumns::AirDataColumns(const TemperatureOptions& options, const core::CalcState& state)
    : m_state(state)
{
    // An empty unit matches no row and leaves the index at 0, the row of C. This has to come
    // before the conversion and the messages below, which use the index.
    for (std::size_t i = 0; i < TemperatureUnits.size(); ++i) {
        if (options.unit == TemperatureUnits[i].option) {
            m_unit = i;
        }
    }
    const TemperatureUnit& unit = TemperatureUnits[m_unit];
    using core::TemperatureKind;
    const struct
    {
        const std::string* text;
        TemperatureKind kind;
        const char* option;
    } given[] = {{&options.sat, TemperatureKind::Static, "--sat"},
                 {&options.tat, TemperatureKind::Total, "--tat"},
                 {&options.isaDeviation, TemperatureKind::IsaDeviation, "--isa-deviation"}};
    for (const auto& one : given) {
        if (one.text->empty()) {
            continue;
        }
        m_shown = true;
        m_temperature.kind = one.kind;
        const double value = Number(*one.text, 0.0);
        // Set before any refusal, since the messages here and in AddTexts begin with it, for
        // example "--tat -28 °C".
        m_given = std::string(one.option) + " " + *one.text + " " + unit.shown;
        // A deviation is a difference, so only the size of the degree counts: 18 °F is 18 * 5/9 =
        // 10 K. A temperature is shifted first: 59 °F is (59 + 459.67) * 5/9 = 288.15 K. The
        // deviation cannot be judged here, because the static temperature it leads to depends on
        // the altitude; AddTexts does that for each row.
        if (one.kind == TemperatureKind::IsaDeviation) {
            m_temperature.kelvin = value * unit.scale;
        } else {
            m_temperature.kelvin = (value + unit.zero) * unit.scale;
            // Written as a negation so that NaN would be refused too. Absolute zero itself is
            // refused: -273.15 °C gives 0 K.
            if (!(m_temperature.kelvin > 0.0)) {
                throw UsageError(m_given + AboveAbsoluteZero());
            }
        }
    }
    // An option that would have no effect is refused rather than ignored. When both are given, the
    // message names --recovery.
    if (!m_shown && (!options.recovery.empty() || !options.unit.empty())) {
        throw UsageError(
            std::string(options.recovery.empty() ? "--temperature-unit" : "--recovery") +
            " needs a temperature: --sat, --tat or --isa-deviation");
    }
    m_temperature.recovery = Number(options.recovery, 1.0);
}

// The unit names are read from the state at the time of the call, so the units must be selected
// before the headings are made.
void AirDataColumns::AddFields(std::vector<TableBuilder::Field>& fields) const
{
    if (!m_shown) {
        return;
    }
    const std::string temperature = TemperatureUnits[m_unit].shown;
    const core::CurrentUnitNamesRecord& names = m_state.CurrentUnitNames;
    fields.insert(fields.end(), {{"SAT", temperature},
                                 {"TAT", temperature},
                                 {"Speed of sound", names.AirspeedName},
                                 {"TAS", names.AirspeedName},
                                 {"EAS", names.AirspeedName},
                                 {"Density ratio", ""},
                                 {"Density altitude", names.AltitudeName}});
}

// The table holds minus the absolute zero, so the sign is turned back for the message: 459.67 for
// °F is shown as -459.67.
std::string AirDataColumns::AboveAbsoluteZero() const
{
    const TemperatureUnit& unit = TemperatureUnits[m_unit];
    return std::string(": a temperature must be above absolute zero, ") +
           core::FixedText(-unit.zero, 2) + " " + unit.shown;
}

// The constructor's conversion in reverse, scale first and then shift: 288.15 K in °F is 288.15 /
// (5/9) - 459.67 = 59.00.
std::string AirDataColumns::TemperatureText(double kelvin) const
{
    const TemperatureUnit& unit = TemperatureUnits[m_unit];
    return core::FixedText(kelvin / unit.scale - unit.zero, 2);
}

void AirDataColumns::AddTexts(std::vector<std::string>& texts, const core::ParamTexts& parm) const
{
    if (!m_shown) {
        return;
    }
    const core::AirDataFigures figures = core::AirDataOfBoxes(m_state, parm, m_temperature);
    const std::string unit = TemperatureUnits[m_unit].shown;
    // Depends on the row, unlike the constructor's check: the same deviation may pass at one
    // altitude and be refused at another, so a later row of a table can still throw.
    if (!(figures.staticK > 0.0)) {
        throw UsageError(m_given + " puts the SAT at " + TemperatureText(figures.staticK) + " " +
                         unit + " at " + core::Trimmed(parm[core::Altitude]) + " " +
                         m_state.CurrentUnitNames.AltitudeName + AboveAbsoluteZero());
    }
    // Only temperatures far beyond any air's overflow the relations.
    for (double figure :
         {figures.totalK, figures.equivalentAirspeedKnots, figures.densityAltitudeFeet}) {
        // False for NaN as well as for infinity, so neither gets into these columns as text.
        if (!std::isfinite(figure)) {
            throw UsageError(m_given + ": too hot to give air data figures");
        }
    }
    const auto speed = [this](double knots) {
        return core::FixedText(core::ToDisplay(m_state, knots, core::Airspeed), 2);
    };
    // Same order as the headings in AddFields; each text is matched to its column by position
    // alone.
    texts.insert(texts.end(),
                 {TemperatureText(figures.staticK), TemperatureText(figures.totalK),
                  speed(figures.speedOfSoundKnots), speed(figures.trueAirspeedKnots),
                  speed(figures.equivalentAirspeedKnots), core::FixedText(figures.densityRatio, 6),
                  core::FixedText(
                      core::ToDisplay(m_state, figures.densityAltitudeFeet, core::Altitude), 0)});
}

} // namespace cli
