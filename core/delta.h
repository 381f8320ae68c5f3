// The delta calculator without its window: the pressure change that matches an altitude or
// airspeed step around the main window's values, the recomputes its boxes run, and DeltaPanel,
// the whole window as texts, which the engine, the window and the command line all drive.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Texts of the delta window's boxes; the initial values are the window's design contents.
// feet0 and knots0 are the references, index 1 the delta typed by the user, index 2 the result.
struct DeltaTexts
{
    std::string feet0 = "100.0";
    std::string feet1;
    std::string feet2;
    std::string knots0 = "100.0";
    std::string knots1;
    std::string knots2;
    bool knots1Enabled = true;
};

// The largest steps a delta may span, in base units.
inline constexpr double MaxAltitudeDeltaFeet = 10000.0;
inline constexpr double MaxAirspeedDeltaKnots = 1000.0;

// The one message of the window, shown when Enter confirms a delta that is refused.
extern const std::string NotCorrectValueMessage;

// Static-pressure change for ref +/- delta (selected altitude unit), central difference, as
// seven-column text in the selected pressure unit. Positive for a positive delta.
std::string AltitudeDeltaPressure(const CalcState& state, double ref, double delta);
// Impact-pressure change for ref +/- delta (selected airspeed unit), likewise.
std::string AirspeedDeltaPressure(const CalcState& state, double ref, double delta);

// The recomputes of the two bands, reading the reference and the delta from texts. A refused
// delta empties its input box and its result box; they return false then.
bool AltitudeDeltaRecompute(const CalcState& state, DeltaTexts& texts);
bool AirspeedDeltaRecompute(const CalcState& state, DeltaTexts& texts);

// Captions of the window's unit labels labunit(0) to labunit(3), from CurrentUnitNames.
std::array<std::string, 4> DeltaUnitCaptions(const CalcState& state);

// The delta window as texts and a shown flag. As a DeltaLink it is what the engine refreshes;
// a writer of feet0 or knots0 runs that band's silent recompute, even for an unchanged text.
class DeltaPanel : public DeltaLink
{
public:
    explicit DeltaPanel(const CalcState& state) : m_state(state) {}
    // other's texts, shown flag and message, over state: the panel of a copied calculator.
    DeltaPanel(const CalcState& state, const DeltaPanel& other)
        : m_state(state), m_texts(other.m_texts), m_shown(other.m_shown),
          m_lastMessage(other.m_lastMessage)
    {}
    DeltaPanel(const DeltaPanel&) = delete;
    DeltaPanel& operator=(const DeltaPanel&) = delete;

    bool IsShown() const override { return m_shown; }
    void SetFeet0(const std::string& text) override;
    void SetKnots0(const std::string& text) override;
    void BlankAirspeedDelta() override;
    void EnableAirspeedDelta() override;

    // A click on DeltaCal: the references from the main window's boxes (each running its
    // recompute), the airspeed delta enabled only at a non-zero airspeed, then shown.
    void Open(const ParamTexts& parm);
    // The window closed: discarded, so the next Open starts from the design contents again.
    void Close();

    // typed goes into feet(1) (knots(1)) and Enter is pressed there. Returns true when the delta
    // was refused and "Not Correct Value" is due. Nothing happens while the window is hidden,
    // nor for the airspeed while its input is disabled, since then no key reaches the box.
    bool AltitudeEnter(std::string_view typed);
    bool AirspeedEnter(std::string_view typed);

    // The message of the last Enter, if it gave one; Open and Close clear it too.
    const std::optional<std::string>& LastMessage() const { return m_lastMessage; }

    DeltaTexts& Texts() { return m_texts; }
    const DeltaTexts& Texts() const { return m_texts; }

private:
    bool Enter(bool accepted);

    const CalcState& m_state;
    DeltaTexts m_texts;
    bool m_shown = false;
    std::optional<std::string> m_lastMessage;
};

} // namespace core
