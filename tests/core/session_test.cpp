/*
 * Checks the calculator as a whole: start-up, changes of unit and Mach mode, stepping, and the
 * delta window that follows the main boxes. A Session holds the state and the six box texts;
 * typing, clicking or stepping changes one of them and recomputes the boxes that depend on it. The
 * texts are the working values, so the rounding of the display enters the next calculation and the
 * order of actions matters. Most tests drive a started Session, while a few call the free
 * functions with their own state to observe callbacks.
 */
#include "core/session.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace core {
namespace {

using UnitNames = std::array<std::string, 3>; // pressure, altitude, airspeed

// Copies the names as they are at the moment of the call, which lets callbacks record them for a
// later comparison.
UnitNames NamesOf(const CalcState& state)
{
    const CurrentUnitNamesRecord& names = state.CurrentUnitNames;
    return {names.PressureName, names.AltitudeName, names.AirspeedName};
}

// A started calculator.
struct Calculator : Session
{
    Calculator() { StartUp(); }
};

// Start-up resets altitude and airspeed to feet and knots but leaves the pressure unit alone, so
// the same sea-level pressure appears as 29.9213 inHg or 1013.25 h.Pa. The creation texts serve as
// input: the altitude text "00000" reads as 0 ft.
TEST(StartUp, BeginsFromTheCreationTextsInTheDefaultUnits)
{
    struct Row
    {
        const char* name;
        int16_t pressureUnit; // start-up leaves the pressure selection as it finds it
        UnitNames names;
        ParamTexts parm;
    };
    const Row rows[] = {
        {"inHg",
         0,
         {"inHg", "feet", "kts"},
         {"29.9213", " 0.0000", "29.9213", "    0.0", "   0.00", " 0.0000"}},
        {"h.Pa",
         2,
         {"h.Pa", "feet", "kts"},
         {"1013.25", "   0.00", "1013.25", "    0.0", "   0.00", " 0.0000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CalcState state;
        // Altitude and airspeed begin away from their defaults, otherwise the reset would go
        // unnoticed.
        state.UnitIndex = {row.pressureUnit, 1, 2};
        ParamTexts parm = CreationTexts();
        std::vector<UnitNames> refreshed;
        StartUp(state, parm, [&] { refreshed.push_back(NamesOf(state)); });
        EXPECT_EQ(parm, row.parm);
        EXPECT_TRUE(state.MachMode);
        EXPECT_EQ(NamesOf(state), row.names);
        EXPECT_EQ(refreshed, std::vector<UnitNames>{row.names}) << "labels refreshed once, "
                                                                   "after the names are set";
    }
}

TEST(StartUp, CreationTextsAndMachModeFaces)
{
    EXPECT_EQ(CreationTexts(),
              (ParamTexts{"00.0000", "00000", "00000", "00000", " 00000", "0.1234"}));
    // True means that a changed Mach number moves the airspeed, false that it moves the altitude.
    const MachFace knots = MachModeFace(true);
    EXPECT_EQ(knots.caption, "MA=>KN");
    EXPECT_EQ(knots.toolTip, "Changing Air Speed with Mach No");
    const MachFace feet = MachModeFace(false);
    EXPECT_EQ(feet.caption, "MA=>FT");
    EXPECT_EQ(feet.toolTip, "Changing Altitude with Mach No");
}

// Both symbols are stored even when the pair is refused. Only the first character of each counts,
// and an empty symbol is stored empty and refused.
TEST(CheckSeparators, AcceptsOnlyDotAndComma)
{
    struct Row
    {
        const char* name;
        const char* decimalSymbol;
        const char* thousandsSymbol;
        bool accepted;
        const char* storedDecimal;
        const char* storedThousands;
    };
    const Row rows[] = {
        {"dot and comma", ".", ",", true, ".", ","},
        {"swapped", ",", ".", false, ",", "."},
        {"only the grouping symbol differs", ".", " ", false, ".", " "},
        {"only the decimal symbol differs", "'", ",", false, "'", ","},
        {"missing symbols", "", "", false, "", ""},
        {"several characters: only the first counts", ".x", ",y", true, ".", ","},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A plain Session, not a started one: the check does not depend on start-up.
        Session calc;
        EXPECT_EQ(calc.CheckSeparators(row.decimalSymbol, row.thousandsSymbol), row.accepted);
        const CalcState& state = calc.State();
        EXPECT_EQ(state.SystemDecimal, row.storedDecimal);
        EXPECT_EQ(state.SystemThousands, row.storedThousands);
        EXPECT_EQ(state.ExpectedDecimal, ".");
        EXPECT_EQ(state.ExpectedThousands, ",");
    }
    EXPECT_EQ(SeparatorMessage, "Changing Regional Setting in the Control Pannel\r"
                                "decimal symbol  must be  DOT  \r"
                                "and digital grouping symbol  must be  COMMA");
}

// Clicks go round the units of one category and back to the first. Each converts what the boxes
// show, so rounding adds up: one round of the pressure units moves 10000.0 ft to 10000.3.
// Converted values are first written as plain numbers, and the recompute then formats the boxes it
// writes. An altitude recompute leaves Pdin and Airspeed alone, hence "250" there instead of "
// 250.00".
TEST(CycleUnit, EachClickSelectsTheNextUnitAndConvertsTheBoxes)
{
    struct Click
    {
        UnitNames names;
        ParamTexts parm;
    };
    struct Row
    {
        const char* name;
        UnitCategory category;
        std::vector<Click> clicks;
    };
    // Every click starts from 10000 ft and 250 kt, shown as
    // "20.5770", " 3.1002", "23.6772", "10000.0", " 250.00", " 0.4522".
    const Row rows[] = {
        {"pressure: the three pressures are recomputed and write every box",
         PressureUnits,
         {
             {{"P.S.I.", "feet", "kts"},
              {"10.1066", " 1.5227", "11.6293", "10000.0", " 250.00", " 0.4522"}},
             {{"h.Pa", "feet", "kts"},
              {" 696.81", " 104.98", " 801.79", "10000.1", " 250.00", " 0.4522"}},
             {{"mmHg", "feet", "kts"},
              {" 522.65", "  78.74", " 601.39", "10000.2", " 249.99", " 0.4522"}},
             // back in inHg after the rounding of each unit's display
             {{"inHg", "feet", "kts"},
              {"20.5768", " 3.1000", "23.6768", "10000.3", " 249.99", " 0.4522"}},
         }},
        {"altitude: Pdin and Airspeed keep their plain texts",
         AltitudeUnits,
         {
             {{"inHg", "meters", "kts"},
              {"20.5770", "3.1002", "23.6772", " 3048.0", "250", " 0.4522"}},
             {{"inHg", "feet", "kts"},
              {"20.5770", "3.1002", "23.6772", "10000.0", "250", " 0.4522"}},
         }},
        {"airspeed: Pstat and Altitude keep their plain texts",
         AirspeedUnits,
         {
             {{"inHg", "feet", "Km/h"},
              {"20.577", " 3.1002", "23.6772", "10000", " 462.96", " 0.4522"}},
             {{"inHg", "feet", "mph"},
              {"20.577", " 3.1001", "23.6771", "10000", " 287.68", " 0.4522"}},
             {{"inHg", "feet", "kts"},
              {"20.577", " 3.1002", "23.6772", "10000", " 250.00", " 0.4522"}},
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Calculator calc;
        calc.Type(Altitude, "10000");
        calc.Type(Airspeed, "250");
        // The clicks of a row act on the same calculator, so each expected result builds on the
        // one before.
        for (const Click& click : row.clicks) {
            // Indexing by category needs UnitCategory to run in the order of UnitNames.
            SCOPED_TRACE(click.names[row.category]);
            calc.ClickUnit(row.category);
            EXPECT_EQ(NamesOf(calc.State()), click.names);
            EXPECT_EQ(calc.Texts(), click.parm);
        }
    }
}

TEST(CycleUnit, AltitudeOf1000FeetShowsInMeters)
{
    Calculator calc;
    calc.Type(Altitude, "1000");
    calc.ClickUnit(AltitudeUnits);
    // A zero left to plain text shows as "0", not in its usual format.
    EXPECT_EQ(calc.Texts(), (ParamTexts{"28.8557", "0", "28.8557", "  304.8", "0", " 0.0000"}));
}

TEST(CycleUnit, LabelsAreRefreshedWithTheNewNamesBeforeTheBoxesChange)
{
    Calculator calc;
    calc.Type(Altitude, "10000");
    const ParamTexts before = calc.Texts();
    std::vector<UnitNames> names;
    std::vector<ParamTexts> boxes;
    // Set after the typing, so that the lists hold what the click alone causes.
    calc.SetLabelRefresh([&] {
        names.push_back(NamesOf(calc.State()));
        boxes.push_back(calc.Texts());
    });
    calc.ClickUnit(AirspeedUnits);
    EXPECT_EQ(names, (std::vector<UnitNames>{{"inHg", "feet", "Km/h"}}));
    EXPECT_EQ(boxes, std::vector<ParamTexts>{before});
}

// Records the engine's writes into the delta window, which is shown.
class RecordingDelta : public DeltaLink
{
public:
    bool IsShown() const override { return true; }
    void SetFeet0(const std::string& text) override { calls.push_back("feet0=" + text); }
    void SetKnots0(const std::string& text) override { calls.push_back("Knots0=" + text); }
    // No row below expects this entry; recording it makes an unwanted blanking show up as a
    // difference.
    void BlankAirspeedDelta() override { calls.push_back("blank"); }
    void EnableAirspeedDelta() override { calls.push_back("enable"); }

    std::vector<std::string> calls;
};

// Each recompute sends altitude, airspeed and the enabling, in that order, with the texts as they
// stand then. In the pressure row the first recompute, for Pstat, has rewritten the altitude but
// not the airspeed, so "250" is still plain; the second, for Pdin, formats it as " 250.00".
TEST(CycleUnit, EachRecomputeOfTheCategoryRefreshesTheShownDeltaWindow)
{
    struct Row
    {
        const char* name;
        UnitCategory category;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"airspeed: the altitude is still in plain text",
         AirspeedUnits,
         {"feet0=10000", "Knots0= 462.96", "enable"}},
        {"pressure: once for each of the three pressures",
         PressureUnits,
         {"feet0=10000.0", "Knots0=250", "enable", "feet0=10000.0", "Knots0= 250.00", "enable",
          "feet0=10000.0", "Knots0= 250.00", "enable"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Calculator calc;
        calc.Type(Altitude, "10000");
        calc.Type(Airspeed, "250");
        // Copies of state and texts let the free function run with the recording link in place of
        // the session's own delta window.
        CalcState state = calc.State();
        ParamTexts parm = calc.Texts();
        RecordingDelta delta;
        // The empty refresh has to be accepted, as there are no labels here.
        CycleUnit(state, parm, row.category, &delta, {});
        EXPECT_EQ(delta.calls, row.calls);
    }
}

TEST(SwitchMachMode, AlternatesTheModeAndItsFaceWithoutTouchingTheBoxes)
{
    Calculator calc;
    calc.Type(Airspeed, "250");
    const ParamTexts before = calc.Texts();
    const char* const captions[] = {"MA=>FT", "MA=>KN", "MA=>FT"};
    for (const char* caption : captions) {
        SCOPED_TRACE(caption);
        const MachFace face = calc.SwitchMachMode();
        EXPECT_EQ(face.caption, caption);
        EXPECT_EQ(face.toolTip, MachModeFace(calc.State().MachMode).toolTip);
        // The std::string makes this a comparison of characters; two char pointers would compare
        // addresses.
        EXPECT_EQ(calc.State().MachMode, std::string(caption) == "MA=>KN");
    }
    EXPECT_EQ(calc.Texts(), before);
}

// A tick adds or subtracts the increment, and a result past a limit is set to that limit and
// reported as true. 119800 + 500 gives 120300, held to 120000; 0.1350 - 0.01 gives 0.1250, held to
// 0.1303. The dependent boxes are recomputed from the held value, so the lowest static pressure
// also brings the altitude to 120000.
TEST(StepTick, MovesByTheIncrementAndStopsAtTheLimits)
{
    struct Row
    {
        const char* name;
        // Typed in list order, which matters in the Mach row: Mach comes last and, in the starting
        // mode, replaces the 250 kt with a speed of its own.
        std::vector<std::pair<ParamIndex, std::string>> edits; // before stepping
        int pressureClicks;
        ParamIndex param;
        bool up;
        int ticks;
        bool limitPassed; // by the last tick
        ParamTexts parm;
    };
    const Row rows[] = {
        {"three steps up by 500 ft",
         {},
         0,
         Altitude,
         true,
         3,
         false,
         {"28.3346", " 0.0000", "28.3346", " 1500.0", "   0.00", " 0.0000"}},
        {"three steps down by 500 ft",
         {},
         0,
         Altitude,
         false,
         3,
         false,
         {"31.5792", " 0.0000", "31.5792", "-1500.0", "   0.00", " 0.0000"}},
        {"past the high altitude limit",
         {{Altitude, "119800"}},
         0,
         Altitude,
         true,
         1,
         true,
         {" 0.1303", " 0.0000", " 0.1303", " 120000", "   0.00", " 0.0000"}},
        {"past the low static pressure limit",
         {{Pstat, "0.1350"}},
         0,
         Pstat,
         false,
         1,
         true,
         {" 0.1303", " 0.0000", " 0.1303", " 120000", "   0.00", " 0.0000"}},
        {"past the low Mach limit",
         {{Airspeed, "250"}, {MachNo, "0.2005"}},
         0,
         MachNo,
         false,
         1,
         true,
         {"29.9213", " 0.8377", "30.7590", "    0.0", " 131.63", " 0.2000"}},
        // the inHg increment of 0.01 keeps its number in h.Pa
        {"after a change to h.Pa",
         {},
         2,
         Pstat,
         true,
         1,
         false,
         {"1013.26", "   0.00", "1013.26", "   -0.3", "   0.00", " 0.0000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Calculator calc;
        for (const auto& [index, typed] : row.edits) {
            calc.Type(index, typed);
        }
        // Follows the edits, so those are read in the start-up units; two clicks lead from inHg to
        // h.Pa.
        for (int i = 0; i < row.pressureClicks; ++i) {
            calc.ClickUnit(PressureUnits);
        }
        bool passed = false;
        for (int i = 0; i < row.ticks; ++i) {
            // Overwritten on each tick, so the check below concerns the last one.
            passed = calc.StepTick(row.param, row.up);
        }
        EXPECT_EQ(passed, row.limitPassed);
        EXPECT_EQ(calc.Texts(), row.parm);
    }
}

TEST(Session, TypedIncrementIsTheNextStep)
{
    Calculator calc;
    EXPECT_EQ(calc.TypeIncrement(Altitude, "1000"), " 1000");
    EXPECT_FALSE(calc.StepTick(Altitude, true));
    // 1000 ft of the standard atmosphere: 28.856 inHg
    EXPECT_EQ(calc.Texts(),
              (ParamTexts{"28.8557", " 0.0000", "28.8557", " 1000.0", "   0.00", " 0.0000"}));
}

// Edit changes just the text of its box. Leave reads that text, recomputes the dependent boxes and
// returns the box in its usual format; StopStepping does the same recompute without the box being
// left.
TEST(Session, TypingWaitsForTheBoxToBeLeft)
{
    Calculator calc;
    calc.Edit(Altitude, "10000");
    EXPECT_EQ(calc.Text(Altitude), "10000");
    EXPECT_EQ(calc.Text(Pstat), "29.9213") << "nothing follows before the box is left";
    EXPECT_EQ(calc.Leave(Altitude), "10000.0");
    EXPECT_EQ(calc.Text(Pstat), "20.5770");
    // Stepping stopped recomputes the stepped box from what it holds.
    calc.Edit(Altitude, "5000");
    calc.StopStepping(Altitude);
    EXPECT_EQ(calc.Text(Altitude), " 5000.0");
}

TEST(Session, DeltaPanelFollowsTheMainWindowWhileOpen)
{
    Calculator calc;
    calc.Type(Altitude, "10000");
    calc.Type(Airspeed, "250");
    EXPECT_FALSE(calc.Delta().IsShown());
    calc.OpenDelta();
    // False means the step was accepted; true, as for "-5" further down, means it was refused with
    // a message.
    EXPECT_FALSE(calc.EnterDelta(DeltaBand::Altitude, "1000"));
    EXPECT_EQ(calc.Delta().Texts().feet0, "10000.0");
    EXPECT_EQ(calc.Delta().Texts().feet2, " 0.7986");
    // A step typed without Enter is what the next recompute reads.
    calc.EditDelta(DeltaBand::Airspeed, "10");
    calc.Type(Airspeed, "300");
    EXPECT_EQ(calc.Delta().Texts().knots0, " 300.00");
    EXPECT_EQ(calc.Delta().Texts().knots2, " 0.3177");
    EXPECT_TRUE(calc.EnterDelta(DeltaBand::Altitude, "-5"));
    EXPECT_EQ(calc.Delta().LastMessage(), NotCorrectValueMessage);
    calc.CloseDelta();
    EXPECT_FALSE(calc.Delta().IsShown());
    EXPECT_EQ(calc.Delta().Texts().feet0, "100.0") << "closing discards the window";
    calc.Type(Altitude, "0");
    EXPECT_EQ(calc.Delta().Texts().feet0, "100.0") << "a closed window does not follow";
}

// The copy must update its own delta window. Were it still tied to the original's, typing 0 into
// the copy would turn the original's feet0 from 10000.0 into 0.0.
TEST(Session, CopyCalculatesOnItsOwn)
{
    Calculator calc;
    calc.Type(Altitude, "10000");
    calc.OpenDelta();
    // Copies just the Session part of the Calculator, which loses nothing because Calculator adds
    // no data.
    Session copy = calc;
    copy.Type(Altitude, "0");
    EXPECT_EQ(copy.Delta().Texts().feet0, "    0.0");
    EXPECT_EQ(calc.Text(Altitude), "10000.0");
    EXPECT_EQ(calc.Delta().Texts().feet0, "10000.0");
}

TEST(Session, CopyDoesNotRefreshTheOriginalsLabels)
{
    Calculator calc;
    int refreshes = 0;
    calc.SetLabelRefresh([&] { ++refreshes; });
    // Taken after the refresh is set, or there would be no callback for the copy to leave behind.
    Session copy = calc;
    copy.ClickUnit(PressureUnits);
    EXPECT_EQ(refreshes, 0);
    calc.ClickUnit(PressureUnits);
    EXPECT_EQ(refreshes, 1) << "the original still refreshes its own labels";
}

} // namespace
} // namespace core
