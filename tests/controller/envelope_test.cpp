// The safety envelope: the rules as pure functions, then the driver against a simulated
// controller with the faults of a real bench (a module slower than its slew, one that overshoots
// and swings about its set-point, a vent that never opens, a refused command), each case
// measuring the lowest pitot - static and the highest airspeed the pair went through.
#include "controller/controller.h"
#include "controller/envelope.h"
#include "test_links.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using controller::Controller;
using controller::ControllerError;
using controller::PitotStatic;
using controller::PressureUnit;
using controller::Role;
using controller::Stray;
using controller_test::InstrumentLink;
using controller_test::ManualClock;
using controller_test::TestSettings;
using Kind = controller::ControllerError::Kind;

const PressureUnit Hpa = PressureUnit::Hpa;

TEST(Envelope, APairIsRefusedBelowTheSlackOrPastTheMaximumAirspeed)
{
    // The unit here applies to the pressures of the pairs checked against it, and 250 is the
    // airspeed limit in knots. CheckPair gives nullopt for a sound pair and otherwise a sentence
    // that begins with the words passed last.
    const controller::Envelope envelope{Hpa, 250};
    const double at250 = controller::ImpactPressureAt(Hpa, 250);
    // 250 kt: qc = p0 ((1 + 0.2 (V / a0)^2)^3.5 - 1), p0 1013.25 hPa, a0 661.4786 kt
    EXPECT_NEAR(at250, 104.98, 0.01);
    // Pitot is 0.9 hPa below static and still passes, while 1.5 hPa below is refused in the next
    // check. A strict comparison would refuse a pair at rest for the small scatter between two
    // modules.
    EXPECT_FALSE(controller::CheckPair({1000, 999.1}, envelope, "it"));
    EXPECT_EQ(*controller::CheckPair({1000, 998.5}, envelope, "it"),
              "it would put the pitot side 1.5 hPa below the static side (static 1000 hPa, "
              "pitot 998.5 hPa, 364 ft, the pitot side 1.5 hPa below the static side)");
    // The limit is tried from both sides: 0.01 hPa under the impact pressure of 250 kt passes, and
    // 1 hPa over it is reported as 251 kt.
    EXPECT_FALSE(controller::CheckPair({700, 700 + at250 - 0.01}, envelope, "it"));
    const std::optional<std::string> fast =
        controller::CheckPair({700, 700 + at250 + 1}, envelope, "it");
    ASSERT_TRUE(fast);
    EXPECT_NE(fast->find("it would put 251 kt across the indicator, above the maximum airspeed of "
                         "250 kt"),
              std::string::npos)
        << *fast;
}

TEST(Envelope, AStrayModuleIsFoundAndTheOtherSentWhereThePairIsSoundAgain)
{
    const controller::Envelope envelope{Hpa, 450};
    // a climb from the ground to 10000 ft and 250 kt
    const controller::MoveShape climb{{1013.25, 1013.25}, {696.8, 814.6}, true, true};
    // A row gives a move, the pressures at one moment and the verdict expected for them. The two
    // flags at the end of a move say whether static and pitot, in that order, are under control.
    struct Row
    {
        const char* name;
        controller::MoveShape move;
        PitotStatic now;
        std::optional<Stray> expected;
        double follow; // where the other side is sent
    };
    // Progress is the share of its own way that a side has covered. On the climb static goes
    // 316.45 hPa and pitot 198.65 hPa, so 855.0 and 913.9 are both about half way. With static at
    // 955.0 it has done about 0.184, and the same share puts pitot at about 976.7 hPa. Past the
    // set-point the gap is kept instead: 690.0 + 117.8 = 807.8 hPa.
    const Row rows[] = {
        {"on its path, half way", climb, {855.0, 913.9}, std::nullopt, 0},
        {"static lags: pitot ahead by more than the lead",
         climb,
         {955.0, 913.9},
         Stray{Stray::Kind::Lags, Role::Static},
         // static a sixth of its way: pitot brought back to a sixth of its own
         1013.25 + (955.0 - 1013.25) / (696.8 - 1013.25) * (814.6 - 1013.25)},
        {"pitot lags: static ahead",
         climb,
         {855.0, 990.0},
         Stray{Stray::Kind::Lags, Role::Pitot},
         1013.25 + (990.0 - 1013.25) / (814.6 - 1013.25) * (696.8 - 1013.25)},
        {"static past its set-point",
         climb,
         {690.0, 814.6},
         Stray{Stray::Kind::Overshoot, Role::Static},
         690.0 + (814.6 - 696.8)},
        {"a module set alone leaves the pair reversed",
         {{900, 1013.25}, {1005, 1013.25}, true, false},
         {1015.0, 1013.25},
         Stray{Stray::Kind::Overshoot, Role::Static},
         1015.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Stray> stray = controller::FindStray(row.move, row.now, 3.0, envelope);
        // Ends the test when one has a value and the other has not, so the row's expected value
        // can be read below without a further check.
        ASSERT_EQ(stray.has_value(), row.expected.has_value());
        if (!stray) {
            continue;
        }
        EXPECT_EQ(stray->kind, row.expected->kind);
        EXPECT_EQ(stray->module, row.expected->module);
        // With one module under control there is no other side to send anywhere, so the follow
        // point is not asked for and the last row's figure is not compared.
        if (row.move.controlsPitot && row.move.controlsStatic) {
            EXPECT_NEAR(controller::FollowPoint(row.move, row.now, *stray, envelope), row.follow,
                        1e-9);
        }
    }
}

// The pair placed directly on the instrument (set at once, then left holding), as a bench left by
// an earlier run.
void Place(simulator::Instrument& instrument, double staticHpa, double pitotHpa)
{
    // The order matters: both set-points are in before control goes on, so neither module heads
    // for an older target. Control then goes off again, which leaves the pressures held and
    // nothing switched on for the driver to find.
    for (const std::string& line :
         {":SOUR1 " + std::to_string(staticHpa), ":SOUR2 " + std::to_string(pitotHpa),
          std::string(":OUTP1:STAT 1"), std::string(":OUTP2:STAT 1"), std::string(":OUTP1:STAT 0"),
          std::string(":OUTP2:STAT 0")}) {
        instrument.Handle(line);
    }
}

TEST(EnvelopeWatch, EachFaultOfTheBenchKeepsThePairInsideTheEnvelope)
{
    const double at10000 = controller::StaticPressureAt(Hpa, 10000);
    const double below1000 = controller::StaticPressureAt(Hpa, -1000);
    const double ground = 1013.25;
    const double at440 = controller::ImpactPressureAt(Hpa, 440);
    // A row is a starting pair, one module with its fault, an optional fault on a line, the work
    // to do and the error it must end in. The limits on the impact pressure are the same for the
    // whole table and stand after it.
    struct Row
    {
        const char* name;
        PitotStatic start;
        int module; // the one at fault
        simulator::ModuleFaults faults;
        std::optional<simulator::Fault> lineFault;
        std::function<void(Controller&)> work;
        Kind kind;
        const char* message;
    };
    simulator::ModuleFaults slow;
    // The module covers 0.4 of what it is asked, so while the sound one moves 10 hPa this one
    // moves 4, and the pair drifts apart unless the driver steps in.
    slow.slewFactor = 0.4;
    simulator::ModuleFaults overshoot;
    // At -1000 ft both sides have the same target, so a static module going 16 hPa past it would
    // stand far above the pitot side. The limit of -5 hPa below holds only if the driver reacts.
    overshoot.overshootHpa = 16;
    simulator::ModuleFaults stuck;
    stuck.stuckVent = true;
    const auto pair = [](double staticHpa, double pitotHpa) {
        // Captures by value, because the two parameters are gone by the time the row's work is
        // run.
        return [=](Controller& c) { c.SetBoth({{staticHpa, pitotHpa}, Hpa}); };
    };
    const Row rows[] = {
        {"static slower than its slew, climbing to 10000 ft and 250 kt",
         {ground, ground},
         1,
         slow,
         std::nullopt,
         pair(at10000, 814.57),
         Kind::Envelope,
         "module 1 (static) did not follow its slew; module 2 (pitot) followed it, and the move "
         "was ended (static "},
        {"pitot slower than its slew, down to -1000 ft",
         {ground, ground},
         2,
         slow,
         std::nullopt,
         pair(below1000, below1000),
         Kind::Envelope,
         "module 2 (pitot) did not follow its slew; module 1 (static) followed it"},
        {"static slower than its slew, descending from 10000 ft and 250 kt",
         {at10000, 814.57},
         1,
         slow,
         std::nullopt,
         pair(ground, ground),
         Kind::Envelope,
         "module 1 (static) did not follow its slew; module 2 (pitot) followed it"},
        {"static overshoots and swings towards the pitot side at -1000 ft",
         {ground, ground},
         1,
         overshoot,
         std::nullopt,
         pair(below1000, below1000),
         Kind::Envelope,
         "module 1 (static) went past its set-point; module 2 (pitot) followed it"},
        {"pitot overshoots past the maximum airspeed",
         {ground, ground},
         2,
         overshoot,
         std::nullopt,
         pair(ground, ground + at440),
         Kind::Envelope,
         "module 2 (pitot) went past its set-point; module 1 (static) followed it"},
        {"static set alone overshoots towards the pitot side",
         {900, ground},
         1,
         overshoot,
         std::nullopt,
         [](Controller& c) {
             controller::SetRequest request;
             request.role = Role::Static;
             // Static is meant to stop 8.25 hPa under the pitot side at 1013.25 hPa, and an
             // overshoot of 16 hPa would carry it past. Pitot is not under this driver's control
             // and can't follow, so the expected answer is to switch static off where it stands.
             request.setPoint = 1005;
             request.unit = Hpa;
             c.Set(request);
         },
         Kind::Envelope,
         "module 1 (static) went past its set-point; control switched off on module 1 (static) "
         "where it stood, and the move was ended"},
        {"a static vent that never opens, going to ground",
         {at10000, 814.57},
         1,
         stuck,
         std::nullopt,
         [](Controller& c) { c.VentBoth(controller::Seconds(600)); },
         Kind::Timeout,
         ":SOUR1:VENT?: module 1 (static) was not vented within"},
        {"the pitot vent refused, going to ground",
         {900, 950},
         2,
         {},
         simulator::Fault{simulator::FaultKind::Error, ":SOUR2:VENT 1", 0, -240, "Hardware error"},
         [](Controller& c) { c.VentBoth(controller::Seconds(600)); },
         Kind::Reported,
         ":SOUR2:VENT 1: the controller answered -240,\"Hardware error\"; the vent of module 1 "
         "(static) was stopped too"},
    };
    const double highestImpact =
        controller::ImpactPressureAt(Hpa, controller::DefaultMaxAirspeedKnots);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new clock and instrument for a row, so that no fault, pressure or elapsed time carries
        // over from the row before.
        ManualClock clock;
        simulator::Instrument instrument(clock, simulator::SimSettings{});
        Place(instrument, row.start.staticPressure, row.start.pitotPressure);
        // The faults go in after the starting pair is placed; otherwise a slow or overshooting
        // module could miss its starting pressure.
        instrument.SetModuleFaults(row.module, row.faults);
        if (row.lineFault) {
            instrument.AddFault(*row.lineFault);
        }
        std::vector<std::string> sent;
        auto link = std::make_unique<InstrumentLink>(instrument, sent);
        InstrumentLink::Seen seen;
        // The watch begins after Place, so the jump to the starting pair, which sets one side
        // before the other, does not count towards the extremes.
        link->Watch(&seen);
        Controller device(std::move(link), clock, TestSettings());
        std::optional<std::pair<Kind, std::string>> fault;
        // The driver is declared outside the try block and so is still open during the checks. The
        // extremes cover the work and the driver's handling of the fault, but not its closing.
        try {
            row.work(device);
        } catch (const ControllerError& e) {
            fault = std::pair{e.GetKind(), std::string(e.what())};
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->first, row.kind) << fault->second;
        EXPECT_NE(fault->second.find(row.message), std::string::npos) << fault->second;
        // 1 hPa of slack and half a second to catch a module that does not follow
        EXPECT_GE(seen.lowestImpactHpa, -5.0);
        EXPECT_LE(seen.highestImpactHpa, highestImpact + 3.0);
        // Printed for passing rows too, so that the margin to the limits can be read from the log.
        // A negative impact pressure has no airspeed, so it is raised to 0 before the conversion,
        // while the raw figure is printed beside it.
        std::printf("[ envelope ] %s: lowest pitot - static %.2f hPa, highest airspeed %.1f kt "
                    "(impact %.2f hPa)\n",
                    row.name, seen.lowestImpactHpa,
                    controller::AirspeedKnots(Hpa, std::max(seen.highestImpactHpa, 0.0)),
                    seen.highestImpactHpa);
    }
}

} // namespace
