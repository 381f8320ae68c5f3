/*
 * Fills the range, step and limit tables of a CalcState and turns step increments into five-column
 * text and back. LoadRanges has to run before LoadLimitsAndIncrements, which clamps against the
 * ranges and step bounds stored there. An increment goes through FormatIncrement and is then read
 * back from that text, so the number used for stepping is the one the box shows. Bounds are kept
 * in base units and converted with ToDisplay whenever a value is checked against them.
 */
#include "core/ranges.h"

#include "atmos/atmos_model.h"
#include "core/number_text.h"
#include "core/units.h"

namespace core {

namespace {

// A pressure increment takes as many of its three decimals as fit the five columns, so that
// 10 inHg shows "10.00" and 338.64 h.Pa "338.6" rather than losing their leading digits.
std::string PressureIncrementText(double v)
{
    // Ordered from most to fewest decimals, so the first text that fits is the most precise one.
    // 10 gives "10.000", six characters, and then "10.00", which fits. If none fits, the whole
    // number is kept.
    static constexpr NumberPattern Patterns[] = {"#0.000", "#0.00", "#0.0", "#0"};
    std::string text;
    for (NumberPattern pattern : Patterns) {
        text = FormatPattern(v, pattern);
        if (text.size() <= 5) {
            break;
        }
    }
    return text;
}

} // namespace

void LoadRanges(CalcState& state)
{
    const double hpa = HpaPerInHg(state);
    state.RangeMin[Altitude] = -15000.0;
    state.RangeMax[Altitude] = 120000.0;
    state.RangeMin[Airspeed] = 0.0;
    state.RangeMax[Airspeed] = 1000.0;
    state.RangeMin[MachNo] = 0.2;
    state.RangeMax[MachNo] = 10.0;
    // The highest altitude gives the lowest static pressure.
    state.RangeMin[Pstat] = AtmosModel::PressureFromAltitude(state.RangeMax[Altitude]) / hpa;
    state.RangeMax[Pstat] = AtmosModel::PressureFromAltitude(state.RangeMin[Altitude]) / hpa;
    state.RangeMin[Pdin] = 0.0;
    state.RangeMax[Pdin] = AtmosModel::ImpactFromCas(state.RangeMax[Airspeed]) / hpa;
    // The smallest impact pressure is 0, so the lowest total equals the lowest static pressure.
    // Both total bounds are built from the Pstat and Pdin entries, which must therefore be set
    // first.
    state.RangeMin[Ptot] = state.RangeMin[Pstat];
    state.RangeMax[Ptot] = state.RangeMax[Pstat] + state.RangeMax[Pdin];
    for (ParamIndex i : {Pstat, Pdin, Ptot}) {
        state.StepMin[i] = 0.001;
        state.StepMax[i] = 10.0;
    }
    state.StepMin[Altitude] = 1.0;
    state.StepMax[Altitude] = 10000.0;
    state.StepMin[Airspeed] = 0.01;
    state.StepMax[Airspeed] = 100.0;
    state.StepMin[MachNo] = 0.0001;
    state.StepMax[MachNo] = 1.0;
}

// ClampToRange answers in the units selected at the moment, while StepOnce converts the stored
// limits from base units, so this relies on the selected units being the base units when it runs.
void LoadLimitsAndIncrements(CalcState& state)
{
    const double hpa = HpaPerInHg(state);
    auto single = [](double v) { return static_cast<float>(v); };
    // The same path as a typed increment, so the stored value has the box's resolution.
    state.Increment[Altitude] = single(ParseNumber(FormatIncrement(state, 500.0, Altitude)));
    state.LowLimit[Altitude] = ClampToRange(state, state.RangeMin[Altitude], Altitude);
    state.HighLimit[Pstat] =
        single(AtmosModel::PressureFromAltitude(state.RangeMin[Altitude]) / hpa);
    state.HighLimit[Altitude] = ClampToRange(state, state.RangeMax[Altitude], Altitude);
    state.LowLimit[Pstat] =
        single(AtmosModel::PressureFromAltitude(state.RangeMax[Altitude]) / hpa);
    state.Increment[Airspeed] = single(ParseNumber(FormatIncrement(state, 5.0, Airspeed)));
    state.LowLimit[Airspeed] = ClampToRange(state, 0.0, Airspeed);
    state.LowLimit[Pdin] = single(AtmosModel::ImpactFromCas(0.0) / hpa);
    state.HighLimit[Airspeed] = ClampToRange(state, state.RangeMax[Airspeed], Airspeed);
    state.HighLimit[Pdin] = single(AtmosModel::ImpactFromCas(state.RangeMax[Airspeed]) / hpa);
    // The total's limits are sums of the stored singles, not the singles nearest the ranges.
    state.LowLimit[Ptot] = single(static_cast<double>(state.LowLimit[Pstat]) +
                                  static_cast<double>(state.LowLimit[Pdin]));
    state.HighLimit[Ptot] = single(static_cast<double>(state.HighLimit[Pstat]) +
                                   static_cast<double>(state.HighLimit[Pdin]));
    state.Increment[MachNo] = 0.001f;
    // 0.0 lies below the range minimum of 0.2 that LoadRanges sets, so the clamp raises the limit
    // to that minimum.
    state.LowLimit[MachNo] = ClampToRange(state, 0.0, MachNo);
    state.HighLimit[MachNo] = ClampToRange(state, state.RangeMax[MachNo], MachNo);
    state.Increment[Pstat] = 0.01f;
    state.Increment[Pdin] = 0.01f;
    state.Increment[Ptot] = 0.01f;
}

float ClampToRange(const CalcState& state, double value, ParamIndex index)
{
    double v = value;
    // The bounds are converted on each call, so they follow the unit selected now. The comparison
    // is made in double, and the result is narrowed to a single only at the end.
    const double lo = ToDisplay(state, state.RangeMin[index], index);
    const double hi = ToDisplay(state, state.RangeMax[index], index);
    if (v < lo) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
    return NearestSingle(v);
}

// Clamps first and formats afterwards, so the text comes from a value within the step range. For
// 5.0 as an airspeed step the pattern gives "5.0" and the box text is "  5.0".
std::string FormatIncrement(const CalcState& state, double value, ParamIndex index)
{
    double v = value;
    const double lo = ToDisplay(state, state.StepMin[index], index);
    const double hi = ToDisplay(state, state.StepMax[index], index);
    if (v < lo) {
        v = lo;
    } else if (v > hi) {
        v = hi;
    }
    std::string text;
    switch (index) {
    case Pstat:
    case Pdin:
    case Ptot:
        text = PressureIncrementText(v);
        break;
    case Altitude:
        text = FormatPattern(v, "####0");
        break;
    case Airspeed:
        text = FormatPattern(v, "##0.0");
        break;
    case MachNo:
        text = FormatPattern(v, "0.000");
        break;
    }
    // A text longer than five characters would lose its leading ones here, which is why
    // PressureIncrementText gives up decimals first.
    return FitRight(text, 5);
}

std::string IncrementText(const CalcState& state, ParamIndex index)
{
    return FitRight(SignedNumberText(state.Increment[index]), 5);
}

std::string StoreIncrement(CalcState& state, ParamIndex currentParam, std::string_view typed)
{
    const std::string text = FormatIncrement(state, ParseNumber(typed), currentParam);
    // Reads the formatted text, not the typed one: "12.34" typed for Airspeed is shown as " 12.3",
    // and 12.3 is stored if it lies within the step range. The value stays in display units, as
    // StepOnce adds it directly to the displayed number.
    const auto stored = static_cast<float>(ParseNumber(text));
    // Relies on Pstat, Pdin and Ptot standing before Altitude in ParamIndex; reordering the
    // enumerators would send an increment to the wrong entries.
    if (currentParam < Altitude) {
        state.Increment[Pstat] = stored;
        state.Increment[Pdin] = stored;
        state.Increment[Ptot] = stored;
    } else {
        state.Increment[currentParam] = stored;
    }
    return text;
}

} // namespace core
