#include "core/delta.h"

#include "core/display_physics.h"
#include "core/number_text.h"
#include "core/units.h"

#include <cmath>

namespace core {

namespace {

constexpr std::size_t Width = 7;

// From four decimals down to none; each holds values about ten times as wide in seven columns.
constexpr std::array<NumberPattern, 5> NarrowingPatterns = {"#0.0000", "##0.000", "###0.00",
                                                            "####0.0", "#####0"};

// The pattern follows the size of a pressure, not of the change: the change is far smaller.
std::size_t PatternFor(const CalcState& state, double pressure)
{
    if (state.UnitIndex[PressureUnits] <= 1) {
        return pressure < 100.0 ? 0 : 1;
    }
    return pressure < 10000.0 ? 2 : 3;
}

// A negative airspeed delta can give a change one sign wider than its pattern allows (-168.208
// from 1000 kt), which the seven-column cut would turn into another number; such a change gives
// up decimals instead. Every other change already fits.
std::string ChangeText(double change, std::size_t pattern)
{
    std::string text = FormatPattern(change, NarrowingPatterns[pattern]);
    while (text.size() > Width && pattern + 1 < NarrowingPatterns.size()) {
        ++pattern;
        text = FormatPattern(change, NarrowingPatterns[pattern]);
    }
    return FitRight(text, Width);
}

} // namespace

const std::string NotCorrectValueMessage = "Not Correct Value";

std::string AltitudeDeltaPressure(const CalcState& state, double ref, double delta)
{
    return ChangeText(AltitudeStepChange(state, ref, delta),
                      PatternFor(state, StaticPressureShown(state, ref - delta)));
}

std::string AirspeedDeltaPressure(const CalcState& state, double ref, double delta)
{
    return ChangeText(AirspeedStepChange(state, ref, delta),
                      PatternFor(state, ImpactPressureShown(state, ref + delta)));
}

bool AltitudeDeltaRecompute(const CalcState& state, DeltaTexts& texts)
{
    const double ref = ParseNumber(texts.feet0);
    const double delta = ParseNumber(texts.feet1);
    const double deltaFeet = FromDisplay(state, delta, Altitude);
    if (delta < 0.0 || deltaFeet > MaxAltitudeDeltaFeet) {
        // A result must never stand beside a step or reference it was not computed from.
        texts.feet1.clear();
        texts.feet2.clear();
        return false;
    }
    texts.feet2 = AltitudeDeltaPressure(state, ref, delta);
    return true;
}

bool AirspeedDeltaRecompute(const CalcState& state, DeltaTexts& texts)
{
    const double ref = ParseNumber(texts.knots0);
    const double delta = ParseNumber(texts.knots1);
    const double deltaKnots = FromDisplay(state, delta, Airspeed);
    // The reference is read strictly, as one number; a text that is not one gives no bound, so
    // nothing can be accepted against it. A negative delta is bounded by its size like a
    // positive one: past the reference it would evaluate a negative airspeed.
    const std::optional<double> strictRef = StrictNumber(texts.knots0);
    if (!strictRef || std::fabs(delta) > *strictRef ||
        std::fabs(deltaKnots) > MaxAirspeedDeltaKnots) {
        texts.knots1.clear();
        texts.knots2.clear();
        return false;
    }
    texts.knots2 = AirspeedDeltaPressure(state, ref, delta);
    return true;
}

std::array<std::string, 4> DeltaUnitCaptions(const CalcState& state)
{
    const CurrentUnitNamesRecord& names = state.CurrentUnitNames;
    return {names.PressureName, names.AltitudeName, names.AirspeedName, names.PressureName};
}

void DeltaPanel::SetFeet0(const std::string& text)
{
    m_texts.feet0 = text;
    AltitudeDeltaRecompute(m_state, m_texts);
}

void DeltaPanel::SetKnots0(const std::string& text)
{
    m_texts.knots0 = text;
    AirspeedDeltaRecompute(m_state, m_texts);
}

void DeltaPanel::BlankAirspeedDelta()
{
    m_texts.knots1 = " ";
    m_texts.knots2 = " ";
    m_texts.knots1Enabled = false;
}

void DeltaPanel::EnableAirspeedDelta()
{
    m_texts.knots1Enabled = true;
}

void DeltaPanel::Open(const ParamTexts& parm)
{
    SetFeet0(parm[Altitude]);
    SetKnots0(parm[Airspeed]);
    m_texts.knots1Enabled = ParseNumber(parm[Airspeed]) != 0.0;
    m_shown = true;
    m_lastMessage.reset();
}

void DeltaPanel::Close()
{
    m_texts = DeltaTexts{};
    m_shown = false;
    m_lastMessage.reset();
}

bool DeltaPanel::AltitudeEnter(std::string_view typed)
{
    m_lastMessage.reset();
    if (!m_shown) {
        return false;
    }
    m_texts.feet1 = std::string(typed);
    return Enter(AltitudeDeltaRecompute(m_state, m_texts));
}

bool DeltaPanel::AirspeedEnter(std::string_view typed)
{
    m_lastMessage.reset();
    if (!m_shown || !m_texts.knots1Enabled) {
        return false;
    }
    m_texts.knots1 = std::string(typed);
    return Enter(AirspeedDeltaRecompute(m_state, m_texts));
}

bool DeltaPanel::Enter(bool accepted)
{
    if (!accepted) {
        m_lastMessage = NotCorrectValueMessage;
    }
    return !accepted;
}

} // namespace core
