// The moves at a controlled rate against the simulated controller: the overspeed warning test's
// airspeed ramp (stopped when the warning is heard, or at its ceiling) and the vertical speed
// indicator's rate hold (a climb and a descent), their refusals, and their ways out. In process
// with time moved by the driver's own sleeps, and over TCP for a stop from another thread and a
// lost link. Figures are checked within the simulator's noise, never exactly.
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
using controller::PitotStatic;
using controller::PressureUnit;
using controller::Seconds;
using controller_test::InstrumentLink;
using controller_test::ManualClock;
using controller_test::StateChanges;
using controller_test::TestSettings;
using Kind = controller::ControllerError::Kind;

const PressureUnit Hpa = PressureUnit::Hpa;

// The airspeed of a pair, as the driver reads it.
double Cas(const PitotStatic& pair)
{
    return controller::AirspeedKnots(Hpa, std::max(pair.pitotPressure - pair.staticPressure, 0.0));
}

controller::RampRequest Ramp(double startKnots, double ceilingKnots, double knotsPerMinute)
{
    controller::RampRequest request;
    request.unit = Hpa;
    request.altitudeFeet = 10000;
    request.startKnots = startKnots;
    request.ceilingKnots = ceilingKnots;
    request.knotsPerMinute = knotsPerMinute;
    return request;
}

class RateMoves : public ::testing::Test
{
protected:
    RateMoves()
    {
        auto link = std::make_unique<InstrumentLink>(m_instrument, m_sent);
        m_link = link.get();
        link->Watch(&m_seen);
        m_device = std::make_unique<Controller>(std::move(link), m_clock, TestSettings());
    }
    PitotStatic True()
    {
        return {m_instrument.View(1).pressureHpa, m_instrument.View(2).pressureHpa};
    }

    ManualClock m_clock;
    simulator::SimSettings m_settings;
    simulator::Instrument m_instrument{m_clock, m_settings};
    std::vector<std::string> m_sent;
    InstrumentLink::Seen m_seen;
    InstrumentLink* m_link = nullptr;
    std::unique_ptr<Controller> m_device;
};

TEST_F(RateMoves, ARampStoppedWhenTheWarningIsHeardHoldsAndGivesTheAirspeedItReached)
{
    // the default 5 kt/min from 250 kt; the warning heard at 260 kt
    std::vector<std::pair<double, double>> ramp; // seconds, measured knots
    const controller::RampOutcome outcome =
        m_device->AirspeedRamp(Ramp(250, 280, controller::DefaultRampKnotsPerMinute),
                               [&](const controller::Progress& progress) {
                                   const double knots = Cas(progress.pair);
                                   if (knots > 250.5) {
                                       ramp.emplace_back(m_clock.Now().count(), knots);
                                   }
                                   return knots < 260.0;
                               });
    EXPECT_EQ(outcome.end, controller::RampEnd::Stopped);
    EXPECT_GT(outcome.casKnots, 259.5);
    EXPECT_LT(outcome.casKnots, 261.0);
    EXPECT_NEAR(outcome.casKnots, Cas(outcome.pair), 1e-9);
    // the measured pressures: the simulator's true ones within its noise (0.002 % of full scale)
    const PitotStatic now = True();
    EXPECT_NEAR(outcome.pair.staticPressure, now.staticPressure, 0.03);
    EXPECT_NEAR(outcome.pair.pitotPressure, now.pitotPressure, 0.08);
    // the airspeed, not the pressure, rose at the rate: the same kt/min over the first and the
    // second half, where a steady pressure rate would give some 2 % less in the second
    ASSERT_GT(ramp.size(), 100u);
    // least squares over each half, as the readings carry the sensors' noise
    const auto rate = [&](std::size_t from, std::size_t to) {
        double meanT = 0.0;
        double meanV = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            meanT += ramp[i].first / static_cast<double>(to - from);
            meanV += ramp[i].second / static_cast<double>(to - from);
        }
        double spread = 0.0;
        double together = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            spread += (ramp[i].first - meanT) * (ramp[i].first - meanT);
            together += (ramp[i].first - meanT) * (ramp[i].second - meanV);
        }
        return together / spread * 60.0;
    };
    const std::size_t half = ramp.size() / 2;
    EXPECT_NEAR(rate(0, half), 5.0, 0.05);
    EXPECT_NEAR(rate(half, ramp.size()), 5.0, 0.05);
    // linear slew, its rate sent again as the airspeed rose
    int slews = 0;
    for (const std::string& line : StateChanges(m_sent)) {
        slews += line.starts_with(":SOUR2:PRES:SLEW ") ? 1 : 0;
    }
    EXPECT_GT(slews, 3);
    EXPECT_TRUE(m_instrument.View(2).linear);
    // held where it was read: a minute later the airspeed stands where it stopped
    m_clock.SleepFor(Seconds(60));
    EXPECT_TRUE(m_instrument.View(1).controlling);
    EXPECT_TRUE(m_instrument.View(2).controlling);
    EXPECT_NEAR(Cas(True()), outcome.casKnots, 0.2);
}

TEST_F(RateMoves, ARampThatReachesItsCeilingStopsThereWithoutPassingIt)
{
    const double ceilingImpact = controller::ImpactPressureAt(Hpa, 256);
    const controller::RampOutcome outcome = m_device->AirspeedRamp(Ramp(250, 256, 60));
    EXPECT_EQ(outcome.end, controller::RampEnd::AtCeiling);
    EXPECT_NEAR(outcome.casKnots, 256, 0.3);
    EXPECT_NEAR(outcome.casKnots, Cas(outcome.pair), 1e-9);
    // the true pair after every line sent, and for a minute after
    EXPECT_LE(m_seen.highestImpactHpa, ceilingImpact + 1e-6);
    EXPECT_GE(m_seen.lowestImpactHpa, -0.5);
    for (int i = 0; i < 60; ++i) {
        m_clock.SleepFor(Seconds(1));
        m_seen.Look(m_instrument);
    }
    EXPECT_LE(m_seen.highestImpactHpa, ceilingImpact + 1e-6);
    EXPECT_NEAR(True().pitotPressure - True().staticPressure, ceilingImpact, 1e-6);
}

// A module that leaves its path mid-ramp is followed by the other as in every move: a pitot
// side swinging past the ceiling takes the static side with it, and a static side moved on the
// front panel takes the pitot side with the airspeed it had, not the ceiling's.
TEST_F(RateMoves, AModuleLeavingItsPathMidRampIsFollowedWithoutRaisingTheAirspeed)
{
    struct Row
    {
        const char* name;
        std::function<void(simulator::Instrument&, const PitotStatic&)> fault;
        double highestKnots; // the true airspeed stays below
        const char* message;
    };
    const Row rows[] = {
        {"pitot swings past the ceiling",
         [](simulator::Instrument& instrument, const PitotStatic&) {
             simulator::ModuleFaults overshoot;
             overshoot.overshootHpa = 5;
             instrument.SetModuleFaults(2, overshoot);
         },
         // 1 hPa of slack, the bands and half a second of the ramp past the ceiling at most
         controller::AirspeedKnots(Hpa, controller::ImpactPressureAt(Hpa, 256) + 3.0),
         "module 2 (pitot) went past its set-point; module 1 (static) followed it"},
        {"static moved on the front panel",
         [](simulator::Instrument& instrument, const PitotStatic& now) {
             instrument.Handle(":SOUR1 " + std::to_string(now.staticPressure + 5.0));
         },
         253.0, "module 1 (static) went past its set-point; module 2 (pitot) followed it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        simulator::Instrument instrument(m_clock, m_settings);
        auto link = std::make_unique<InstrumentLink>(instrument, m_sent);
        InstrumentLink::Seen seen;
        link->Watch(&seen);
        Controller device(std::move(link), m_clock, TestSettings());
        bool faulted = false;
        std::optional<std::string> fault;
        try {
            device.AirspeedRamp(Ramp(250, 256, 60), [&](const controller::Progress& progress) {
                if (!faulted && Cas(progress.pair) > 252.0) {
                    faulted = true;
                    seen = {};
                    row.fault(instrument, progress.pair);
                }
                return true;
            });
        } catch (const ControllerError& e) {
            EXPECT_EQ(e.GetKind(), Kind::Envelope);
            fault = e.what();
        }
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find(row.message), std::string::npos) << *fault;
        EXPECT_GE(seen.lowestImpactHpa, -1.0);
        EXPECT_LT(controller::AirspeedKnots(Hpa, seen.highestImpactHpa), row.highestKnots);
    }
}

TEST_F(RateMoves, AHeldClimbAndDescentKeepTheirRateAndSayWhenItIsHeld)
{
    struct Row
    {
        const char* name;
        double altitudeFeet;
        double feetPerMinute;
        bool stop; // by the caller once held, else to the band's end
    };
    const Row rows[] = {
        {"climb at 2000 ft/min through 10000 ft, stopped once read", 10000, 2000, true},
        {"descent at 500 ft/min through 2000 ft, to the band's end", 2000, -500, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_seen = {};
        controller::RateHoldRequest request;
        request.unit = Hpa;
        request.altitudeFeet = row.altitudeFeet;
        request.feetPerMinute = row.feetPerMinute;
        const double band = controller::RateBandFor(row.feetPerMinute);
        std::optional<double> heldAt;
        bool heldAtAltitude = false;
        double previousFeet = 0.0;
        int reports = 0;
        const controller::RateHoldOutcome outcome =
            m_device->HoldVerticalRate(request, [&](const controller::RateReport& report) {
                ++reports;
                if (report.held && !heldAt) {
                    heldAt = report.elapsed.count();
                }
                if (report.held) {
                    EXPECT_NEAR(report.feetPerMinute, row.feetPerMinute, band);
                    // the true rate, from the simulator's own slew of the static side (its
                    // pressure falls on a climb)
                    const double trueRate = -m_instrument.View(1).movedHpaPerSecond /
                                            controller::StaticRateAt(Hpa, report.altitudeFeet, 1.0);
                    EXPECT_NEAR(trueRate, row.feetPerMinute, band);
                }
                // passed the altitude while the rate was held
                if (reports > 1 &&
                    (previousFeet - row.altitudeFeet) * (report.altitudeFeet - row.altitudeFeet) <=
                        0.0) {
                    heldAtAltitude = report.held;
                }
                previousFeet = report.altitudeFeet;
                return !(row.stop && report.elapsed.count() > 70.0);
            });
        EXPECT_EQ(outcome.end,
                  row.stop ? controller::RateHoldEnd::Stopped : controller::RateHoldEnd::BandEnded);
        ASSERT_TRUE(heldAt);
        // held after the settling time and the meter's window, not much later
        EXPECT_GE(*heldAt, 30.0);
        EXPECT_LE(*heldAt, 40.0);
        EXPECT_NEAR(outcome.heldAt->count(), *heldAt, 1e-9);
        EXPECT_TRUE(heldAtAltitude);
        ASSERT_TRUE(outcome.feetPerMinute);
        EXPECT_NEAR(*outcome.feetPerMinute, row.feetPerMinute, band);
        // no airspeed on the way, and the pitot side never below the static side
        EXPECT_GE(m_seen.lowestImpactHpa, -1.0);
        EXPECT_LE(m_seen.highestImpactHpa, 1.0);
        // held where it ended: the altitude stands still
        const double stoppedFeet = controller::PressureAltitudeFeet(Hpa, True().staticPressure);
        m_clock.SleepFor(Seconds(30));
        EXPECT_NEAR(controller::PressureAltitudeFeet(Hpa, True().staticPressure),
                    row.stop ? stoppedFeet : outcome.band.endFeet, 1.0);
        EXPECT_GE(True().pitotPressure, True().staticPressure - 1.0);
    }
}

TEST_F(RateMoves, APitotSideSlowerThanItsSlewOnAHeldDescentIsFollowedBeforeItFallsBelow)
{
    controller::RateHoldRequest request;
    request.unit = Hpa;
    request.altitudeFeet = 5000;
    request.feetPerMinute = -3000;
    bool slowed = false;
    std::optional<std::string> fault;
    try {
        m_device->HoldVerticalRate(request, [&](const controller::RateReport&) {
            if (!slowed) {
                slowed = true;
                m_seen = {};
                simulator::ModuleFaults slow;
                slow.slewFactor = 0.9;
                m_instrument.SetModuleFaults(2, slow);
            }
            return true;
        });
    } catch (const ControllerError& e) {
        EXPECT_EQ(e.GetKind(), Kind::Envelope);
        fault = e.what();
    }
    ASSERT_TRUE(fault);
    EXPECT_NE(
        fault->find("module 2 (pitot) did not follow its slew; module 1 (static) followed it"),
        std::string::npos)
        << *fault;
    // 1 hPa of slack and the sensors' noise
    EXPECT_GE(m_seen.lowestImpactHpa, -1.5);
}

TEST_F(RateMoves, RefusalsComeBeforeAnythingMoves)
{
    const auto hold = [](double altitudeFeet, double feetPerMinute) {
        return [=](Controller& c) {
            controller::RateHoldRequest request;
            request.unit = Hpa;
            request.altitudeFeet = altitudeFeet;
            request.feetPerMinute = feetPerMinute;
            c.HoldVerticalRate(request, {});
        };
    };
    struct Row
    {
        const char* name;
        std::function<void(Controller&)> work;
        const char* message;
    };
    const Row rows[] = {
        {"ramp faster than the airspeed rate limit",
         [](Controller& c) { c.AirspeedRamp(Ramp(250, 270, 301)); },
         "a ramp of 301 kt/min lies outside more than 0 to the airspeed rate limit of 300 kt/min"},
        {"ramp ceiling above the maximum airspeed",
         [](Controller& c) { c.AirspeedRamp(Ramp(440, 455, 5)); },
         "the ramp's ceiling 455 kt lies above the maximum airspeed of 450 kt"},
        {"ramp starting at its ceiling", [](Controller& c) { c.AirspeedRamp(Ramp(270, 270, 5)); },
         "the ramp's start 270 kt must lie from 0 kt up to below its ceiling of 270 kt"},
        {"ramp not a number", [](Controller& c) { c.AirspeedRamp(Ramp(250, std::nan(""), 5)); },
         "kt lies above the maximum airspeed of 450 kt"},
        {"hold faster than the climb rate limit", hold(20000, -6500),
         "a vertical rate of -6500 ft/min lies outside more than 0 to the climb rate limit of "
         "6000 ft/min, either way"},
        {"hold at no rate", hold(20000, 0), "a vertical rate of 0 ft/min lies outside"},
        {"hold too slow to move", hold(20000, 1e-5), "the rate gives module 1 (static) a slew of"},
        {"hold band past the maximum altitude", hold(49000, 3000),
         "and 4000 ft is all there is between the room's pressure (0 ft) and the highest "
         "altitude allowed (50000 ft) around 49000 ft"},
        {"hold through an altitude above the maximum", hold(50500, 500),
         "the altitude 50500 ft of the rate hold does not lie between"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_sent.clear();
        {
            Controller device(std::make_unique<InstrumentLink>(m_instrument, m_sent), m_clock,
                              TestSettings());
            std::optional<std::string> fault;
            try {
                row.work(device);
            } catch (const ControllerError& e) {
                EXPECT_EQ(e.GetKind(), Kind::Refused);
                fault = e.what();
            }
            ASSERT_TRUE(fault);
            EXPECT_NE(fault->find(row.message), std::string::npos) << *fault;
        }
        EXPECT_EQ(StateChanges(m_sent), (std::vector<std::string>{"*CLS", ":LOC"}));
        EXPECT_FALSE(m_instrument.View(1).controlling);
        EXPECT_FALSE(m_instrument.View(2).controlling);
    }
}

TEST_F(RateMoves, ALinkLostMidRampLeavesThePairGoingToItsCeilingAndNoFurther)
{
    const double ceilingImpact = controller::ImpactPressureAt(Hpa, 270);
    std::optional<Kind> kind;
    try {
        m_device->AirspeedRamp(Ramp(250, 270, 30), [&](const controller::Progress& progress) {
            if (Cas(progress.pair) > 255.0) {
                m_instrument.AddFault({simulator::FaultKind::Drop, "*",
                                       static_cast<int>(m_instrument.CommandCount())});
            }
            return true;
        });
    } catch (const ControllerError& e) {
        kind = e.GetKind();
    }
    EXPECT_EQ(kind, Kind::Link);
    m_instrument.ClearFaults();
    // the controller goes on to the ceiling, its set-point, and holds there
    for (int i = 0; i < 120; ++i) {
        m_clock.SleepFor(Seconds(1));
        m_seen.Look(m_instrument);
    }
    EXPECT_LE(m_seen.highestImpactHpa, ceilingImpact + 1e-6);
    EXPECT_GE(m_seen.lowestImpactHpa, -0.5);
    EXPECT_NEAR(True().pitotPressure - True().staticPressure, ceilingImpact, 1e-6);
    // and closing says what may still be under control (this link cannot be opened again)
    const std::vector<std::string> notes = m_device->Close();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NE(notes[1].find("module 1 (static) may still be under control"), std::string::npos);
}

// Over TCP, the simulator served in process 100 times faster than real time.
class RateMovesOnTheWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        simulator::ServeSettings serve;
        serve.port = 0;
        m_server = std::make_unique<simulator::Server>(m_clock, simulator::SimSettings{}, serve);
        m_server->Start();
    }
    std::unique_ptr<Controller> Open()
    {
        controller::ControllerSettings settings = TestSettings();
        settings.readTimeout = Seconds(0.5);
        return controller::Connect("tcp:127.0.0.1:" + std::to_string(m_server->Port()), m_clock,
                                   settings);
    }
    simulator::ModuleView View(int module)
    {
        return m_server->WithInstrument([&](simulator::Instrument& i) { return i.View(module); });
    }

    controller::ScaledClock m_clock{100.0};
    std::unique_ptr<simulator::Server> m_server;
};

TEST_F(RateMovesOnTheWire, ALinkLostMidRampIsOpenedAgainToSwitchBothOff)
{
    const std::unique_ptr<Controller> device = Open();
    std::optional<Kind> kind;
    try {
        device->AirspeedRamp(Ramp(250, 280, 60), [&](const controller::Progress& progress) {
            if (Cas(progress.pair) > 252.0) {
                m_server->WithInstrument([](simulator::Instrument& i) {
                    i.AddFault(
                        {simulator::FaultKind::Drop, "*", static_cast<int>(i.CommandCount())});
                });
            }
            return true;
        });
    } catch (const ControllerError& e) {
        kind = e.GetKind();
    }
    EXPECT_EQ(kind, Kind::Link);
    m_server->WithInstrument([](simulator::Instrument& i) { i.ClearFaults(); });
    const std::vector<std::string> notes = device->Close();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NE(notes[0].find("was lost and opened again"), std::string::npos) << notes[0];
    EXPECT_FALSE(View(1).controlling);
    EXPECT_FALSE(View(2).controlling);
    EXPECT_TRUE(device->LeftUnderControl().empty());
    // off where it stood: no further than the ceiling, the pitot side above the static side
    const PitotStatic left{View(1).pressureHpa, View(2).pressureHpa};
    EXPECT_LE(Cas(left), 280.0 + 1e-6);
    EXPECT_GE(left.pitotPressure, left.staticPressure);
}

TEST_F(RateMovesOnTheWire, AStopFromAnotherThreadHoldsTheRampWhereItStands)
{
    const std::unique_ptr<Controller> device = Open();
    std::atomic<bool> ramping{false};
    std::thread stopper([&] {
        while (!ramping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        device->RequestStop();
    });
    const controller::RampOutcome outcome =
        device->AirspeedRamp(Ramp(250, 280, 5), [&](const controller::Progress& progress) {
            if (Cas(progress.pair) > 251.0) {
                ramping = true;
            }
            return true;
        });
    stopper.join();
    EXPECT_EQ(outcome.end, controller::RampEnd::Stopped);
    EXPECT_GT(outcome.casKnots, 250.5);
    EXPECT_LT(outcome.casKnots, 280.0);
    EXPECT_NEAR(outcome.casKnots, Cas(outcome.pair), 1e-9);
    // held: the pitot set-point where it was read, the airspeed no longer rising
    const simulator::ModuleView pitot = View(2);
    EXPECT_NEAR(pitot.setPointHpa, outcome.pair.pitotPressure, 1e-6);
    const double heldKnots = Cas({View(1).pressureHpa, View(2).pressureHpa});
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // 10 s simulated
    EXPECT_NEAR(Cas({View(1).pressureHpa, View(2).pressureHpa}), heldKnots, 0.2);
    // closing switches both off
    EXPECT_EQ(device->Close().size(), 2u);
    EXPECT_FALSE(View(1).controlling);
    EXPECT_FALSE(View(2).controlling);
}

} // namespace
