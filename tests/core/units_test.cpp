#include "core/units.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using namespace core;

CalcState LoadedState()
{
    CalcState state;
    LoadUnitTables(state);
    ResetUnitSelection(state);
    return state;
}

TEST(LoadUnitTables, FillsNamesFactorsAndMaxIndices)
{
    const CalcState state = LoadedState();
    const auto& names = state.UnitNameTables;
    EXPECT_EQ(names.AltitudeUnitNames, (std::array<std::string, 2>{"feet", "meters"}));
    EXPECT_EQ(names.AirspeedUnitNames, (std::array<std::string, 3>{"kts", "Km/h", "mph"}));
    EXPECT_EQ(names.PressureUnitNames,
              (std::array<std::string, 4>{"inHg", "P.S.I.", "h.Pa", "mmHg"}));
    // The singles nearest the assigned decimals, written out to nine digits.
    EXPECT_EQ(state.PressureFactors,
              (std::array<float, 4>{1.0f, 0.491161495f, 33.8638687f, 25.3999901f}));
    EXPECT_EQ(state.AltitudeFactors, (std::array<float, 2>{1.0f, 0.304800004f}));
    EXPECT_EQ(state.AirspeedFactors, (std::array<float, 3>{1.0f, 1.85185003f, 1.15070701f}));
    EXPECT_EQ(state.UnitMaxIndex, (std::array<int16_t, 3>{3, 1, 2}));
    EXPECT_EQ(state.UnitIndex, (std::array<int16_t, 3>{0, 0, 0}));
}

TEST(UpdateCurrentUnitNames, CopiesTheSelectedNames)
{
    CalcState state = LoadedState();
    UpdateCurrentUnitNames(state);
    EXPECT_EQ(state.CurrentUnitNames.AltitudeName, "feet");
    EXPECT_EQ(state.CurrentUnitNames.AirspeedName, "kts");
    EXPECT_EQ(state.CurrentUnitNames.PressureName, "inHg");

    state.UnitIndex = {3, 1, 2};
    UpdateCurrentUnitNames(state);
    EXPECT_EQ(state.CurrentUnitNames.AltitudeName, "meters");
    EXPECT_EQ(state.CurrentUnitNames.AirspeedName, "mph");
    EXPECT_EQ(state.CurrentUnitNames.PressureName, "mmHg");
}

TEST(ToDisplay, StartUnitsAreTheBaseUnits)
{
    const CalcState state = LoadedState();
    for (ParamIndex index : AllParams) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ToDisplay(state, 1234.5678, index), 1234.5678);
        EXPECT_EQ(FromDisplay(state, 1234.5678, index), 1234.5678);
    }
}

struct ConversionRow
{
    const char* name;
    std::array<int16_t, 3> selection; // pressure, altitude, airspeed
    ParamIndex index;
    double base;
    double display;
};

// Expected products use the exact single factors (0.3048 is held as 0.30480000376701355, and
// so on); the double factors would miss them from the eighth digit on.
constexpr double Rel = 1e-13;

TEST(ToDisplay, MultipliesByTheSelectedSingleFactor)
{
    const ConversionRow rows[] = {
        {"h.Pa", {2, 0, 0}, Pstat, 29.92, 1013.206951904297},
        {"P.S.I.", {1, 0, 0}, Pdin, 29.92, 14.695551943778993},
        {"mmHg", {3, 0, 0}, Ptot, 29.92, 759.9677032470704},
        {"meters", {0, 1, 0}, Altitude, 1000.0, 304.80000376701355},
        {"Km/h", {0, 0, 1}, Airspeed, 100.0, 185.18500328063965},
        {"mph", {0, 0, 2}, Airspeed, 100.0, 115.07070064544678},
        {"pressure selection leaves altitude alone", {2, 0, 0}, Altitude, 1000.0, 1000.0},
        {"Mach has no unit", {2, 1, 1}, MachNo, 0.8, 0.8},
    };
    CalcState state = LoadedState();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        state.UnitIndex = row.selection;
        EXPECT_NEAR(ToDisplay(state, row.base, row.index), row.display, row.display * Rel);
        EXPECT_NEAR(FromDisplay(state, row.display, row.index), row.base, row.base * Rel);
    }
}

TEST(FromDisplay, StandardPressureInHpa)
{
    CalcState state = LoadedState();
    state.UnitIndex[PressureUnits] = 2;
    EXPECT_NEAR(FromDisplay(state, 1013.25, Pstat), 29.9212712, 5e-8);
}

TEST(ToDisplaySingle, RoundsTheDoubleProductToASingle)
{
    CalcState state = LoadedState();
    state.UnitIndex[PressureUnits] = 2;
    EXPECT_EQ(ToDisplaySingle(state, 50.1220131f, Pstat), 1697.32532f);
    EXPECT_EQ(ToDisplaySingle(state, 0.3f, MachNo), 0.3f);
}

TEST(UnitByOption, TakesTheCommandLineNameOrTheAliasInAnyCase)
{
    struct Row
    {
        UnitCategory category;
        const char* option;
        const char* shown; // empty when no unit is found
    };
    const Row rows[] = {
        {PressureUnits, "hPa", "h.Pa"},
        {PressureUnits, "mbar", "h.Pa"}, // the alias: the same unit, shown the same
        {PressureUnits, "MBAR", "h.Pa"},
        {PressureUnits, "psi", "P.S.I."},
        {AltitudeUnits, "mbar", ""}, // an alias belongs to its own category only
        {PressureUnits, "", ""},
        {AirspeedUnits, "KMH", "Km/h"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        const std::optional<UnitRow> unit = UnitByOption(row.category, row.option);
        EXPECT_EQ(unit ? std::string(unit->shown) : std::string(), row.shown);
    }
}

} // namespace
