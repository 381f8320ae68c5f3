// The recompute engine. The six parameter values live only as the texts of their boxes; an
// edit of one box is turned into new texts for the boxes that depend on it:
//   1. the limits of the edited parameter, in display units (the total pressure's follow the
//      shown static pressure);
//   2. the edited value is read back and held to them;
//   3. the case of the edited parameter derives the dependents in base units through the
//      air data model and writes them as fixed-pattern texts in seven columns;
//   4. the edited box's own text is returned for the caller to put in place;
//   5. while the delta window is shown, its reference altitude and airspeed follow.
// The engine never sees a widget: the main window copies its boxes into ParamTexts, and the
// delta window is reached only through DeltaLink.
#pragma once

#include "core/calc_state.h"

#include <array>
#include <string>

namespace core {

using ParamTexts = std::array<std::string, ParamCount>; // indexed by ParamIndex

class DeltaLink // all the engine may do to the delta window
{
public:
    virtual ~DeltaLink() = default;
    virtual bool IsShown() const = 0;
    virtual void SetFeet0(const std::string& text) = 0; // runs that box's change handling
    virtual void SetKnots0(const std::string& text) = 0;
    virtual void BlankAirspeedDelta() = 0; // " " into Knots(1) and Knots(2), disables Knots(1)
    virtual void EnableAirspeedDelta() = 0;
};

// The limits an edit of index is held to, in display units, as the other boxes stand: the total
// pressure's follow the shown static pressure.
struct EditLimits
{
    double low;
    double high;
};
EditLimits LimitsOfEdit(ParamIndex index, const ParamTexts& parm, const CalcState& state);
// value, typed into index's box, as an edit holds it to those limits (steps 1 and 2).
double HeldEdit(ParamIndex index, double value, const ParamTexts& parm, const CalcState& state);

// The result has exactly seven characters. delta may be null.
std::string Recompute(ParamIndex index, ParamTexts& parm, const CalcState& state, DeltaLink* delta);

} // namespace core
