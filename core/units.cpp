#include "core/units.h"

namespace core {

namespace {

// 0.0 for an index without a unit, so callers can tell.
double SelectedFactor(const CalcState& state, int index)
{
    switch (CategoryOf(index)) {
    case PressureUnits:
        return static_cast<double>(
            state.PressureFactors[static_cast<std::size_t>(state.UnitIndex[PressureUnits])]);
    case AltitudeUnits:
        return static_cast<double>(
            state.AltitudeFactors[static_cast<std::size_t>(state.UnitIndex[AltitudeUnits])]);
    case AirspeedUnits:
        return static_cast<double>(
            state.AirspeedFactors[static_cast<std::size_t>(state.UnitIndex[AirspeedUnits])]);
    default:
        return 0.0;
    }
}

} // namespace

void LoadUnitTables(CalcState& state)
{
    state.UnitNameTables.AltitudeUnitNames = {"feet", "meters"};
    state.UnitNameTables.AirspeedUnitNames = {"kts", "Km/h", "mph"};
    state.UnitNameTables.PressureUnitNames = {"inHg", "P.S.I.", "h.Pa", "mmHg"};

    // These factors differ from the conventional ones in the last digits; the calculator's
    // figures are defined by them, so they stay as they are.
    state.UnitMaxIndex[PressureUnits] = 3;
    state.PressureFactors = {1.0f, 0.4911615f, 33.863867f, 25.3999898f};
    state.UnitMaxIndex[AltitudeUnits] = 1;
    state.AltitudeFactors = {1.0f, 0.3048f};
    state.UnitMaxIndex[AirspeedUnits] = 2;
    state.AirspeedFactors = {1.0f, 1.85185f, 1.150707f};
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
        tables.PressureUnitNames[static_cast<std::size_t>(state.UnitIndex[PressureUnits])];
    state.CurrentUnitNames.AltitudeName =
        tables.AltitudeUnitNames[static_cast<std::size_t>(state.UnitIndex[AltitudeUnits])];
    state.CurrentUnitNames.AirspeedName =
        tables.AirspeedUnitNames[static_cast<std::size_t>(state.UnitIndex[AirspeedUnits])];
}

int CategoryOf(int index)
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
    default:
        return -1;
    }
}

double ToDisplay(const CalcState& state, double value, int index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : value * factor;
}

double FromDisplay(const CalcState& state, double value, int index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : value / factor;
}

float ToDisplaySingle(const CalcState& state, float value, int index)
{
    const double factor = SelectedFactor(state, index);
    return factor == 0.0 ? value : NearestSingle(static_cast<double>(value) * factor);
}

double HpaPerInHg(const CalcState& state)
{
    return static_cast<double>(state.PressureFactors[2]);
}

} // namespace core
