/*
 * Checks that Recompute, given one typed text among six linked box texts, rewrites the dependent
 * boxes in place and returns the formatted text for the edited one. The EditRow tables go through
 * CheckEdits, which builds the state, places the typed text, calls the engine without a delta
 * window and compares all the boxes. They cover plain edits, limits, unreadable text, low Mach,
 * units, rounding and signed zero. The last test passes a recording DeltaLink instead and compares
 * the calls made on it. Rows share only constant texts, so each one stands alone.
 */
#include "core/engine.h"
#include "core/ranges.h"
#include "core/session.h"
#include "core/units.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace core {
namespace {

// Unit indices of the three categories: pressure, altitude, airspeed.
struct Units
{
    // Index values as used by the rows: pressure 0 inHg, 1 P.S.I., 2 h.Pa, 3 mmHg; altitude 0
    // feet, 1 meters; airspeed 0 kts, 1 Km/h, 2 mph.
    int16_t pressure = 0;
    int16_t altitude = 0;
    int16_t airspeed = 0;
};
constexpr Units Base{};

// Builds a new state for each row, so no unit or mode carries over from one row to the next.
CalcState LoadedState(Units units, bool machMode)
{
    CalcState state;
    LoadTables(state);
    // The list fills the array by position, so it must keep the order pressure, altitude,
    // airspeed.
    state.UnitIndex = {units.pressure, units.altitude, units.airspeed};
    state.MachMode = machMode;
    return state;
}

// Box texts in ParamIndex order: Pstat, Pdin, Ptot, Altitude, Airspeed, MachNo.
const ParamTexts AtStart = {"29.9213", " 0.0000", "29.9213", "    0.0", "   0.00", " 0.0000"};
// With no airspeed the impact pressure is 0 and the total equals the static pressure. This is also
// where rows return to when they start from At250Knots and bring the airspeed down to 0.
const ParamTexts At10000Feet = {"20.5770", " 0.0000", "20.5770", "10000.0", "   0.00", " 0.0000"};
// The total is the sum of the two shown pressures: 20.5770 + 3.1002 = 23.6772. Many rows start
// here because all six boxes hold a value other than zero.
const ParamTexts At250Knots = {"20.5770", " 3.1002", "23.6772", "10000.0", " 250.00", " 0.4522"};
// The low altitude limit, where the static pressure is at its highest. The altitude has no decimal
// here, since -15000.0 would need eight columns and a box text has seven.
const ParamTexts AtLowestAltitude = {"50.1220", " 0.0000", "50.1220",
                                     " -15000", "   0.00", " 0.0000"};

// One typed edit: before holds the boxes, typed goes into box index, and after holds every box
// once the caller has put the returned text into the edited one.
struct EditRow
{
    const char* name;
    Units units;
    // Matters when Mach is the edited box: true keeps the altitude and solves the airspeed, false
    // keeps the airspeed and solves the altitude.
    bool machMode;
    // The entry at index is overwritten by typed before the call, so its text here has no effect
    // on the result.
    ParamTexts before;
    ParamIndex index;
    const char* typed;
    // Holds the boxes that must stay untouched as well, with their exact text, so an unwanted
    // write shows up as a difference.
    ParamTexts after;
};

// Plays the part of the caller: it puts the typed text into the box, calls the engine, and only
// then stores the returned text. A null delta pointer leaves the delta window out of these checks.
void CheckEdits(std::span<const EditRow> rows)
{
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = LoadedState(row.units, row.machMode);
        ParamTexts parm = row.before;
        const ParamIndex slot = row.index;
        parm[slot] = row.typed;
        const std::string returned = Recompute(row.index, parm, state, nullptr);
        EXPECT_EQ(parm[slot], row.typed) << "the engine never writes the edited box";
        // Seven columns is the width of a box text; a result that needs more must drop decimals,
        // and a shorter one is padded on the left.
        EXPECT_EQ(returned.size(), 7u);
        // Stored only after the check above, which would otherwise compare the returned text
        // instead of what the engine left in the box.
        parm[slot] = returned;
        EXPECT_EQ(parm, row.after);
    }
}

// The typed text is read from the box array along with the other five, so results depend on the
// rounded texts shown and not on hidden exact values. A static pressure of 20 beside a shown
// impact pressure of 3.1002 therefore gives a total of exactly 23.1002.
TEST(Recompute, EachEditWritesItsDependentsAndReturnsItsOwnText)
{
    // The first row shows which boxes an altitude edit leaves alone: the 00000 of Pdin and of
    // Airspeed survive as they are, yet read as zero when total and Mach are worked out. Typing
    // 5.6626 as impact pressure ends at 333.27 kt and typing Mach 0.6 at 333.26; the two paths
    // differ by a hundredth, and each row fixes the result of its own path.
    const EditRow rows[] = {
        {"first start-up recompute reads the creation texts of Pdin and Airspeed",
         Base,
         true,
         {"00.0000", "00000", "00000", "00000", " 00000", "0.1234"},
         Altitude,
         "0",
         {"29.9213", "00000", "29.9213", "    0.0", " 00000", " 0.0000"}},
        {"altitude moves the static and total pressure", Base, true, AtStart, Altitude, "10000",
         At10000Feet},
        {"airspeed moves impact and total pressure and Mach", Base, true, At10000Feet, Airspeed,
         "250", At250Knots},
        {"airspeed of 100 kt at sea level shows Mach 0.159 as zero",
         Base,
         true,
         AtStart,
         Airspeed,
         "100",
         {"29.9213", " 0.4814", "30.4027", "    0.0", " 100.00", " 0.0000"}},
        {"static pressure moves altitude and Mach; total is typed plus shown impact",
         Base,
         true,
         At250Knots,
         Pstat,
         "20",
         {"20.0000", " 3.1002", "23.1002", "10730.9", " 250.00", " 0.4582"}},
        {"impact pressure moves airspeed and Mach",
         Base,
         true,
         At250Knots,
         Pdin,
         "5.6626",
         {"20.5770", " 5.6626", "26.2396", "10000.0", " 333.27", " 0.6000"}},
        {"total pressure moves impact pressure, airspeed and Mach",
         Base,
         true,
         At250Knots,
         Ptot,
         "25",
         {"20.5770", " 4.4230", "25.0000", "10000.0", " 296.47", " 0.5345"}},
        {"Mach with altitude kept moves the airspeed",
         Base,
         true,
         At250Knots,
         MachNo,
         "0.6",
         {"20.5770", " 5.6626", "26.2396", "10000.0", " 333.26", " 0.6000"}},
        {"Mach with airspeed kept moves the altitude",
         Base,
         false,
         At250Knots,
         MachNo,
         "0.6",
         {"11.2656", " 3.1002", "14.3658", "24667.6", " 250.00", " 0.6000"}},
        {"total pressure from 100 inHg up has three decimals",
         Base,
         true,
         AtLowestAltitude,
         Airspeed,
         "950",
         {"50.1220", "65.1604", "115.282", " -15000", " 950.00", " 1.1618"}},
    };
    CheckEdits(rows);
}

// A value out of range is replaced by its limit before the dependents are worked out, so the boxes
// still agree with one another: -20000 ft becomes -15000 together with its static pressure of
// 50.1220. Static pressure falls with height, so its high limit belongs to the low altitude limit,
// and its low limit of 0.1303 to 120000 ft.
TEST(Recompute, EditedValueIsHeldToItsLimits)
{
    // The limits stay the same heights, pressures and speeds in other units: -15000 ft shows as
    // -4572.0 m and 120000 ft as 36576.0 m. When a solved value is held in a Mach edit, the
    // returned Mach is that of the held values and not the typed one. Mach 11 at 10000 ft would
    // need more than 1000 kt, so the airspeed stops there and the Mach box shows 1.7789.
    const EditRow rows[] = {
        {"altitude below its low limit",
         Base,
         true,
         AtStart,
         Altitude,
         "-20000",
         {"50.1220", " 0.0000", "50.1220", " -15000", "   0.00", " 0.0000"}},
        {"altitude above its high limit",
         Base,
         true,
         AtStart,
         Altitude,
         "150000",
         {" 0.1303", " 0.0000", " 0.1303", " 120000", "   0.00", " 0.0000"}},
        {"static pressure above its high limit",
         Base,
         true,
         AtStart,
         Pstat,
         "60",
         {"50.1220", " 0.0000", "50.1220", " -15000", "   0.00", " 0.0000"}},
        {"impact pressure above its high limit",
         Base,
         true,
         AtStart,
         Pdin,
         "80",
         {"29.9213", "73.5455", "103.467", "    0.0", "1000.01", " 1.5119"}},
        {"negative impact pressure", Base, true, At250Knots, Pdin, "-1", At10000Feet},
        {"total pressure below the shown static pressure", Base, true, AtStart, Ptot, "10",
         AtStart},
        // 50.122 plus the single 73.5454559
        {"total pressure above static plus the largest impact",
         Base,
         true,
         AtLowestAltitude,
         Ptot,
         "200",
         {"50.1220", "73.5455", "123.667", " -15000", "1000.01", " 1.2207"}},
        {"airspeed above its high limit",
         Base,
         true,
         AtStart,
         Airspeed,
         "2000",
         {"29.9213", "73.5455", "103.467", "    0.0", " 1000.0", " 1.5119"}},
        {"negative airspeed", Base, true, At250Knots, Airspeed, "-5", At10000Feet},
        {"Mach 20 is held at 10, whose airspeed is held at 1000 kt",
         Base,
         true,
         AtLowestAltitude,
         MachNo,
         "20",
         {"50.1220", "73.5455", "123.668", " -15000", "1000.00", " 1.2207"}},
        {"Mach 11 at 10000 ft with altitude kept",
         Base,
         true,
         At250Knots,
         MachNo,
         "11",
         {"20.5770", "73.5455", "94.1225", "10000.0", "1000.00", " 1.7789"}},
        {"Mach 20 with airspeed kept: the solved altitude is held at its high limit",
         Base,
         false,
         At250Knots,
         MachNo,
         "20",
         {" 0.1303", " 3.1002", " 3.2305", " 120000", " 250.00", " 4.3474"}},
        {"altitude below its limit in meters",
         {0, 1, 0},
         true,
         AtStart,
         Altitude,
         "-5000",
         {"50.1220", " 0.0000", "50.1220", "-4572.0", "   0.00", " 0.0000"}},
        {"altitude above its limit in meters",
         {0, 1, 0},
         true,
         AtStart,
         Altitude,
         "40000",
         {" 0.1303", " 0.0000", " 0.1303", "36576.0", "   0.00", " 0.0000"}},
        {"static pressure above its limit in h.Pa",
         {2, 0, 0},
         true,
         {"1013.25", "   0.00", "1013.25", "    0.0", "   0.00", " 0.0000"},
         Pstat,
         "2000",
         {"1697.33", "   0.00", "1697.33", " -15000", "   0.00", " 0.0000"}},
        {"total pressure above its limit in h.Pa",
         {2, 0, 0},
         true,
         {"1697.33", "   0.00", "1697.33", " -15000", "   0.00", " 0.0000"},
         Ptot,
         "5000",
         {"1697.33", "2490.53", "4187.86", " -15000", "1000.01", " 1.2207"}},
        {"total pressure above its limit with Km/h shown",
         {0, 0, 1},
         true,
         AtStart,
         Ptot,
         "200",
         {"29.9213", "73.5455", "103.467", "    0.0", "1851.87", " 1.5119"}},
    };
    CheckEdits(rows);
}

// Unreadable text is no error: it counts as zero and then passes through the same limits as a
// typed zero. Zero is a valid altitude, so letters give sea level, but it is too low for a static
// pressure, so an empty box ends at 0.1303 inHg and 120000 ft.
TEST(Recompute, TextThatIsNoNumberReadsAsZero)
{
    const EditRow rows[] = {
        {"letters in the altitude", Base, true, At10000Feet, Altitude, "abc", AtStart},
        {"empty static pressure is raised to its low limit",
         Base,
         true,
         AtStart,
         Pstat,
         "",
         {" 0.1303", " 0.0000", " 0.1303", " 120000", "   0.00", " 0.0000"}},
        {"a number followed by letters keeps the number",
         Base,
         true,
         AtStart,
         Airspeed,
         "12abc",
         {"29.9213", " 0.0069", "29.9282", "    0.0", "  12.00", " 0.0000"}},
    };
    CheckEdits(rows);
}

// With the altitude kept, Mach 0 is valid and means no airspeed, while 0.1 is raised to 0.2. With
// a positive airspeed kept, no altitude can give Mach 0, so 0 is raised to 0.2 as well. With an
// airspeed of 0 kept, the typed Mach has no effect and the result is sea level.
TEST(Recompute, MachZeroAndMachBelowTheLowLimit)
{
    // Mach of 250 kt at -15000 ft, where the solved altitude is held.
    const ParamTexts lowMachAt250 = {"50.1220", " 3.1002", "53.2222",
                                     " -15000", " 250.00", " 0.2941"};
    // The three rows that end in lowMachAt250 return 0.2941 and not 0.2000: the solved altitude is
    // held at -15000 ft, and the Mach is worked out again for 250 kt at that height.
    const EditRow rows[] = {
        {"Mach 0 with altitude kept stays 0", Base, true, At250Knots, MachNo, "0", At10000Feet},
        {"negative zero reads as Mach 0", Base, true, At250Knots, MachNo, "-0", At10000Feet},
        {"Mach 0.1 is raised to 0.2",
         Base,
         true,
         AtStart,
         MachNo,
         "0.1",
         {"29.9213", " 0.8377", "30.7590", "    0.0", " 131.63", " 0.2000"}},
        {"any Mach with airspeed kept at 0 gives sea level", Base, false, AtStart, MachNo, "0.7",
         AtStart},
        {"Mach 0 with airspeed kept at 0 gives sea level", Base, false, AtStart, MachNo, "0",
         AtStart},
        // Mach 0.2 at 250 kt would be near -41117 ft, whose pressure is too wide for its box.
        {"low Mach with airspeed kept: altitude held at its low limit", Base, false, At250Knots,
         MachNo, "0.2", lowMachAt250},
        {"Mach 0.1 with airspeed kept behaves as 0.2", Base, false, At250Knots, MachNo, "0.1",
         lowMachAt250},
        {"Mach 0 at a positive airspeed kept behaves as 0.2", Base, false, At250Knots, MachNo, "0",
         lowMachAt250},
    };
    CheckEdits(rows);
}

// Several rows repeat an earlier edit in another unit, so their figures can be checked against
// each other. Mach 0.6 at 250 kt gave 24667.6 ft in the first table and gives 7518.7 m here, with
// the same three pressures. The 1.5227 P.S.I. at 250 kt is the 3.1002 inHg of At250Knots.
TEST(Recompute, ConvertsThroughTheSelectedUnits)
{
    // In Km/h the factor is about 0.54 knots, as 1851.87 for 1000.01 kt in the limits table shows,
    // so 250 Km/h is 135 kt. In the last row the static pressure keeps its unpadded 696.82,
    // because an edit of Mach at a kept altitude does not write that box; the total is written and
    // comes out padded as  888.58.
    const EditRow rows[] = {
        {"airspeed in Km/h",
         {0, 0, 1},
         true,
         AtStart,
         Airspeed,
         "250",
         {"29.9213", " 0.8815", "30.8028", "    0.0", " 250.00", " 0.2048"}},
        // The impact pressure is that of the solved airspeed in knots.
        {"Mach with altitude kept in Km/h",
         {0, 0, 1},
         true,
         {"29.9213", " 0.8815", "30.8028", "    0.0", " 250.00", " 0.2048"},
         MachNo,
         "0.3",
         {"29.9213", " 1.9259", "31.8472", "    0.0", " 367.31", " 0.3000"}},
        // The static pressure is that of the solved altitude in feet.
        {"Mach with airspeed kept in meters",
         {0, 1, 0},
         false,
         {"20.5770", " 3.1002", "23.6772", " 3048.0", " 250.00", " 0.4522"},
         MachNo,
         "0.6",
         {"11.2656", " 3.1002", "14.3658", " 7518.7", " 250.00", " 0.6000"}},
        {"airspeed in mph",
         {0, 0, 2},
         true,
         At10000Feet,
         Airspeed,
         "250",
         {"20.5770", " 2.3210", "22.8980", "10000.0", " 250.00", " 0.3935"}},
        {"airspeed in P.S.I.",
         {1, 0, 0},
         true,
         {"14.6960", " 0.0000", "14.6960", "    0.0", "   0.00", " 0.0000"},
         Airspeed,
         "250",
         {"14.6960", " 1.5227", "16.2187", "    0.0", " 250.00", " 0.3778"}},
        {"altitude in mmHg",
         {3, 0, 0},
         true,
         {"760.00", "   0.00", "760.00", "    0.0", "   0.00", " 0.0000"},
         Altitude,
         "10000",
         {" 522.66", "   0.00", " 522.66", "10000.0", "   0.00", " 0.0000"}},
        {"Mach with altitude kept in h.Pa",
         {2, 0, 0},
         true,
         {"696.82", " 104.98", "801.80", "10000.0", " 250.00", " 0.4522"},
         MachNo,
         "0.6",
         {"696.82", " 191.76", " 888.58", "10000.0", " 333.26", " 0.6000"}},
    };
    CheckEdits(rows);
}

// Each pair of typed values lies on either side of the point where rounding reaches the next
// pattern. Choosing by the raw value would fail on the first of a pair: 99999.96 is below 100000,
// but with one decimal it becomes 100000.0, which has eight characters.
TEST(Recompute, SizedPatternIsChosenOnTheRoundedValue)
{
    // A typed airspeed that rounds to 1000 or more comes back with one decimal, while an airspeed
    // written as a dependent keeps two, as in the 1000.01 of the limits table. The last row
    // reaches the boundary through a sum: 26.45546 + 73.5445 = 99.99996, which is written as
    // 100.000.
    const EditRow rows[] = {
        // rounds onto -10000: the narrow pattern would give "-10000.0", cut to "10000.0"
        {"altitude just above -10000",
         Base,
         true,
         AtStart,
         Altitude,
         "-9999.96",
         {"42.4386", " 0.0000", "42.4386", " -10000", "   0.00", " 0.0000"}},
        {"altitude that stays above -10000",
         Base,
         true,
         AtStart,
         Altitude,
         "-9999.94",
         {"42.4386", " 0.0000", "42.4386", "-9999.9", "   0.00", " 0.0000"}},
        {"altitude just below 100000",
         Base,
         true,
         AtStart,
         Altitude,
         "99999.96",
         {" 0.3219", " 0.0000", " 0.3219", " 100000", "   0.00", " 0.0000"}},
        {"altitude that stays below 100000",
         Base,
         true,
         AtStart,
         Altitude,
         "99999.94",
         {" 0.3219", " 0.0000", " 0.3219", "99999.9", "   0.00", " 0.0000"}},
        {"airspeed just below 1000",
         Base,
         true,
         AtStart,
         Airspeed,
         "999.996",
         {"29.9213", "73.5448", "103.466", "    0.0", " 1000.0", " 1.5119"}},
        {"airspeed that stays below 1000",
         Base,
         true,
         AtStart,
         Airspeed,
         "999.994",
         {"29.9213", "73.5444", "103.466", "    0.0", " 999.99", " 1.5119"}},
        {"total pressure returned just below 100 inHg",
         Base,
         true,
         AtLowestAltitude,
         Ptot,
         "99.99996",
         {"50.1220", "49.8780", "100.000", " -15000", " 850.26", " 1.0450"}},
        {"total pressure written just below 100 inHg",
         Base,
         true,
         {"29.9213", "73.5445", "99.9213", "    0.0", " 999.00", " 1.0000"},
         Pstat,
         "26.45546",
         {"26.4555", "73.5445", "100.000", " 3367.1", " 999.00", " 1.5926"}},
    };
    CheckEdits(rows);
}

// The sign is dropped only for a value that is itself zero. The test for it comes before rounding,
// unlike the choice of pattern: -0.04 is not zero, so it rounds to -0.0 and keeps its sign. The
// first two rows start at 10000 ft so that the return to sea level changes the static and total
// pressure too.
TEST(Recompute, NegativeZeroShowsWithoutSign)
{
    const EditRow rows[] = {
        {"typed -0", Base, true, At10000Feet, Altitude, "-0", AtStart},
        {"typed -0.0", Base, true, At10000Feet, Altitude, "-0.0", AtStart},
        {"a value that rounds to zero from below keeps its sign",
         Base,
         true,
         AtStart,
         Altitude,
         "-0.04",
         {"29.9213", " 0.0000", "29.9213", "   -0.0", "   0.00", " 0.0000"}},
    };
    CheckEdits(rows);
}

// Stands in for the delta window and records what the engine does to it.
class RecordingDelta : public DeltaLink
{
public:
    // The visibility is fixed for the life of the object, so a row tests either a shown or a
    // hidden window throughout.
    explicit RecordingDelta(bool shown) : m_shown(shown) {}
    bool IsShown() const override { return m_shown; }
    // The prefix records which setter was called and the rest keeps the text unchanged, including
    // its leading blanks.
    void SetFeet0(const std::string& text) override { calls.push_back("feet0=" + text); }
    void SetKnots0(const std::string& text) override { calls.push_back("Knots0=" + text); }
    void BlankAirspeedDelta() override { calls.push_back("blank"); }
    void EnableAirspeedDelta() override { calls.push_back("enable"); }

    // One list for all four setters, so that their order relative to each other is recorded and
    // not just their arguments.
    std::vector<std::string> calls;

private:
    bool m_shown;
};

// A shown window gets three calls after an edit, in a fixed order: the altitude text, the airspeed
// text, and then enable for a positive airspeed or blank for zero. This holds even when the edit
// changes neither reference kind directly, as with a pressure edit.
TEST(Recompute, ShownDeltaWindowFollowsTheAltitudeAndAirspeed)
{
    struct Row
    {
        const char* name;
        // A hidden window is still passed to the engine, which has to ask IsShown before touching
        // it; the rows run by CheckEdits pass no window at all.
        bool shown;
        bool machMode;
        ParamTexts before;
        ParamIndex index;
        const char* typed;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"hidden: nothing is touched", false, true, AtStart, Altitude, "10000", {}},
        {"hidden, airspeed 0: nothing is touched", false, true, At250Knots, Airspeed, "0", {}},
        // the returned text, before the caller has put it into the box
        {"altitude edit gives its returned text",
         true,
         true,
         AtStart,
         Altitude,
         "10000",
         {"feet0=10000.0", "Knots0=   0.00", "blank"}},
        {"airspeed 0 blanks the airspeed delta",
         true,
         true,
         At250Knots,
         Airspeed,
         "0",
         {"feet0=10000.0", "Knots0=   0.00", "blank"}},
        {"positive airspeed enables the airspeed delta",
         true,
         true,
         At10000Feet,
         Airspeed,
         "250",
         {"feet0=10000.0", "Knots0= 250.00", "enable"}},
        {"static pressure edit gives the altitude just written",
         true,
         true,
         At250Knots,
         Pstat,
         "20",
         {"feet0=10730.9", "Knots0= 250.00", "enable"}},
        {"impact pressure edit gives the airspeed just written",
         true,
         true,
         At250Knots,
         Pdin,
         "5.6626",
         {"feet0=10000.0", "Knots0= 333.27", "enable"}},
        {"total pressure edit gives the airspeed just written",
         true,
         true,
         At250Knots,
         Ptot,
         "25",
         {"feet0=10000.0", "Knots0= 296.47", "enable"}},
        {"Mach with altitude kept gives the airspeed just written",
         true,
         true,
         At250Knots,
         MachNo,
         "0.6",
         {"feet0=10000.0", "Knots0= 333.26", "enable"}},
        {"Mach with airspeed kept gives the altitude just written",
         true,
         false,
         At250Knots,
         MachNo,
         "0.6",
         {"feet0=24667.6", "Knots0= 250.00", "enable"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CalcState state = LoadedState(Base, row.machMode);
        // A new recorder for each row keeps the calls of one row out of the next comparison.
        RecordingDelta delta(row.shown);
        ParamTexts parm = row.before;
        parm[row.index] = row.typed;
        // The returned text is dropped and the box keeps what was typed. A recorded feet0=10000.0
        // after typing 10000 therefore comes from the engine's formatted result and not from the
        // box.
        Recompute(row.index, parm, state, &delta);
        // Comparing whole lists catches a missing, extra or misplaced call alike; for a hidden
        // window the list must be empty.
        EXPECT_EQ(delta.calls, row.calls);
    }
}

} // namespace
} // namespace core
