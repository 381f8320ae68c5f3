#include "core/engine.h"

#include "atmos/atmos_model.h"
#include "core/display_physics.h"
#include "core/number_text.h"
#include "core/solvers.h"
#include "core/units.h"

namespace core {

namespace {

using namespace AtmosModel;

constexpr std::size_t Width = 7;

class Boxes
{
public:
    Boxes(ParamTexts& parm) : m_parm(parm) {}
    double Number(ParamIndex index) const { return ParseNumber(m_parm[index]); }
    void Show(ParamIndex index, const std::string& text) { m_parm[index] = FitRight(text, Width); }
    const std::string& Text(ParamIndex index) const { return m_parm[index]; }

private:
    ParamTexts& m_parm;
};

// Of two patterns, the narrow one holds values for which inNarrow is true. The test is made on
// the value as the narrow pattern rounds it: a value that rounds onto the threshold would
// otherwise come out a character wider than seven columns and lose its first character.
template <typename Test>
std::string SizedText(double value, NumberPattern narrow, NumberPattern wide, Test inNarrow)
{
    std::string text = FormatPattern(value, narrow);
    if (inNarrow(ParseNumber(text))) {
        return text;
    }
    return FormatPattern(value, wide);
}

bool HectoOrMm(const CalcState& state)
{
    return state.UnitIndex[PressureUnits] >= 2;
}

std::string PressureText(const CalcState& state, double value)
{
    return FormatPattern(value,
                         HectoOrMm(state) ? NumberPattern("###0.00") : NumberPattern("#0.0000"));
}

std::string TotalPressureText(const CalcState& state, double value)
{
    if (HectoOrMm(state)) {
        return SizedText(value, "###0.00", "####0.0", [](double r) { return r < 10000.0; });
    }
    return SizedText(value, "#0.0000", "##0.000", [](double r) { return r < 100.0; });
}

std::string AltitudeText(double value, NumberPattern wide)
{
    return SizedText(value, "#####0.0", wide,
                     [](double r) { return -10000.0 < r && r < 100000.0; });
}

double MachShown(double mach)
{
    if (mach < 0.2) {
        return 0.0;
    }
    if (mach > 10.0) {
        return 10.0;
    }
    return mach;
}

void ShowMach(Boxes& boxes, double mach, NumberPattern pattern)
{
    boxes.Show(MachNo, FormatPattern(MachShown(mach), pattern));
}

void ShowTotal(Boxes& boxes, const CalcState& state, double ptot)
{
    boxes.Show(Ptot, TotalPressureText(state, ptot));
}

// The total pressure from the two shown pressure texts.
void ShowShownTotal(Boxes& boxes, const CalcState& state)
{
    const double pdin = boxes.Number(Pdin);
    const double pstat = boxes.Number(Pstat);
    ShowTotal(boxes, state, pstat + pdin);
}

// Step 3, one function per edited parameter: v is the held value; each returns the edited
// box's own text.
std::string StaticEdited(Boxes& boxes, const CalcState& state, double v)
{
    const double alt = AltitudeFeetOf(state, v);
    const double cas = FromDisplay(state, boxes.Number(Airspeed), Airspeed);
    ShowMach(boxes, MachFromAltitudeCas(alt, cas), "#0.0000");
    boxes.Show(Altitude, AltitudeText(ToDisplay(state, alt, Altitude), "######0"));
    // The typed value (held), not its shown text, goes into the total.
    ShowTotal(boxes, state, v + boxes.Number(Pdin));
    return PressureText(state, v);
}

// The airspeed and Mach that follow an impact pressure.
void ShowImpactFollowers(Boxes& boxes, const CalcState& state, double pdin)
{
    const double cas = CasKnotsOf(state, pdin);
    const double alt = FromDisplay(state, boxes.Number(Altitude), Altitude);
    ShowMach(boxes, MachFromAltitudeCas(alt, cas), "#0.0000");
    boxes.Show(Airspeed, FormatPattern(ToDisplay(state, cas, Airspeed), "###0.00"));
}

std::string ImpactEdited(Boxes& boxes, const CalcState& state, double v)
{
    ShowImpactFollowers(boxes, state, v);
    ShowTotal(boxes, state, boxes.Number(Pstat) + v);
    return PressureText(state, v);
}

std::string TotalEdited(Boxes& boxes, const CalcState& state, double v)
{
    double d = v - boxes.Number(Pstat);
    if (d < 0.0) {
        d = 0.0;
        v = boxes.Number(Pstat);
    }
    boxes.Show(Pdin, PressureText(state, d));
    ShowImpactFollowers(boxes, state, d);
    return TotalPressureText(state, v);
}

std::string AltitudeEdited(Boxes& boxes, const CalcState& state, double v)
{
    const double alt = FromDisplay(state, v, Altitude);
    const double cas = FromDisplay(state, boxes.Number(Airspeed), Airspeed);
    ShowMach(boxes, MachFromAltitudeCas(alt, cas), "#0.0000");
    boxes.Show(Pstat, PressureText(state, StaticPressureShownAt(state, alt)));
    ShowShownTotal(boxes, state);
    return AltitudeText(v, "######");
}

std::string AirspeedEdited(Boxes& boxes, const CalcState& state, double v)
{
    const double cas = FromDisplay(state, v, Airspeed);
    const double alt = FromDisplay(state, boxes.Number(Altitude), Altitude);
    const double mach = MachFromAltitudeCas(alt, cas);
    boxes.Show(Pdin, PressureText(state, ImpactPressureShownAt(state, cas)));
    ShowShownTotal(boxes, state);
    ShowMach(boxes, mach, "0.0000");
    return SizedText(v, "###0.00", "####0.0", [](double r) { return r < 1000.0; });
}

// MachMode: the airspeed follows, the altitude stays.
double MachMovesAirspeed(Boxes& boxes, const CalcState& state, double v)
{
    const double alt = FromDisplay(state, boxes.Number(Altitude), Altitude);
    double cas = SolveCasForMach(state, v, alt);
    if (NearestSingle(cas) > state.HighLimit[Airspeed]) {
        cas = static_cast<double>(state.HighLimit[Airspeed]);
    }
    boxes.Show(Airspeed, FormatPattern(ToDisplay(state, cas, Airspeed), "###0.00"));
    boxes.Show(Pdin, PressureText(state, ImpactPressureShownAt(state, cas)));
    return MachFromRatio(ImpactFromCas(cas) / PressureFromAltitude(alt));
}

// Not MachMode: the altitude follows, the airspeed stays.
double MachMovesAltitude(Boxes& boxes, const CalcState& state, double v)
{
    const double cas = FromDisplay(state, boxes.Number(Airspeed), Airspeed);
    double alt = 0.0;
    if (cas > 0.0) {
        alt = SolveAltitudeForMach(state, v, cas);
    }
    if (NearestSingle(alt) > state.HighLimit[Altitude]) {
        alt = static_cast<double>(state.HighLimit[Altitude]);
    }
    // Held below as well: a low Mach at a high airspeed solves an altitude far under the
    // limit, whose static pressure would be too wide for its box.
    if (NearestSingle(alt) < state.LowLimit[Altitude]) {
        alt = static_cast<double>(state.LowLimit[Altitude]);
    }
    boxes.Show(Altitude, AltitudeText(ToDisplay(state, alt, Altitude), "#####0"));
    boxes.Show(Pstat, PressureText(state, StaticPressureShownAt(state, alt)));
    return MachFromRatio(ImpactFromCas(cas) / PressureFromAltitude(alt));
}

std::string MachEdited(Boxes& boxes, const CalcState& state, double v)
{
    const double mach =
        state.MachMode ? MachMovesAirspeed(boxes, state, v) : MachMovesAltitude(boxes, state, v);
    ShowShownTotal(boxes, state);
    return FormatPattern(mach, "0.0000");
}

std::string Edited(ParamIndex index, Boxes& boxes, const CalcState& state, double v)
{
    switch (index) {
    case Pstat:
        return StaticEdited(boxes, state, v);
    case Pdin:
        return ImpactEdited(boxes, state, v);
    case Ptot:
        return TotalEdited(boxes, state, v);
    case Altitude:
        return AltitudeEdited(boxes, state, v);
    case Airspeed:
        return AirspeedEdited(boxes, state, v);
    case MachNo:
        break;
    }
    return MachEdited(boxes, state, v);
}

// Step 5: the delta window's references follow the altitude and airspeed shown.
void RefreshDelta(DeltaLink& delta, ParamIndex index, const Boxes& boxes, const std::string& t)
{
    delta.SetFeet0(index == Altitude ? t : boxes.Text(Altitude));
    const std::string knots = index == Airspeed ? t : boxes.Text(Airspeed);
    delta.SetKnots0(knots);
    if (ParseNumber(knots) <= 0.0) {
        delta.BlankAirspeedDelta();
    } else {
        delta.EnableAirspeedDelta();
    }
}

} // namespace

EditLimits LimitsOfEdit(ParamIndex index, const ParamTexts& parm, const CalcState& state)
{
    const auto shown = [&](float limit, ParamIndex unitOf) {
        return static_cast<double>(ToDisplaySingle(state, limit, unitOf));
    };
    if (index == Ptot) {
        const double pstat = ParseNumber(parm[Pstat]);
        return {pstat + shown(state.LowLimit[Pdin], Ptot),
                pstat + shown(state.HighLimit[Pdin], Ptot)};
    }
    return {shown(state.LowLimit[index], index), shown(state.HighLimit[index], index)};
}

double HeldEdit(ParamIndex index, double value, const ParamTexts& parm, const CalcState& state)
{
    const EditLimits limits = LimitsOfEdit(index, parm, state);
    double v = value;
    // Mach 0 is kept where it means something: an airspeed of 0 moved with the altitude kept,
    // or no airspeed at all. At a positive airspeed with the altitude moved no altitude gives
    // it, so it is held at the low limit like any other Mach below it.
    const bool keepMachZero =
        index == MachNo && v == 0.0 &&
        (state.MachMode || FromDisplay(state, ParseNumber(parm[Airspeed]), Airspeed) <= 0.0);
    if (!keepMachZero && v < limits.low) {
        v = limits.low;
    }
    if (v > limits.high) {
        v = limits.high;
    }
    return v;
}

std::string Recompute(ParamIndex index, ParamTexts& parm, const CalcState& state, DeltaLink* delta)
{
    const double v = HeldEdit(index, ParseNumber(parm[index]), parm, state);
    Boxes boxes(parm);
    const std::string t = FitRight(Edited(index, boxes, state, v), Width);
    if (delta != nullptr && delta->IsShown()) {
        RefreshDelta(*delta, index, boxes, t);
    }
    return t;
}

} // namespace core
