/*
 * Checks the pressure change that a step in altitude or airspeed brings about, at three levels.
 * The formatting functions are called directly with numbers, the recompute functions with box
 * texts that they may refuse, and the panel through a session that edits the main window, opens
 * and closes the panel and clicks units. The first two levels run tables of rows, each row on a
 * freshly loaded state. The panel tests share a fixture whose session starts anew for each test,
 * so the order of steps matters within a test but not between tests.
 */
#include "core/delta.h"
#include "core/ranges.h"
#include "core/session.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::CalcState;
using core::DeltaPanel;
using core::DeltaTexts;
using core::ParamTexts;

// Unit indices: pressure 0 inHg, 1 P.S.I., 2 h.Pa, 3 mmHg; altitude 0 feet, 1 meters;
// airspeed 0 kts, 1 Km/h, 2 mph.
struct Units
{
    int16_t pressure = 0;
    int16_t altitude = 0;
    int16_t airspeed = 0;
};

// The tables are loaded first and the unit indices set next, so that UpdateCurrentUnitNames runs
// on the chosen units and not on the defaults. Without an argument the state is in inHg, feet and
// kts.
CalcState LoadedState(Units units = {})
{
    CalcState state;
    core::LoadTables(state);
    state.MachMode = true;
    state.UnitIndex[core::PressureUnits] = units.pressure;
    state.UnitIndex[core::AltitudeUnits] = units.altitude;
    state.UnitIndex[core::AirspeedUnits] = units.airspeed;
    core::UpdateCurrentUnitNames(state);
    return state;
}

constexpr Units HPa{2, 0, 0};

// Selects the altitude or the airspeed function for a row; the two bands have separate boxes and
// different limits.
enum class Band
{
    Altitude,
    Airspeed
};

// The result is half the difference between the pressures at the reference plus and minus the
// delta. For 0 ft +-10000 in inHg these are 42.4386 at -10000 ft and 20.5770 at 10000 ft, and
// 21.8616 / 2 gives 10.9308. Altitude takes the lower point minus the upper and airspeed the
// faster minus the slower, so a positive delta gives a positive result in both.
TEST(DeltaPressure, CentralDifferenceAsSevenColumnText)
{
    struct Row
    {
        const char* name;
        Band band;
        Units units;
        // Reference and delta are both in the row's own unit: 2000 and 1851 in the last positive
        // airspeed row are Km/h, not knots.
        double ref;
        double delta;
        const char* expected;
    };
    // Hand-calculated from the standard atmosphere and the pitot relation with the single unit
    // factors; the pattern follows the pressure at the first point evaluated, not the change.
    const Row rows[] = {
        {"0 ft +-1000 in inHg", Band::Altitude, {}, 0.0, 1000.0, " 1.0814"},
        {"0 ft +-1000 in h.Pa", Band::Altitude, HPa, 0.0, 1000.0, "  36.62"},
        {"10000 ft +-100", Band::Altitude, {}, 10000.0, 100.0, " 0.0798"},
        {"largest altitude delta", Band::Altitude, {}, 0.0, 10000.0, "10.9308"},
        {"meters: 3048 m is just under 10000 ft",
         Band::Altitude,
         {0, 1, 0},
         0.0,
         3048.0,
         "10.9308"},
        {"no altitude delta", Band::Altitude, {}, 5000.0, 0.0, " 0.0000"},
        {"no altitude delta in h.Pa", Band::Altitude, HPa, 5000.0, 0.0, "   0.00"},
        {"100 kt +-10", Band::Airspeed, {}, 100.0, 10.0, " 0.0968"},
        {"250 kt +-10 in h.Pa", Band::Airspeed, HPa, 250.0, 10.0, "   8.70"},
        {"delta equal to the reference: down to 0 kt", Band::Airspeed, {}, 100.0, 100.0, " 0.9795"},
        {"negative airspeed delta mirrors the positive",
         Band::Airspeed,
         {},
         100.0,
         -10.0,
         "-0.0968"},
        // impact pressure at 2000 kt is 10000 h.Pa or more: one decimal
        {"1000 kt +-1000 in h.Pa", Band::Airspeed, HPa, 1000.0, 1000.0, " 5696.2"},
        // ... and 100 inHg or more: three decimals
        {"1000 kt +-1000 in inHg", Band::Airspeed, {}, 1000.0, 1000.0, "168.208"},
        // mmHg stays under 10000 there: two decimals
        {"1000 kt +-1000 in mmHg", Band::Airspeed, {3, 0, 0}, 1000.0, 1000.0, "4272.48"},
        {"Km/h converted to knots", Band::Airspeed, {0, 0, 1}, 2000.0, 1851.0, "182.323"},
        // Negative and wider than the pattern allows: decimals give way to the sign.
        {"1000 kt -1000 in inHg", Band::Airspeed, {}, 1000.0, -1000.0, "-168.21"},
        {"1000 kt -1000 in h.Pa", Band::Airspeed, HPa, 1000.0, -1000.0, "-5696.2"},
        {"1000 kt -1000 in mmHg", Band::Airspeed, {3, 0, 0}, 1000.0, -1000.0, "-4272.5"},
        {"1000 kt -1000 in P.S.I.", Band::Airspeed, {1, 0, 0}, 1000.0, -1000.0, "-82.617"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = LoadedState(row.units);
        const std::string text = row.band == Band::Altitude
                                     ? core::AltitudeDeltaPressure(state, row.ref, row.delta)
                                     : core::AirspeedDeltaPressure(state, row.ref, row.delta);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The comparison
        // includes the leading blanks that pad the text to seven columns.
        EXPECT_EQ(text, row.expected);
    }
}

// An altitude delta may run from 0 to 10000 ft. An airspeed delta may have either sign, but its
// size may not pass the reference, and 1000.1 kt is refused even at a reference of 1200. The
// limits apply after conversion: at 0.54 knots to the Km/h, 1851 is 999.54 kt and passes, while
// 1852 is 1000.08 kt and is refused.
TEST(DeltaRecompute, RefusedDeltaEmptiesItsBoxAndItsResult)
{
    struct Row
    {
        const char* name;
        Band band;
        Units units;
        const char* ref;
        const char* delta;
        // A null pointer turns round the three checks below: delta box and result must be empty
        // and the call must return false.
        const char* expected; // nullptr: refused
    };
    const Row rows[] = {
        {"empty delta reads as 0", Band::Altitude, {}, "    0.0", "", " 0.0000"},
        {"empty delta in h.Pa", Band::Altitude, HPa, "    0.0", "", "   0.00"},
        {"negative altitude delta", Band::Altitude, {}, "    0.0", "-5", nullptr},
        {"largest altitude delta", Band::Altitude, {}, "    0.0", "10000", "10.9308"},
        {"just over 10000 ft", Band::Altitude, {}, "    0.0", "10000.5", nullptr},
        {"3048 m is 9999.99988 ft", Band::Altitude, {0, 1, 0}, "    0.0", "3048", "10.9308"},
        {"3048.0001 m is over 10000 ft",
         Band::Altitude,
         {0, 1, 0},
         "    0.0",
         "3048.0001",
         nullptr},
        {"airspeed delta equal to the reference", Band::Airspeed, {}, " 100.00", "100", " 0.9795"},
        {"airspeed delta over the reference", Band::Airspeed, {}, " 100.00", "100.1", nullptr},
        {"small negative airspeed delta", Band::Airspeed, {}, " 100.00", "-10", "-0.0968"},
        {"negative delta as large as the reference",
         Band::Airspeed,
         {},
         " 100.00",
         "-100",
         "-0.9795"},
        // Past the reference a negative delta would evaluate a negative airspeed.
        {"negative delta larger than the reference",
         Band::Airspeed,
         {},
         " 100.00",
         "-200",
         nullptr},
        {"huge negative delta", Band::Airspeed, {}, " 100.00", "-1e6", nullptr},
        {"1000 kt at a reference of 1000", Band::Airspeed, HPa, "1000.0", "1000", " 5696.2"},
        {"over 1000 kt though within the reference",
         Band::Airspeed,
         {},
         "1200.0",
         "1000.1",
         nullptr},
        {"1851 Km/h is under 1000 kt", Band::Airspeed, {0, 0, 1}, "2000.0", "1851", "182.323"},
        {"1852 Km/h is over 1000 kt", Band::Airspeed, {0, 0, 1}, "2000.0", "1852", nullptr},
        {"reference that is not one number", Band::Airspeed, {}, "abc", "10", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = LoadedState(row.units);
        DeltaTexts texts;
        bool accepted = false;
        if (row.band == Band::Altitude) {
            texts.feet0 = row.ref;
            texts.feet1 = row.delta;
            // The leftover text proves that a refusal clears an old result and that an accepted
            // delta overwrites it.
            texts.feet2 = "earlier";
            accepted = core::AltitudeDeltaRecompute(state, texts);
            // An accepted delta stays exactly as typed. For the empty delta this check holds
            // either way, so the result and the return value have to show that it was accepted.
            EXPECT_EQ(texts.feet1, row.expected != nullptr ? row.delta : "");
            EXPECT_EQ(texts.feet2, row.expected != nullptr ? row.expected : "");
        } else {
            texts.knots0 = row.ref;
            texts.knots1 = row.delta;
            texts.knots2 = "earlier";
            accepted = core::AirspeedDeltaRecompute(state, texts);
            EXPECT_EQ(texts.knots1, row.expected != nullptr ? row.delta : "");
            EXPECT_EQ(texts.knots2, row.expected != nullptr ? row.expected : "");
        }
        EXPECT_EQ(accepted, row.expected != nullptr);
    }
}

// Changes go through the session, as they would from the main window, while panel() is const and
// only reads back what the session did. The panel is not yet open when a test body begins.
class DeltaPanelTest : public ::testing::Test
{
protected:
    // The main window right after start-up: every box computed, altitude and airspeed 0.
    void SetUp() override { session.StartUp(); }

    // Takes raw text; the main box then holds the formatted value, so 10000 reads back as 10000.0.
    void Edit(core::ParamIndex index, const std::string& text) { session.Type(index, text); }
    const DeltaPanel& panel() const { return session.Delta(); }
    // True means the delta was refused with a message. False covers an accepted delta as well as
    // an Enter that is ignored because the panel is hidden or, for airspeed, the box is disabled,
    // so a test must also look at the texts to tell these apart.
    bool AltitudeEnter(const std::string& text)
    {
        return session.EnterDelta(core::DeltaBand::Altitude, text);
    }
    bool AirspeedEnter(const std::string& text)
    {
        return session.EnterDelta(core::DeltaBand::Airspeed, text);
    }

    core::Session session;
};

// Opening takes over the two main-window texts with their padding and computes both bands while
// the deltas are still empty. An empty delta reads as zero, hence results of 0.0000 instead of
// empty boxes.
TEST_F(DeltaPanelTest, OpenTakesTheReferencesAndComputesBothBands)
{
    session.Edit(core::Altitude, "10000.0");
    session.Edit(core::Airspeed, " 250.00");
    session.OpenDelta();

    EXPECT_TRUE(panel().IsShown());
    const DeltaTexts& t = panel().Texts();
    EXPECT_EQ(t.feet0, "10000.0");
    EXPECT_EQ(t.feet2, " 0.0000");
    EXPECT_EQ(t.knots0, " 250.00");
    EXPECT_EQ(t.knots2, " 0.0000");
    EXPECT_TRUE(t.knots1Enabled);
    // The extra parentheses keep the macro from splitting its argument at the commas of the array.
    EXPECT_EQ(core::DeltaUnitCaptions(session.State()),
              (std::array<std::string, 4>{"inHg", "feet", "kts", "inHg"}));
}

TEST_F(DeltaPanelTest, OpenAtZeroAirspeedDisablesTheAirspeedDelta)
{
    session.OpenDelta();

    const DeltaTexts& t = panel().Texts();
    EXPECT_EQ(t.knots0, "   0.00");
    EXPECT_FALSE(t.knots1Enabled);
    EXPECT_EQ(t.knots2, " 0.0000"); // computed from a zero delta before the box is disabled
    // Ignored rather than refused: no message is reported and the typed 10 does not reach the box.
    EXPECT_FALSE(AirspeedEnter("10"));
    EXPECT_EQ(t.knots1, "");
}

// Accept, refuse, accept: the last step shows that the message of a refusal does not outlive the
// next accepted delta.
TEST_F(DeltaPanelTest, EnterGivesTheMessageOnlyForARefusedDelta)
{
    session.OpenDelta();

    EXPECT_FALSE(AltitudeEnter("1000"));
    EXPECT_EQ(panel().Texts().feet2, " 1.0814");
    EXPECT_FALSE(panel().LastMessage().has_value());

    EXPECT_TRUE(AltitudeEnter("-5"));
    EXPECT_EQ(panel().LastMessage(), "Not Correct Value");
    EXPECT_EQ(panel().Texts().feet1, "");
    EXPECT_EQ(panel().Texts().feet2, "");

    EXPECT_FALSE(AltitudeEnter("100"));
    EXPECT_FALSE(panel().LastMessage().has_value());
}

// Lowering the reference from 250 to 50 kt leaves the delta of 100 larger than the reference.
// Delta and result are emptied as after a refused Enter, but no message is set, since the change
// came from the main window.
TEST_F(DeltaPanelTest, ReferenceChangeRefusesSilentlyAndClearsTheResult)
{
    Edit(core::Airspeed, "250");
    session.OpenDelta();
    ASSERT_FALSE(AirspeedEnter("100"));
    // A copy, because the edit below empties the result and the failure text still needs the old
    // value.
    const std::string earlier = panel().Texts().knots2;
    EXPECT_EQ(earlier, " 2.5975");

    Edit(core::Airspeed, "50");

    EXPECT_EQ(panel().Texts().knots0, "  50.00");
    EXPECT_EQ(panel().Texts().knots1, "");
    EXPECT_EQ(panel().Texts().knots2, "") << "not " << earlier << ", computed for 250 kt";
    EXPECT_FALSE(panel().LastMessage().has_value());
}

// The steps build on one another and cannot be reordered. EditDelta stores the text without
// computing; the next main-window edit works with it, giving 0.0798 for 100 ft and 0.7986 for 1000
// ft around 10000 ft.
TEST_F(DeltaPanelTest, MainWindowEditsMoveTheReferencesAndResults)
{
    session.OpenDelta();
    session.EditDelta(core::DeltaBand::Altitude, "100"); // typed, Enter not pressed

    Edit(core::Altitude, "10000");

    EXPECT_EQ(session.Text(core::Altitude), "10000.0");
    EXPECT_EQ(panel().Texts().feet0, "10000.0");
    EXPECT_EQ(panel().Texts().feet2, " 0.0798");

    // An unchanged reference text still recomputes: the delta typed meanwhile is taken up.
    session.EditDelta(core::DeltaBand::Altitude, "1000");
    Edit(core::Altitude, "10000");
    EXPECT_EQ(panel().Texts().feet2, " 0.7986");

    Edit(core::Airspeed, "100");
    EXPECT_TRUE(panel().Texts().knots1Enabled);
    EXPECT_FALSE(AirspeedEnter("10"));
    EXPECT_EQ(panel().Texts().knots2, " 0.0968");

    // Zero airspeed puts a single space into delta and result, unlike the empty text that a
    // refusal leaves, and disables the box.
    Edit(core::Airspeed, "0");
    EXPECT_EQ(panel().Texts().knots0, "   0.00");
    EXPECT_EQ(panel().Texts().knots1, " ");
    EXPECT_EQ(panel().Texts().knots2, " ");
    EXPECT_FALSE(panel().Texts().knots1Enabled);

    // A positive airspeed enables the box again; the blank reads as a zero delta.
    Edit(core::Airspeed, "250");
    EXPECT_TRUE(panel().Texts().knots1Enabled);
    EXPECT_EQ(panel().Texts().knots1, " ");
    EXPECT_EQ(panel().Texts().knots2, " 0.0000");
}

// Two clicks move the pressure unit from index 0 to 2. The altitude unit stays feet, so the kept
// 1000 still means 1000 ft and the earlier 1.0814 inHg reappears as 36.62 h.Pa.
TEST_F(DeltaPanelTest, UnitChangeReadsTheDeltaInTheNewUnit)
{
    session.OpenDelta();
    ASSERT_FALSE(AltitudeEnter("1000"));

    // Pressure to P.S.I., then h.Pa: the reference is recomputed each time, the delta kept.
    session.ClickUnit(core::PressureUnits);
    session.ClickUnit(core::PressureUnits);

    EXPECT_EQ(panel().Texts().feet1, "1000");
    EXPECT_EQ(panel().Texts().feet2, "  36.62");
    EXPECT_EQ(core::DeltaUnitCaptions(session.State()),
              (std::array<std::string, 4>{"h.Pa", "feet", "kts", "h.Pa"}));
}

TEST_F(DeltaPanelTest, HiddenOrClosedPanelIsLeftAlone)
{
    Edit(core::Altitude, "10000");
    // The initial text of a panel that was never opened; the edit to 10000 ft has not replaced it.
    EXPECT_EQ(panel().Texts().feet0, "100.0");
    EXPECT_EQ(panel().Texts().feet2, "");
    // On an open panel -5 would be refused and return true; here the Enter is ignored.
    EXPECT_FALSE(AltitudeEnter("-5"));

    session.OpenDelta();
    ASSERT_FALSE(AltitudeEnter("100"));
    session.CloseDelta();

    EXPECT_FALSE(panel().IsShown());
    Edit(core::Altitude, "20000");
    // Default-constructed texts are the yardstick for closing: feet0 returns to its initial text
    // instead of keeping 10000.0 or following the edit to 20000.
    const DeltaTexts design;
    EXPECT_EQ(panel().Texts().feet0, design.feet0);
    EXPECT_EQ(panel().Texts().feet1, "");
    EXPECT_EQ(panel().Texts().feet2, "");

    // Reopening picks up the altitude set while the panel was closed. The delta of 100 entered
    // before closing is gone, so the result is that of a zero delta.
    session.OpenDelta();
    EXPECT_EQ(panel().Texts().feet0, "20000.0");
    EXPECT_EQ(panel().Texts().feet1, "");
    EXPECT_EQ(panel().Texts().feet2, " 0.0000");
}

} // namespace
