// The driver against the simulated controller: first on a link that hands each line straight to
// the instrument, with time moved by the driver's own sleeps, to see exactly what is sent (and
// that a refusal sends nothing that changes a state); then over TCP and a pseudo-terminal with
// the simulator served in process, for the faults of a real line.
#include "controller/controller.h"
#include "test_links.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using controller::Controller;
using controller::ControllerError;
using controller::PressureUnit;
using controller::Role;
using controller_test::InstrumentLink;
using controller_test::ManualClock;
using controller_test::StateChanges;
using controller_test::TestSettings;
using Kind = controller::ControllerError::Kind;

// The kind of fault and its message, or nullopt when work ends without one.
std::optional<std::pair<Kind, std::string>> FaultOf(const std::function<void()>& work)
{
    // A ControllerError is the single type caught here. Another exception passes through to the
    // test framework and fails the test, so an unexpected throw can't pass for "no fault". The
    // text is copied into a string because the exception object ends with the catch block.
    try {
        work();
    } catch (const ControllerError& e) {
        return std::pair{e.GetKind(), std::string(e.what())};
    }
    return std::nullopt;
}

// Fields not set here, such as the in-limits band, its time and the time-out, keep the defaults of
// SetRequest; a test that needs another value changes it on the returned request.
controller::SetRequest Request(Role role, double setPoint, PressureUnit unit)
{
    controller::SetRequest request;
    request.role = role;
    request.setPoint = setPoint;
    request.unit = unit;
    return request;
}

// Tests share one simulated instrument and one record of sent lines through this fixture. A
// Controller made inside a test ends before the fixture's members do, so its closing lines still
// reach a live instrument and are still recorded.
class Driven : public ::testing::Test
{
protected:
    // A call makes a new driver on the same instrument, so whatever an earlier driver left there
    // (control, units, faults) is still in place. Opening itself sends lines, *CLS among them,
    // which a test must count or clear from m_sent.
    std::unique_ptr<Controller> Open(controller::ControllerSettings settings = TestSettings())
    {
        return std::make_unique<Controller>(std::make_unique<InstrumentLink>(m_instrument, m_sent),
                                            m_clock, settings);
    }
    static simulator::SimSettings Settings() { return {}; }

    ManualClock m_clock;
    // Declared ahead of m_instrument because members are initialised in the order of declaration,
    // and the instrument's initialiser takes both the clock and these settings.
    simulator::SimSettings m_settings = Settings();
    simulator::Instrument m_instrument{m_clock, m_settings};
    // The links write here through a reference. The list keeps growing across drivers until a test
    // clears it, which is how a test narrows the record to one operation.
    std::vector<std::string> m_sent;
};

TEST_F(Driven, SetSendsTheSetUpThenTheSetPointAndWaitsUntilInLimits)
{
    const std::unique_ptr<Controller> device = Open();
    std::vector<controller::Progress> seen;
    const controller::SetOutcome outcome =
        device->Set(Request(Role::Static, 20.577, PressureUnit::InHg),
                    [&](const controller::Progress& progress) {
                        // Keeping the readings lets the test look at the first and the last poll
                        // afterwards. Returning true lets the wait go on; false would end it as
                        // Stopped.
                        seen.push_back(progress);
                        return true;
                    });
    EXPECT_EQ(outcome.outcome, controller::WaitOutcome::Done);
    // ASSERT rather than EXPECT, since the next line indexes the first element and would read past
    // an empty vector.
    ASSERT_EQ(outcome.modules.size(), 1u);
    const controller::ModuleStatus& status = outcome.modules[0];
    EXPECT_EQ(status.module, 1);
    EXPECT_EQ(status.unit, PressureUnit::InHg);
    EXPECT_TRUE(status.reading.inLimits);
    EXPECT_TRUE(status.controlling);
    // within the in-limits band, 0.01 % of 1100 mbar
    const double band = 0.11 / controller::HpaPer(PressureUnit::InHg);
    // The band is 0.11 mbar, and an inch of mercury is about 33.86 hPa, so the tolerance comes to
    // about 0.0032 inHg either side of 20.577.
    EXPECT_NEAR(status.reading.pressure, 20.577, band);
    // Comparing whole vectors checks the order as well as the content. The unit goes out before
    // the set-point because 20.577 means nothing until the module reads it in inHg, and control
    // goes on last, once the limits, the slew and the target are in place.
    EXPECT_EQ(StateChanges(m_sent),
              (std::vector<std::string>{"*CLS", ":UNIT1:PRES INHG", ":SOUR1:PRES:INL 0.0100000",
                                        ":SOUR1:PRES:INL:TIME 2", ":SOUR1:PRES:SLEW:OVER 0",
                                        ":SOUR1:PRES:SLEW:MODE MAX", ":SOUR1 20.5770000",
                                        ":OUTP1:STAT 1"}));
    // the wait showed each poll, and ended on the first reading in limits, 2 s on
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.front().inLimits);
    EXPECT_TRUE(seen.back().inLimits);
    // The in-limits time was sent as 2 s, but the driver learns of it at a poll, so the end may
    // come up to one poll interval off. The 1e-9 absorbs rounding in the summed times.
    EXPECT_NEAR(seen.back().elapsed.count(), 2.0, controller::DefaultPollInterval.count() + 1e-9);
    EXPECT_NEAR(seen.back().pressure, 20.577, band);
}

TEST_F(Driven, RefusalsComeBeforeAnythingThatChangesAState)
{
    // The message is a fragment looked for inside the full text, so a row can leave out the parts
    // that depend on computed figures, such as the time a move would take.
    struct Row
    {
        const char* name;
        std::function<void(Controller&)> work;
        const char* message;
    };
    const double at10000 = controller::StaticPressureAt(PressureUnit::Hpa, 10000);
    const Row rows[] = {
        {"set-point outside the range",
         [](Controller& c) { c.Set(Request(Role::Static, 2000, PressureUnit::Hpa)); },
         "set-point 2000 hPa lies outside module 1 (static)'s range, 35 to 1100 hPa"},
        {"static above the maximum altitude",
         [](Controller& c) { c.Set(Request(Role::Static, 100, PressureUnit::Hpa)); },
         "above the highest altitude allowed: 50000 ft and a margin of 1000 ft"},
        {"pitot below the static module",
         [](Controller& c) { c.Set(Request(Role::Pitot, 26.0, PressureUnit::InHg)); },
         "pitot set-point 26 inHg is below the static module's pressure, 29.92"},
        {"pair with pitot below static",
         [](Controller& c) {
             // The static pressure comes first in a pair, so this asks for a pitot side 1 mbar
             // below the static side.
             c.SetBoth({{700, 699}, PressureUnit::Mbar});
         },
         "pitot set-point 699 mbar is below the static set-point 700 mbar"},
        {"in-limits band beyond full scale",
         [](Controller& c) {
             // The set-point of 900 hPa is itself acceptable, which leaves the band of 100.5 % as
             // the reason for the refusal.
             controller::SetRequest request = Request(Role::Static, 900, PressureUnit::Hpa);
             request.inLimitsPercent = 100.5;
             c.Set(request);
         },
         "the in-limits band 100.5 % lies outside 0 to 100 % of full scale"},
        {"in-limits time below 2 s",
         [](Controller& c) {
             // Again a sound set-point with one bad field: 1 s is just under the lower end of 2 s.
             controller::SetRequest request = Request(Role::Static, 900, PressureUnit::Hpa);
             request.inLimitsSeconds = 1;
             c.Set(request);
         },
         "the in-limits time 1 s lies outside 2 to 999 s"},
        {"a move longer than the time-out",
         [at10000](Controller& c) {
             // Equal pressures mean no airspeed, so the target is sound. It is the time that
             // fails: from the ground, 60 s for 10000 ft would need 10000 ft a minute.
             controller::PairRequest request{{at10000, at10000}, PressureUnit::Hpa};
             request.timeout = controller::Seconds(60);
             c.SetBoth(request);
         },
         "at the rate limits the move takes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared before the driver opens, so the opening *CLS belongs to the row's record and
        // lines of the row before do not.
        m_sent.clear();
        {
            // The inner block makes the destructor run before the record is checked, which is why
            // :LOC is expected below. Without the block the record would be read while the driver
            // was still open.
            const std::unique_ptr<Controller> device = Open();
            const auto fault = FaultOf([&] { row.work(*device); });
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->first, Kind::Refused);
            EXPECT_NE(fault->second.find(row.message), std::string::npos) << fault->second;
        }
        // *CLS comes from opening and :LOC from closing. An exact match shows that the refused
        // request added no line in between that changes a state, not even a unit or a limit.
        EXPECT_EQ(StateChanges(m_sent), (std::vector<std::string>{"*CLS", ":LOC"}));
        // The instrument is asked directly as well, so the check does not rest on the record of
        // lines alone.
        EXPECT_FALSE(m_instrument.View(1).controlling);
        EXPECT_FALSE(m_instrument.View(2).controlling);
    }
}

TEST_F(Driven, AGaugeRangeOrAForeignUnitIsRefusedBeforeAnyMove)
{
    m_instrument.Handle(":UNIT2:PRES BAR"); // set on the front panel
    {
        const std::unique_ptr<Controller> device = Open();
        // The request is for the static module, yet the unit of the pitot module stops it: a move
        // on one side is judged against the pressure on the other, which the driver can't do in a
        // unit it does not convert.
        const auto fault =
            FaultOf([&] { device->Set(Request(Role::Static, 900, PressureUnit::Hpa)); });
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->second.find("module 2 (pitot) shows its pressure in BAR, which Velmora "
                                     "does not convert"),
                  std::string::npos)
            << fault->second;
    }
    simulator::SimSettings gauge;
    // Index 0 is module 1, the static one. A gauge reading is relative to the room, so it can't be
    // compared with an absolute set-point.
    gauge.modules[0].gauge = true;
    // The instrument and its own list of lines are declared before the driver, and so outlive it;
    // the driver's destructor still sends lines to both.
    simulator::Instrument gaugeInstrument(m_clock, gauge);
    std::vector<std::string> sent;
    Controller device(std::make_unique<InstrumentLink>(gaugeInstrument, sent), m_clock,
                      TestSettings());
    const auto fault = FaultOf([&] { device.Set(Request(Role::Static, 900, PressureUnit::Hpa)); });
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->second.find("\"1.10barg\" is not absolute"), std::string::npos)
        << fault->second;
    // No :LOC here, unlike in the table of refusals, because this driver is still open when the
    // record is checked.
    EXPECT_EQ(StateChanges(sent), (std::vector<std::string>{"*CLS"}));
}

TEST_F(Driven, APairMovesTogetherSoPitotNeverFallsBelowStaticNorPastItsAirspeeds)
{
    const PressureUnit hpa = PressureUnit::Hpa;
    // Static falls to about 696.8 hPa and pitot to 814.57 hPa, an impact pressure of about 118
    // hPa. The second target brings both back to 1013.25 hPa, so the loop covers a climb and then
    // the descent from it.
    const controller::PitotStatic cruise{controller::StaticPressureAt(hpa, 10000), 814.57};
    const std::unique_ptr<Controller> device = Open();
    for (const controller::PitotStatic& target :
         {cruise, controller::PitotStatic{1013.25, 1013.25}}) {
        // Read from the instrument before the move, since the second pass starts where the first
        // one ended: near 0 hPa on the climb, near 118 hPa on the descent.
        const double impactBefore =
            m_instrument.View(2).pressureHpa - m_instrument.View(1).pressureHpa;
        const double impactAfter = target.pitotPressure - target.staticPressure;
        m_sent.clear();
        // Starting values beyond any real pressure, so that the first sample replaces both.
        double lowest = 1e9;
        double highest = -1e9;
        const controller::SetOutcome outcome =
            device->SetBoth({target, hpa}, [&](const controller::Progress&) {
                const double impact =
                    m_instrument.View(2).pressureHpa - m_instrument.View(1).pressureHpa;
                lowest = std::min(lowest, impact);
                highest = std::max(highest, impact);
                return true;
            });
        EXPECT_EQ(outcome.outcome, controller::WaitOutcome::Done);
        ASSERT_EQ(outcome.modules.size(), 2u);
        EXPECT_TRUE(outcome.modules[0].reading.inLimits);
        EXPECT_TRUE(outcome.modules[1].reading.inLimits);
        // every state on the way between the two ends' impact pressures, to within the band
        EXPECT_GE(lowest, std::min(impactBefore, impactAfter) - 0.5);
        EXPECT_LE(highest, std::max(impactBefore, impactAfter) + 0.5);
        // static's set-point first on the climb, pitot's first on the descent
        std::vector<std::string> setPoints;
        for (const std::string& line : StateChanges(m_sent)) {
            // The space after the number picks out the set-points. Lines such as ":SOUR1:PRES:INL"
            // have a colon there and are left out. The six characters kept are the header without
            // its value, ":SOUR1" or ":SOUR2".
            if (line.starts_with(":SOUR1 ") || line.starts_with(":SOUR2 ")) {
                setPoints.push_back(line.substr(0, 6));
            }
        }
        const bool climb = target.staticPressure < 1000;
        // The side sent first gets a small head start. Climbing, both pressures fall, so static
        // must lead; descending, both rise, so pitot must lead. Either way the head start widens
        // the gap between them instead of reversing it.
        EXPECT_EQ(setPoints, (std::vector<std::string>{climb ? ":SOUR1" : ":SOUR2",
                                                       climb ? ":SOUR2" : ":SOUR1"}));
        // A pair has to keep to its rates to stay together, so both modules must have been left in
        // linear slew, whereas the static module set alone in the first test was sent MAX.
        EXPECT_TRUE(m_instrument.View(1).linear);
        EXPECT_TRUE(m_instrument.View(2).linear);
        EXPECT_FALSE(m_instrument.View(1).overshoot);
    }
}

TEST_F(Driven, CloseSwitchesOffOnlyWhatItSwitchedOnAndGivesThePanelBack)
{
    std::unique_ptr<Controller> device = Open();
    // Handle acts on the instrument without passing through the link, so the driver has no part in
    // it and the line is not in m_sent. It comes after Open, so module 2 goes under control while
    // the driver is already running.
    m_instrument.Handle(":SOUR2 1100");
    m_instrument.Handle(":OUTP2:STAT 1"); // the technician's, on the front panel
    device->Set(Request(Role::Static, 900, PressureUnit::Mbar));
    const std::vector<std::string> notes = device->Close();
    // One note for the one module this driver switched on. Module 2 gets none, and the checks
    // below find it still controlling.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "control switched off on module 1 (static); its valves hold the "
                        "pressure, which is not vented");
    EXPECT_FALSE(m_instrument.View(1).controlling);
    EXPECT_TRUE(m_instrument.View(2).controlling);
    // Switching control off is not venting: the pressure stays shut in behind the valves, as the
    // note says.
    EXPECT_EQ(m_instrument.View(1).vent, 0);
    EXPECT_TRUE(m_instrument.Local());
    // the last line sent: any query after it would lock the panel again
    EXPECT_EQ(m_sent.back(), ":LOC");
    // The first Close has dealt with what the driver switched on, so a second one has nothing left
    // to report and may be called freely.
    EXPECT_TRUE(device->Close().empty());

    // the destructor closes as well
    device = Open();
    device->Set(Request(Role::Static, 950, PressureUnit::Mbar));
    EXPECT_TRUE(m_instrument.View(1).controlling);
    // Control goes off through the destructor alone, with no call to Close. The instrument belongs
    // to the fixture, so it can still be looked at afterwards.
    device.reset();
    EXPECT_FALSE(m_instrument.View(1).controlling);
    EXPECT_TRUE(m_instrument.Local());
}

TEST_F(Driven, GoToGroundBringsBothDownTogetherThenVentsBoth)
{
    auto link = std::make_unique<InstrumentLink>(m_instrument, m_sent);
    InstrumentLink::Seen seen;
    // The watch has to be set before the link is moved into the Controller, after which this
    // pointer is empty. The driver is declared after seen, so seen is still there while the driver
    // closes.
    link->Watch(&seen);
    Controller device(std::move(link), m_clock, TestSettings());
    device.SetBoth({{600, 700}, PressureUnit::Hpa});
    m_sent.clear();
    // Resets the extremes so that they cover the way down and not the climb before it. Assigning
    // to the same object keeps the address the link was given.
    seen = {};
    EXPECT_EQ(device.VentBoth(controller::Seconds(600), {}, PressureUnit::Hpa),
              controller::WaitOutcome::Done);
    // both set to the room's pressure (the barometer's) and held there, then vented together,
    // each vented state cleared as it comes
    const std::vector<std::string> changes = StateChanges(m_sent);
    // Gives the place of a line in the record, or the index past the end when it was not sent. A
    // missing line can therefore not count as coming before one that is there.
    const auto at = [&](const std::string& line) {
        return std::find(changes.begin(), changes.end(), line) - changes.begin();
    };
    EXPECT_LT(at(":SOUR2 1013.2500000"), at(":SOUR1 1013.2500000")); // pitot first, descending
    EXPECT_LT(at(":SOUR1 1013.2500000"), at(":OUTP1:STAT 0"));
    // Both controls go off before either vent opens, and both vents open before either is cleared,
    // so neither side is let to the room while the other is still held.
    EXPECT_EQ(std::vector<std::string>(changes.end() - 6, changes.end()),
              (std::vector<std::string>{":OUTP1:STAT 0", ":OUTP2:STAT 0", ":SOUR1:VENT 1",
                                        ":SOUR2:VENT 1", ":SOUR1:VENT 0", ":SOUR2:VENT 0"}));
    // the pitot side never below the static side, the airspeed only falling
    EXPECT_GE(seen.lowestImpactHpa, -0.5);
    // The pair starts at 700 - 600 = 100 hPa of impact pressure and ends at 0. A value above 100.5
    // would mean that the airspeed had risen on the way down.
    EXPECT_LE(seen.highestImpactHpa, 100.0 + 0.5);
    for (int module : {1, 2}) {
        const simulator::ModuleView view = m_instrument.View(module);
        EXPECT_FALSE(view.controlling);
        EXPECT_EQ(view.vent, 0);
        // An exact comparison: a finished vent is expected to leave the room's pressure itself,
        // not a value close to it.
        EXPECT_EQ(view.pressureHpa, m_settings.ambientHpa);
    }
    // nothing left under control, so closing has nothing to say
    EXPECT_TRUE(device.Close().empty());
}

TEST_F(Driven, AVentThatDoesNotCompleteInTimeSaysItGoesOn)
{
    simulator::SimSettings slow;
    // From 900 hPa to a room at 1013.25 hPa this rate needs over 1100 s, so the 5 s allowed below
    // cover about 0.5 hPa and the time-out is certain.
    slow.ventHpaPerSecond = 0.1;
    simulator::Instrument instrument(m_clock, slow);
    Controller device(std::make_unique<InstrumentLink>(instrument, m_sent), m_clock,
                      TestSettings());
    device.Set(Request(Role::Static, 900, PressureUnit::Hpa));
    const auto fault = FaultOf([&] { device.Vent(Role::Static, controller::Seconds(5)); });
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->first, Kind::Timeout);
    EXPECT_EQ(fault->second, ":SOUR1:VENT?: module 1 (static) was not vented within 5 s; the "
                             "vent goes on");
    // The time-out ends the driver's wait and not the vent, which the instrument still shows as
    // running, in line with the message.
    EXPECT_EQ(instrument.View(1).vent, 1);
}

TEST_F(Driven, AQuotedSerialNumberIsRead)
{
    simulator::SimSettings quoting;
    quoting.quotedSerials = true;
    simulator::Instrument instrument(m_clock, quoting);
    Controller device(std::make_unique<InstrumentLink>(instrument, m_sent), m_clock,
                      TestSettings());
    const controller::Identity identity = device.Identify();
    // The serials come back bare, so the quotes the simulator was told to add were taken off in
    // reading. Index 0 is module 1.
    EXPECT_EQ(identity.moduleSerials[0], "1002");
    EXPECT_EQ(identity.moduleSerials[1], "1003");
}

TEST_F(Driven, EveryWayOutIsSafe)
{
    // A stop asked for during the set-up: no set-point goes out, nothing is switched on.
    {
        auto link = std::make_unique<InstrumentLink>(m_instrument, m_sent);
        // A plain pointer is kept because the Controller takes over the link. It is good for as
        // long as the driver lives, that is to the end of this block.
        InstrumentLink* seen = link.get();
        Controller device(std::move(link), m_clock, TestSettings());
        seen->OnLine([&](std::string_view line) {
            // The slew mode is the last set-up line before the set-points in the order the first
            // test pins down, so a stop here falls at the latest point where no module has yet
            // been given a target.
            if (line.find(":SLEW:MODE") != std::string_view::npos) {
                device.RequestStop();
            }
        });
        m_sent.clear();
        EXPECT_EQ(device.SetBoth({{900, 950}, PressureUnit::Hpa}).outcome,
                  controller::WaitOutcome::Stopped);
        for (const std::string& line : StateChanges(m_sent)) {
            EXPECT_FALSE(line.starts_with(":SOUR1 ") || line.starts_with(":SOUR2 ") ||
                         line.starts_with(":OUTP"))
                << line;
        }
        // The hook refers to the driver, and closing sends more lines through the same link, so it
        // is taken off before the driver is destroyed.
        seen->OnLine({});
    }
    // An error a query leaves is named after the query, not the next command.
    {
        Controller device(std::make_unique<InstrumentLink>(m_instrument, m_sent), m_clock,
                          TestSettings());
        // The simulated error leaves the query without an answer. The driver first runs into its 2
        // s read time-out and then looks in the error queue, which is where the second half of the
        // expected message comes from.
        m_instrument.AddFault({simulator::FaultKind::Error, ":UNIT2:PRES?", 0, -240, "Hardware"});
        const auto fault = FaultOf([&] { device.Read(Role::Pitot); });
        m_instrument.ClearFaults();
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->second, ":UNIT2:PRES?: no reply within 2 s; the controller's error "
                                 "queue holds -240,\"Hardware\"");
        device.Read(Role::Pitot); // and the queue is empty after it
    }
    // Control that does not go off is said, and not taken for off.
    {
        std::unique_ptr<Controller> device = Open();
        device->Set(Request(Role::Static, 900, PressureUnit::Hpa));
        // The line is taken without taking effect, so nothing but reading the state back can show
        // that control is still on. The expected note quotes that reading.
        m_instrument.AddFault({simulator::FaultKind::NoReply, ":OUTP1:STAT 0"});
        const std::vector<std::string> notes = device->Close();
        m_instrument.ClearFaults();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "control on module 1 (static) is still on: the controller took "
                            ":OUTP1:STAT 0 but reads back 1");
        // The module stays listed although Close has ended, so a caller can tell which modules
        // still need attention. The front panel is given back all the same.
        EXPECT_EQ(device->LeftUnderControl(), std::vector<int>{1});
        EXPECT_TRUE(m_instrument.Local());
    }
    // A failed opening exchange still gives the front panel back.
    {
        // Puts the instrument in remote first. The block before left it local, and the last check
        // would then hold even if the driver had sent nothing.
        m_instrument.Handle(":REM");
        m_instrument.AddFault({simulator::FaultKind::Error, "*CLS", 0, -240, "Hardware"});
        m_sent.clear();
        // The exception leaves Open, so the test gets no driver that it could close. The :LOC
        // checked below must come from the failed opening itself.
        const auto fault = FaultOf([&] { Open(); });
        m_instrument.ClearFaults();
        ASSERT_TRUE(fault);
        EXPECT_EQ(m_sent.back(), ":LOC");
        EXPECT_TRUE(m_instrument.Local());
    }
}

TEST_F(Driven, AStopEndsAWaitAndLeavesTheControllerAsItStood)
{
    const std::unique_ptr<Controller> device = Open();
    // the callback asks to stop at its first reading
    const controller::SetOutcome stopped =
        device->Set(Request(Role::Static, 900, PressureUnit::Hpa),
                    [](const controller::Progress&) { return false; });
    EXPECT_EQ(stopped.outcome, controller::WaitOutcome::Stopped);
    // Stopping ends the wait and nothing more: the module keeps control and goes on towards 900
    // hPa.
    EXPECT_TRUE(m_instrument.View(1).controlling);
    // a stop asked for between operations ends the next one before it sends anything
    device->RequestStop();
    m_sent.clear();
    EXPECT_EQ(device->Set(Request(Role::Static, 950, PressureUnit::Hpa)).outcome,
              controller::WaitOutcome::Stopped);
    EXPECT_TRUE(m_sent.empty());
    // The same request now runs to its end, because the stop was used up by the operation it
    // ended. Were it kept, the driver could do no more work after one stop.
    EXPECT_EQ(device->Set(Request(Role::Static, 950, PressureUnit::Hpa)).outcome,
              controller::WaitOutcome::Done);
}

// The simulator served in process, reached over TCP or its pseudo-terminal, 100 times faster
// than real time.
enum class Transport
{
    Tcp,
    Pty,
};

class OnTheWire : public ::testing::TestWithParam<Transport>
{
protected:
    // The framework calls this before a test, and the table of faults calls it again for a row.
    // Assigning the new server destroys the old one along with its instrument and the faults put
    // into it.
    void SetUp() override
    {
        simulator::ServeSettings serve;
        // Port 0 has the operating system choose a free port, so test runs side by side do not
        // collide. LinkName asks the server which one it got.
        serve.port = 0;
        m_server = std::make_unique<simulator::Server>(m_clock, simulator::SimSettings{}, serve);
        m_server->Start();
    }

    std::string LinkName() const
    {
        return GetParam() == Transport::Tcp ? "tcp:127.0.0.1:" + std::to_string(m_server->Port())
                                            : "serial:" + m_server->PtyPath();
    }
    std::unique_ptr<Controller> Open(controller::ControllerSettings settings = TestSettings())
    {
        // Replaces whatever read time-out the caller passed. The messages in the table of faults
        // quote 0.5 s, so the two must change together.
        settings.readTimeout = controller::Seconds(0.5);
        return controller::Connect(LinkName(), m_clock, settings);
    }
    void Inject(const simulator::Fault& fault)
    {
        // The server is using the instrument while the test runs, so the tests reach it through
        // WithInstrument and hold no reference of their own.
        m_server->WithInstrument([&](simulator::Instrument& i) { i.AddFault(fault); });
    }
    simulator::ModuleView View(int module)
    {
        return m_server->WithInstrument([&](simulator::Instrument& i) { return i.View(module); });
    }

    // Declared before m_server, which is built on it and has to be destroyed first. At 100 times
    // real time, an in-limits time of 2 s passes in 20 ms.
    controller::ScaledClock m_clock{100.0};
    std::unique_ptr<simulator::Server> m_server;
};

TEST_P(OnTheWire, IdentifiesSetsBothAndVents)
{
    const std::unique_ptr<Controller> device = Open();
    const controller::Identity identity = device->Identify();
    EXPECT_EQ(identity.maker, "Velmora Simulator");
    EXPECT_EQ(identity.model, "Two-module pressure controller");
    EXPECT_EQ(identity.moduleSerials[1], "1003");
    EXPECT_EQ(identity.software, "01.00.00");
    const controller::SetOutcome set = device->SetBoth({{28.0, 28.677}, PressureUnit::InHg});
    // Guards the index below. The 0.35 mbar of the pitot band is about 0.0103 inHg, about three
    // times the static module's tolerance, as its full scale is larger.
    ASSERT_EQ(set.modules.size(), 2u);
    // within the pitot module's band, 0.01 % of 3500 mbar
    EXPECT_NEAR(set.modules[1].reading.pressure, 28.677,
                0.35 / controller::HpaPer(PressureUnit::InHg));
    EXPECT_EQ(device->VentBoth(controller::Seconds(120)), controller::WaitOutcome::Done);
    EXPECT_EQ(View(2).vent, 0);
    EXPECT_FALSE(View(2).controlling);
    // closing switches off what it switched on and hands the front panel back
    device->Set(Request(Role::Static, 29.0, PressureUnit::InHg));
    EXPECT_TRUE(View(1).controlling);
    // One note, for the static module just set. The vent before it had already ended the control
    // that SetBoth switched on.
    EXPECT_EQ(device->Close().size(), 1u);
    EXPECT_FALSE(View(1).controlling);
    // :LOC is the last line and has no reply to wait for: the simulator takes it a moment later
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool local = false;
    // The deadline runs on the real clock and not the scaled one, so it bounds the test at 10 s of
    // actual waiting. The loop leaves as soon as the panel is local.
    while (!local && std::chrono::steady_clock::now() < deadline) {
        local = m_server->WithInstrument([](simulator::Instrument& i) { return i.Local(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(local);
}

TEST_P(OnTheWire, EachFaultGivesOneErrorNamingTheCommand)
{
    using simulator::FaultKind;
    // The second field of a fault is text to find in a line, and it decides which exchange is hit:
    // ":SOUR2 " with its space picks the set-point and leaves the set-up lines alone.
    struct Row
    {
        const char* name;
        simulator::Fault fault;
        std::function<void(Controller&)> work;
        Kind kind;
        const char* message;
    };
    const Row rows[] = {
        {"no reply",
         {FaultKind::NoReply, "SENS1:PRES:INL"},
         [](Controller& c) { c.Set(Request(Role::Static, 25, PressureUnit::InHg)); },
         Kind::Timeout,
         ":SENS1:PRES:INL?: no reply within 0.5 s"},
        {"garbled reply",
         {FaultKind::Garble, "SENS2:PRES:INL"},
         [](Controller& c) { c.Read(Role::Pitot); },
         Kind::Garbled,
         ":SENS2:PRES:INL?: garbled reply \":SENS2:PRES:INL #??12.3.4e\""},
        {"endless reply",
         {FaultKind::Flood, "*IDN"},
         [](Controller& c) { c.Identify(); },
         Kind::Garbled,
         "*IDN?: a reply of more than 4096 bytes without a line end"},
        {"error on a command",
         {FaultKind::Error, ":SOUR2 ", 0, -222, "Data out of range"},
         [](Controller& c) { c.Set(Request(Role::Pitot, 1100, PressureUnit::Mbar)); },
         Kind::Reported,
         ":SOUR2 1100.0000000: the controller answered -222,\"Data out of range\""},
        {"error on a query",
         {FaultKind::Error, ":UNIT1:PRES?"},
         [](Controller& c) { c.Read(Role::Static); },
         Kind::Timeout,
         ":UNIT1:PRES?: no reply within 0.5 s; the controller's error queue holds "
         "-240,\"Hardware error\""},
        {"dropped connection",
         {FaultKind::Drop, ":OUTP1:STAT 1"},
         [](Controller& c) { c.Set(Request(Role::Static, 25, PressureUnit::InHg)); },
         Kind::Link,
         "was lost"},
        {"dropped after some commands",
         {FaultKind::Drop, "*", 4},
         [](Controller& c) { c.Identify(); },
         Kind::Link,
         "was lost"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp(); // a fresh simulator for each row
        const std::unique_ptr<Controller> device = Open();
        // Put in after opening, so that the opening exchange succeeds and the fault falls within
        // the row's own work.
        Inject(row.fault);
        const auto fault = FaultOf([&] { row.work(*device); });
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->first, row.kind) << fault->second;
        EXPECT_NE(fault->second.find(row.message), std::string::npos) << fault->second;
        // Closed by hand rather than by the destructor, which has no way to hand back the notes.
        const std::vector<std::string> notes = device->Close();
        // The other row that loses its link only identifies the instrument, so it has no control
        // to switch off and no such notes. The name is made a string because comparing two char
        // pointers would compare addresses.
        if (row.kind == Kind::Link && std::string(row.name) == "dropped connection") {
            // switched on just as the link went: the link opened again once to switch it off
            // (a TCP port takes the next connection; the pseudo-terminal is gone with its
            // master), and said either way
            ASSERT_EQ(notes.size(), 2u);
            if (GetParam() == Transport::Tcp) {
                EXPECT_NE(notes[0].find("was lost and opened again"), std::string::npos)
                    << notes[0];
                EXPECT_NE(notes[1].find("control switched off on module 1 (static)"),
                          std::string::npos)
                    << notes[1];
                EXPECT_FALSE(View(1).controlling);
                EXPECT_TRUE(device->LeftUnderControl().empty());
            } else {
                EXPECT_NE(notes[0].find("could not be opened again"), std::string::npos)
                    << notes[0];
                EXPECT_NE(notes[1].find("module 1 (static) may still be under control"),
                          std::string::npos)
                    << notes[1];
                // With no link left the driver can't confirm the state, so it counts the module as
                // still under control instead of assuming that it went off.
                EXPECT_EQ(device->LeftUnderControl(), std::vector<int>{1});
            }
        }
    }
}

TEST_P(OnTheWire, RepliesLedByBlanksEndedLfCrAndFollowedByAStrayByteReadAsThemselves)
{
    const std::unique_ptr<Controller> device = Open();
    Inject({simulator::FaultKind::Stray, "*"});
    EXPECT_EQ(device->Identify().moduleSerials[0], "1002");
    const controller::SetOutcome set = device->SetBoth({{28.0, 28.677}, PressureUnit::InHg});
    EXPECT_EQ(set.outcome, controller::WaitOutcome::Done);
    EXPECT_TRUE(set.modules[1].reading.inLimits);
    // Two notes, one for each module the pair move switched on; the odd replies did not keep the
    // driver from confirming both.
    EXPECT_EQ(device->Close().size(), 2u);
    EXPECT_TRUE(device->LeftUnderControl().empty());
}

TEST_P(OnTheWire, AStopFromAnotherThreadEndsAWaitPromptly)
{
    controller::ControllerSettings settings = TestSettings();
    // At 10 ft a minute the move takes 1000 minutes, about 10 minutes of real time at this clock,
    // so it can't end by itself within the 2 s checked below.
    settings.limits.climbFeetPerMinute = 10; // hours of simulated time to 10000 ft
    const std::unique_ptr<Controller> device = Open(settings);
    controller::SetRequest request = Request(
        Role::Static, controller::StaticPressureAt(PressureUnit::Hpa, 10000), PressureUnit::Hpa);
    // Without this the request would be refused as longer than its time-out: the move needs about
    // 60000 s, and a million leaves ample room.
    request.timeout = controller::Seconds(1e6);
    std::atomic<bool> waiting{false};
    // Waits for the first progress report before asking. A stop asked for earlier would end Set
    // before it sent anything, which is another case than ending a wait.
    std::thread stopper([&] {
        while (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        device->RequestStop();
    });
    std::chrono::steady_clock::time_point asked;
    const controller::SetOutcome outcome = device->Set(request, [&](const controller::Progress&) {
        // The time is taken at the first report alone. It is stored before the flag is raised, so
        // the measured span starts ahead of the request and includes the stopper's own sleep of up
        // to 5 ms.
        if (!waiting) {
            asked = std::chrono::steady_clock::now();
            waiting = true;
        }
        return true;
    });
    const auto took = std::chrono::steady_clock::now() - asked;
    // A thread still joinable when destroyed ends the program, so it is joined before the checks.
    stopper.join();
    EXPECT_EQ(outcome.outcome, controller::WaitOutcome::Stopped);
    // generous for a sanitized build; the wait's slices are 0.5 ms of real time here
    EXPECT_LT(took, std::chrono::seconds(2));
    // As with a stop from the callback, control stays on; the driver is still open here, so
    // nothing has switched it off.
    EXPECT_TRUE(View(1).controlling);
}

// Runs the tests of this fixture once per link. The function supplies the ending of the test
// names, so a failure shows at once whether TCP or the pseudo-terminal was in use.
INSTANTIATE_TEST_SUITE_P(Links, OnTheWire, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const ::testing::TestParamInfo<Transport>& param) {
                             return param.param == Transport::Tcp ? "Tcp" : "Pty";
                         });

} // namespace
