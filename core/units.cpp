/*
 * Cuts the constant unit table into one run of rows per category, copies those rows into the state
 * and converts values between base units and the selected ones. LoadUnitTables must run first,
 * since the ordinary conversions and the current names read the state's copies. After that the
 * state's UnitIndex decides every result, as a position within a category's run. The current names
 * are copies, so UpdateCurrentUnitNames has to follow a change of selection. The exact conversions
 * use the same selection but take their factor straight from the constant table.
 */
#include "core/units.h"

#include "core/number_text.h"

#include <algorithm>
#include <cassert>

namespace core {

namespace {

// N comes from the state's arrays and must equal the category's row count, or the loop would leave
// slots unfilled or read past the rows. maxIndex is the last valid slot, not a count: the four
// pressure rows give 3.
template <std::size_t N>
void LoadCategory(UnitCategory category, std::array<std::string, N>& names,
                  std::array<float, N>& factors, int16_t& maxIndex)
{
    const std::span<const UnitRow> rows = UnitsOf(category);
    assert(rows.size() == N);
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = std::string(rows[i].shown);
        factors[i] = rows[i].factor;
    }
    maxIndex = static_cast<int16_t>(N - 1);
}

// The stored index must lie between 0 and the category's UnitMaxIndex; a negative one would turn
// into a huge slot here.
std::size_t SelectedSlot(const CalcState& state, UnitCategory category)
{
    return static_cast<std::size_t>(state.UnitIndex[category]);
}

// 0 for MachNo, which has no unit, and before the tables are loaded: the value then passes the
// conversions unchanged.
double SelectedFactor(const CalcState& state, ParamIndex index)
{
    const std::optional<UnitCategory> category = CategoryOf(index);
    if (!category) {
        return 0.0;
    }
    switch (*category) {
    case PressureUnits:
        return static_cast<double>(state.PressureFactors[SelectedSlot(state, PressureUnits)]);
    case AltitudeUnits:
        return static_cast<double>(state.AltitudeFactors[SelectedSlot(state, AltitudeUnits)]);
    case AirspeedUnits:
        break;
    }
    return static_cast<double>(state.AirspeedFactors[SelectedSlot(state, AirspeedUnits)]);
}

// 1.0 for MachNo lets the callers multiply or divide without a special case.
double SelectedExactFactor(const CalcState& state, ParamIndex index)
{
    const std::optional<UnitCategory> category = CategoryOf(index);
    return category ? SelectedUnit(state, *category).exactFactor : 1.0;
}

} // namespace

// Works only while a category's rows stand next to each other in UnitTable: the run ends at the
// first row of another category. For AltitudeUnits that is rows 4 and 5. The span views the static
// table, so it stays valid.
std::span<const UnitRow> UnitsOf(UnitCategory category)
{
    const auto first = std::find_if(UnitTable.begin(), UnitTable.end(),
                                    [&](const UnitRow& row) { return row.category == category; });
    const auto last = std::find_if(first, UnitTable.end(),
                                   [&](const UnitRow& row) { return row.category != category; });
    return {first, last};
}

const UnitRow& SelectedUnit(const CalcState& state, UnitCategory category)
{
    const std::span<const UnitRow> rows = UnitsOf(category);
    const std::size_t slot = SelectedSlot(state, category);
    assert(slot < rows.size());
    return rows[slot];
}

std::optional<UnitRow> UnitByOption(UnitCategory category, std::string_view option)
{
    for (const UnitRow& row : UnitsOf(category)) {
        // The empty check keeps an empty option from matching a row that has no alias.
        if (SameIgnoringCase(row.option, option) ||
            (!row.alias.empty() && SameIgnoringCase(row.alias, option))) {
            return row;
        }
    }
    return std::nullopt;
}

// No category is needed because no two rows share a shown name, even ignoring case.
std::optional<UnitRow> UnitByShownName(std::string_view shown)
{
    for (const UnitRow& row : UnitTable) {
        if (SameIgnoringCase(row.shown, shown)) {
            return row;
        }
    }
    return std::nullopt;
}

void LoadUnitTables(CalcState& state)
{
    LoadCategory(AltitudeUnits, state.UnitNameTables.AltitudeUnitNames, state.AltitudeFactors,
                 state.UnitMaxIndex[AltitudeUnits]);
    LoadCategory(AirspeedUnits, state.UnitNameTables.AirspeedUnitNames, state.AirspeedFactors,
                 state.UnitMaxIndex[AirspeedUnits]);
    LoadCategory(PressureUnits, state.UnitNameTables.PressureUnitNames, state.PressureFactors,
                 state.UnitMaxIndex[PressureUnits]);
}

void ResetUnitSelection(CalcState& state)
{
    // The pressure selection is not reset here; it keeps the 0 the state starts with.
    state.UnitIndex[AltitudeUnits] = 0;
    state.UnitIndex[AirspeedUnits] = 0;
}

void UpdateCurrentUnitNames(CalcState& state)
{
    const auto& tables = state.UnitNameTables;
    state.CurrentUnitNames.PressureName =
        tables.PressureUnitNames[SelectedSlot(state, PressureUnits)];
    state.CurrentUnitNames.AltitudeName =
        tables.AltitudeUnitNames[SelectedSlot(state, AltitudeUnits)];
    state.CurrentUnitNames.AirspeedName =
        tables.AirspeedUnitNames[SelectedSlot(state, AirspeedUnits)];
}

std::optional<UnitCategory> CategoryOf(ParamIndex index)
{
    switch (index) {
    case Pstat:
    case Pdin:
    case Ptot:
        return PressureUnits;
    case Altitude:
        return AltitudeUnits;
    case Airspeed:
        return AirspeedUnits;
    case MachNo:
        break;
    }
    return std::nullopt;
}

const std::string& SelectedUnitName(const CalcState& state, UnitCategory category)
{
    switch (category) {
    case PressureUnits:
        return state.CurrentUnitNames.PressureName;
    case AltitudeUnits:
        return state.CurrentUnitNames.AltitudeName;
    case AirspeedUnits:
        break;
    }
    return state.CurrentUnitNames.AirspeedName;
}

const std::string& SelectedUnitName(const CalcState& state, ParamIndex index)
{
    // Static, so the reference returned for MachNo outlives the call.
    static const std::string none;
    const std::optional<UnitCategory> category = CategoryOf(index);
    return category ? SelectedUnitName(state, *category) : none;
}

double ToDisplay(const CalcState& state, double value, ParamIndex index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : value * factor;
}

// The zero test also prevents a division by zero.
double FromDisplay(const CalcState& state, double value, ParamIndex index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : value / factor;
}

// Multiplies in double and narrows only the product, so the result is rounded to single once.
float ToDisplaySingle(const CalcState& state, float value, ParamIndex index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : NearestSingle(static_cast<double>(value) * factor);
}

// With Km/h selected, 100 knots give 185.2 here, but about 185.185 through ToDisplay.
double ToDisplayExact(const CalcState& state, double value, ParamIndex index)
{
    return value * SelectedExactFactor(state, index);
}

double FromDisplayExact(const CalcState& state, double value, ParamIndex index)
{
    return value / SelectedExactFactor(state, index);
}

// Slot 2 is the h.Pa row's place among the pressure rows, whichever unit is selected; reordering
// those rows would change this result.
double HpaPerInHg(const CalcState& state)
{
    return static_cast<double>(state.PressureFactors[2]);
}

} // namespace core
