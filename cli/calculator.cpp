/*
 * Drives a calculator session as a user would and reads its figures back. A session is started,
 * its unit labels are clicked until they show the wanted units, and the Mach mode is set; the
 * exact reference figures are later computed from the texts its boxes show. The unit spellings and
 * limits come from the core's tables, and the number check keeps to a grammar the boxes read the
 * same way.
 */
#include "cli/calculator.h"

#include "core/display_physics.h"
#include "core/number_text.h"
#include "core/units.h"

namespace cli {

std::vector<std::string> UnitOptions(core::UnitCategory category)
{
    std::vector<std::string> options;
    for (const core::UnitRow& unit : core::UnitsOf(category)) {
        options.emplace_back(unit.option);
        if (!unit.alias.empty()) {
            options.emplace_back(unit.alias);
        }
    }
    return options;
}

std::string BaseOption(core::UnitCategory category)
{
    return std::string(core::UnitsOf(category).front().option);
}

core::Session StartCalculator(const UnitChoice& units, bool machModeKnots)
{
    core::Session session;
    session.StartUp();
    // Indexed by category in the loop below, so the entries must stay in the order of the category
    // values: pressure, altitude, airspeed.
    const std::string* chosen[core::CategoryCount] = {&units.pressure, &units.altitude,
                                                      &units.airspeed};
    for (core::UnitCategory category : core::AllCategories) {
        const std::optional<core::UnitRow> wanted = core::UnitByOption(category, *chosen[category]);
        const std::string_view wantedName =
            wanted ? wanted->shown : core::UnitsOf(category).front().shown;
        // A label passes through every unit of its category once per cycle.
        const std::size_t clicks = core::UnitsOf(category).size();
        // Stops at the wanted name, or after one full cycle if it never appears, so the loop
        // cannot run forever. From inHg, reaching h.Pa, third of the four pressure units, takes
        // two clicks.
        for (std::size_t i = 0;
             i < clicks && core::SelectedUnitName(session.State(), category) != wantedName; ++i) {
            session.ClickUnit(category);
        }
    }
    if (!machModeKnots) {
        session.SwitchMachMode();
    }
    return session;
}

// Works from the texts in the boxes, not from what was typed, so the reference belongs to the
// rounded and limited values the user sees.
ReferenceFigures ReferenceForShown(const core::Session& session)
{
    const core::CalcState& state = session.State();
    const double altitude = core::ParseNumber(session.Text(core::Altitude));
    const double airspeed = core::ParseNumber(session.Text(core::Airspeed));
    constexpr core::Relations exact = core::Relations::Exact;
    ReferenceFigures figures;
    figures.pstat = core::StaticPressureShown(state, altitude, exact);
    figures.pdin = core::ImpactPressureShown(state, airspeed, exact);
    figures.ptot = figures.pstat + figures.pdin;
    figures.mach = core::MachShownFor(state, altitude, airspeed, exact);
    return figures;
}

const LimitTexts& WindowLimits()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const LimitTexts texts = [] {
        const core::CalcState& state = core::StartTables();
        const auto range = [&](core::ParamIndex index) {
            return core::NumberTextSingle(state.LowLimit[index]) + " to " +
                   core::NumberTextSingle(state.HighLimit[index]);
        };
        return LimitTexts{range(core::Altitude), range(core::Airspeed), range(core::MachNo),
                          core::NumberText(core::MaxAltitudeDeltaFeet),
                          core::NumberText(core::MaxAirspeedDeltaKnots)};
    }();
    return texts;
}

std::optional<double> NumberArgument(std::string_view text)
{
    // Blanks and grouping commas are what the strict reading would allow beyond this grammar;
    // the box would read "1,000" as 1, so they are refused here.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
        // Refusing other characters also keeps out "inf", "nan" and "0x10", which common number
        // parsers accept.
        return std::nullopt;
    }
    // The filter above looks only at which characters occur; their order, as in "1-2", is left to
    // this reading.
    return core::StrictNumber(text);
}

} // namespace cli
