#include "cli/calculator.h"

#include "atmos/reference.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/units.h"

namespace cli {

namespace {

// Each recompute already leaves the names where the JSON and table writers read them.
const core::LabelRefresh NoLabels;

const std::string& SelectedName(const core::CalcState& state, int category)
{
    switch (category) {
    case core::PressureUnits:
        return state.CurrentUnitNames.PressureName;
    case core::AltitudeUnits:
        return state.CurrentUnitNames.AltitudeName;
    default:
        return state.CurrentUnitNames.AirspeedName;
    }
}

std::string WindowName(int category, const std::string& option)
{
    for (const UnitSpelling& unit : UnitSpellings(category)) {
        if (unit.option == option) {
            return unit.window;
        }
    }
    return UnitSpellings(category).front().window;
}

} // namespace

const std::vector<UnitSpelling>& UnitSpellings(int category)
{
    static const std::vector<UnitSpelling> pressure = {
        {"inHg", "inHg"}, {"psi", "P.S.I."}, {"hPa", "h.Pa"}, {"mmHg", "mmHg"}};
    static const std::vector<UnitSpelling> altitude = {{"ft", "feet"}, {"m", "meters"}};
    static const std::vector<UnitSpelling> airspeed = {
        {"kt", "kts"}, {"kmh", "Km/h"}, {"mph", "mph"}};
    switch (category) {
    case core::PressureUnits:
        return pressure;
    case core::AltitudeUnits:
        return altitude;
    default:
        return airspeed;
    }
}

std::vector<std::string> UnitOptions(int category)
{
    std::vector<std::string> options;
    for (const UnitSpelling& unit : UnitSpellings(category)) {
        options.push_back(unit.option);
    }
    return options;
}

Calculator StartCalculator(const UnitChoice& units, bool machModeKnots)
{
    Calculator calc{core::CalcState{}, core::CreationTexts()};
    core::StartUp(calc.state, calc.parm, NoLabels);
    const std::string* chosen[core::CategoryCount] = {&units.pressure, &units.altitude,
                                                      &units.airspeed};
    for (int category = 0; category < core::CategoryCount; ++category) {
        const std::string wanted = WindowName(category, *chosen[category]);
        // A label passes through every unit of its category once per cycle.
        const auto clicks = UnitSpellings(category).size();
        for (std::size_t i = 0; i < clicks && SelectedName(calc.state, category) != wanted; ++i) {
            core::CycleUnit(calc.state, calc.parm, category, nullptr, NoLabels);
        }
    }
    if (!machModeKnots) {
        core::SwitchMachMode(calc.state);
    }
    return calc;
}

void Type(Calculator& calc, int index, const std::string& text, core::DeltaLink* delta)
{
    const auto slot = static_cast<std::size_t>(index);
    calc.parm[slot] = text;
    calc.parm[slot] = core::Recompute(index, calc.parm, calc.state, delta);
}

ReferenceFigures ReferenceForShown(const Calculator& calc)
{
    const core::CalcState& state = calc.state;
    const double hpa = core::HpaPerInHg(state);
    const double feet =
        core::FromDisplay(state, core::ParseNumber(calc.parm[core::Altitude]), core::Altitude);
    const double knots =
        core::FromDisplay(state, core::ParseNumber(calc.parm[core::Airspeed]), core::Airspeed);
    const double staticHpa = AtmosReference::PressureFromAltitude(feet);
    const double impactHpa = AtmosReference::ImpactFromCas(knots);
    ReferenceFigures figures;
    figures.pstat = core::ToDisplay(state, staticHpa / hpa, core::Pstat);
    figures.pdin = core::ToDisplay(state, impactHpa / hpa, core::Pdin);
    figures.ptot = figures.pstat + figures.pdin;
    figures.mach = AtmosReference::MachFromRatio(impactHpa / staticHpa);
    return figures;
}

double ReferenceAltitudeChange(const core::CalcState& state, double ref, double delta)
{
    const auto shown = [&](double altitude) {
        const double feet = core::FromDisplay(state, altitude, core::Altitude);
        return core::ToDisplay(state,
                               AtmosReference::PressureFromAltitude(feet) / core::HpaPerInHg(state),
                               core::Pstat);
    };
    return 0.5 * (shown(ref - delta) - shown(ref + delta));
}

double ReferenceAirspeedChange(const core::CalcState& state, double ref, double delta)
{
    const auto shown = [&](double airspeed) {
        const double knots = core::FromDisplay(state, airspeed, core::Airspeed);
        return core::ToDisplay(
            state, AtmosReference::ImpactFromCas(knots) / core::HpaPerInHg(state), core::Pdin);
    };
    return 0.5 * (shown(ref + delta) - shown(ref - delta));
}

std::optional<double> NumberArgument(std::string_view text)
{
    // Blanks and grouping commas are what the strict reading would allow beyond this grammar;
    // the box would read "1,000" as 1, so they are refused here.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
        return std::nullopt;
    }
    return core::StrictNumber(text);
}

} // namespace cli
