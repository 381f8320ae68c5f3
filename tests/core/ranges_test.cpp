/*
 * Checks the tables of ranges, steps, limits and increments that LoadTables puts into a CalcState,
 * and the functions that hold values to them. The tables are loaded in inHg, feet and knots, and
 * ClampToRange and FormatIncrement apply them in whatever units UnitIndex selects. StoreIncrement
 * builds on the same clamping and formatting, and keeps the number that its shown text stands for.
 * Each table row starts from a fresh state, so nothing carries over between rows.
 */
#include "core/ranges.h"
#include "core/session.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace core;

CalcState StartedState()
{
    CalcState state;
    LoadTables(state);
    return state;
}

// The selection, in the order pressure, altitude, airspeed, is set after the tables are loaded.
// The tables therefore keep their start-up units, and rows with other units test the conversion
// made at the time of the call.
CalcState StartedStateWith(std::array<int16_t, 3> selection)
{
    CalcState state = StartedState();
    state.UnitIndex = selection;
    return state;
}

// Static pressure falls with altitude, so its highest value comes from the lowest altitude. The
// total's bounds are sums of the other two: 50.1220135 + 73.5454582 gives 123.667472, and the low
// end adds an impact pressure of 0.
TEST(LoadRanges, RangesFollowFromTheAltitudeAndAirspeedRanges)
{
    const CalcState state = StartedState();
    // Figures to nine digits: the pressures are the formulas' hPa divided by the single factor.
    struct
    {
        const char* name;
        double actual;
        double expected;
    } const rows[] = {
        {"lowest static pressure, at 120000 ft", state.RangeMin[Pstat], 0.130252184},
        {"highest static pressure, at -15000 ft", state.RangeMax[Pstat], 50.1220135},
        {"highest impact pressure, at 1000 kt", state.RangeMax[Pdin], 73.5454582},
        {"lowest total pressure", state.RangeMin[Ptot], 0.130252184},
        {"highest total pressure", state.RangeMax[Ptot], 123.667472},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tolerance is relative, to suit figures of nine digits. It would shrink to nothing
        // for an expected 0, so the lowest impact pressure is compared exactly below.
        EXPECT_NEAR(row.actual, row.expected, row.expected * 1e-8);
    }
    EXPECT_EQ(state.RangeMin[Pdin], 0.0);
    using Table = std::array<double, 9>;
    // Slots 6 to 8 stay unwritten.
    EXPECT_EQ((Table{state.RangeMin[Altitude], state.RangeMax[Altitude], state.RangeMin[Airspeed],
                     state.RangeMax[Airspeed], state.RangeMin[MachNo], state.RangeMax[MachNo],
                     state.RangeMin[6], state.RangeMax[7], state.RangeMin[8]}),
              (Table{-15000.0, 120000.0, 0.0, 1000.0, 0.2, 10.0, 0.0, 0.0, 0.0}));
    // These are the bounds FormatIncrement holds to, in the order of ParamIndex: an altitude step,
    // for example, lies between 1 and 10000 ft.
    EXPECT_EQ(state.StepMin, (Table{0.001, 0.001, 0.001, 1.0, 0.01, 0.0001, 0.0, 0.0, 0.0}));
    EXPECT_EQ(state.StepMax, (Table{10.0, 10.0, 10.0, 10000.0, 100.0, 1.0, 0.0, 0.0, 0.0}));
}

TEST(LoadLimitsAndIncrements, StartUpTablesHoldTheseSingles)
{
    const CalcState state = StartedState();
    using Singles = std::array<float, 6>;
    // The total's high limit is the sum of the two stored singles, 123.667465, not the single
    // nearest its range, 123.667473. Mach's low limit is raised from 0 to its range.
    EXPECT_EQ(state.LowLimit,
              (Singles{0.130252182f, 0.0f, 0.130252182f, -15000.0f, 0.0f, 0.200000003f}));
    // Limits are floats while ranges are doubles, so the static range of 50.1220135 appears here
    // as its nearest single, 50.1220131.
    EXPECT_EQ(state.HighLimit,
              (Singles{50.1220131f, 73.5454559f, 123.667465f, 120000.0f, 1000.0f, 10.0f}));
    EXPECT_EQ(state.Increment, (Singles{0.00999999978f, 0.00999999978f, 0.00999999978f, 500.0f,
                                        5.0f, 0.00100000005f}));
}

// The bounds are converted to the selected unit before comparing: 130000 m is held to 120000 ft,
// about 36576 m. The clamp has to come before the narrowing to float, because the largest double
// does not fit into one and that conversion would be undefined.
TEST(ClampToRange, HoldsToTheRangeInTheSelectedUnits)
{
    struct
    {
        const char* name;
        std::array<int16_t, 3> selection;
        double value;
        ParamIndex index;
        float expected;
    } const rows[] = {
        {"below the range", {0, 0, 0}, -20000.0, Altitude, -15000.0f},
        {"above the range", {0, 0, 0}, 130000.0, Altitude, 120000.0f},
        {"on the bound", {0, 0, 0}, -15000.0, Altitude, -15000.0f},
        {"inside", {0, 0, 0}, 35000.5, Altitude, 35000.5f},
        {"Mach raised to its floor", {0, 0, 0}, 0.0, MachNo, 0.2f},
        {"Mach held to its top", {0, 0, 0}, 12.0, MachNo, 10.0f},
        {"top in meters", {0, 1, 0}, 130000.0, Altitude, static_cast<float>(36576.000452041626)},
        {"top in Km/h", {0, 0, 1}, 5000.0, Airspeed, static_cast<float>(1851.8500328063965)},
        {"floor in h.Pa", {2, 0, 0}, 0.0, Pstat, static_cast<float>(4.410842850196104)},
        {"largest double", {0, 0, 0}, 1.7976931348623157e308, Airspeed, 1000.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = StartedStateWith(row.selection);
        EXPECT_EQ(ClampToRange(state, row.value, row.index), row.expected);
    }
}

// The value is held to StepMin and StepMax in display units, then written with a pattern. 500 Km/h
// is cut to 100 kt, shown as 185.2. Whether a pressure gives up a decimal depends on the rounded
// value: 9.9996 would become 10.000, six characters, so it is written 10.00. A floor may still
// show as 0, as 1 ft does in whole meters.
TEST(FormatIncrement, ClampsAndWritesFiveColumns)
{
    struct
    {
        const char* name;
        std::array<int16_t, 3> selection;
        double value;
        ParamIndex index;
        const char* expected;
    } const rows[] = {
        {"altitude", {0, 0, 0}, 500.0, Altitude, "  500"},
        {"airspeed", {0, 0, 0}, 5.0, Airspeed, "  5.0"},
        {"pressure", {0, 0, 0}, 0.01, Pstat, "0.010"},
        {"Mach", {0, 0, 0}, 0.001, MachNo, "0.001"},
        {"altitude held to its top", {0, 0, 0}, 20000.0, Altitude, "10000"},
        {"altitude raised to its floor", {0, 0, 0}, 0.5, Altitude, "    1"},
        {"negative altitude", {0, 0, 0}, -5.0, Altitude, "    1"},
        {"Mach held to its top", {0, 0, 0}, 2.0, MachNo, "1.000"},
        {"airspeed held to its top", {0, 0, 0}, 150.0, Airspeed, "100.0"},
        {"pressure raised to its floor", {0, 0, 0}, 0.0, Pstat, "0.001"},
        {"below the pattern's resolution", {0, 0, 0}, 0.0001, MachNo, "0.000"},
        {"airspeed top in Km/h", {0, 0, 1}, 500.0, Airspeed, "185.2"},
        {"airspeed top in mph", {0, 0, 2}, 500.0, Airspeed, "115.1"},
        {"altitude top in meters", {0, 1, 0}, 20000.0, Altitude, " 3048"},
        {"altitude floor in meters", {0, 1, 0}, 0.1, Altitude, "    0"},
        {"pressure floor in P.S.I.", {1, 0, 0}, 0.0, Pdin, "0.000"},
        {"pressure top in P.S.I.", {1, 0, 0}, 50.0, Ptot, "4.912"},
        {"pressure floor in h.Pa", {2, 0, 0}, 0.0, Pstat, "0.034"},
        // From 10 display units up a pressure gives up decimals instead of its leading digits.
        {"just below ten", {0, 0, 0}, 9.9994, Pstat, "9.999"},
        {"rounds up to ten", {0, 0, 0}, 9.9996, Pstat, "10.00"},
        {"ten inches", {0, 0, 0}, 10.0, Pdin, "10.00"},
        {"held to ten inches", {0, 0, 0}, 25.0, Ptot, "10.00"},
        {"tens of h.Pa", {2, 0, 0}, 25.0, Pstat, "25.00"},
        {"pressure top in h.Pa", {2, 0, 0}, 500.0, Pstat, "338.6"},
        {"pressure top in mmHg", {3, 0, 0}, 300.0, Pdin, "254.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = StartedStateWith(row.selection);
        EXPECT_EQ(FormatIncrement(state, row.value, row.index), row.expected);
    }
}

// Increments at start-up are written without the zero before the point, unlike the "0.010" that
// FormatIncrement gives for the same pressure step.
TEST(IncrementText, StartUpIncrementsInFiveColumns)
{
    const CalcState state = StartedState();
    const std::array<const char*, 6> expected = {"  .01", "  .01", "  .01",
                                                 "  500", "    5", " .001"};
    for (ParamIndex index : AllParams) {
        SCOPED_TRACE(index);
        EXPECT_EQ(IncrementText(state, index), expected[index]);
    }
}

// The typed text is read, clamped and formatted, and the result is read back for storing, so step
// and display agree: 0.0126 shows as 0.013 and 0.013f is kept. Text that is no number reads as 0
// and is raised to the floor. The stored number is in the selected unit, not converted to inHg.
TEST(StoreIncrement, StoresTheValueOfTheShownText)
{
    struct
    {
        const char* name;
        std::array<int16_t, 3> selection;
        ParamIndex param;
        const char* typed;
        const char* shown;
        float stored;
    } const rows[] = {
        {"pressure in h.Pa", {2, 0, 0}, Pdin, "25", "25.00", 25.0f},
        {"ten inches", {0, 0, 0}, Ptot, "10", "10.00", 10.0f},
        {"rounded to the pattern", {0, 0, 0}, Pstat, "0.0126", "0.013", 0.013f},
        {"not a number raises to the floor", {0, 0, 0}, Altitude, "abc", "    1", 1.0f},
        {"below the resolution reads back as 0", {0, 0, 0}, MachNo, "0.0001", "0.000", 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CalcState state = StartedStateWith(row.selection);
        EXPECT_EQ(StoreIncrement(state, row.param, row.typed), row.shown);
        EXPECT_EQ(state.Increment[row.param], row.stored);
        // Relies on the three pressures standing before Altitude in ParamIndex.
        if (row.param < Altitude) {
            // The three pressures share one increment.
            for (ParamIndex index : {Pstat, Pdin, Ptot}) {
                EXPECT_EQ(state.Increment[index], row.stored);
            }
        }
    }
}

} // namespace
