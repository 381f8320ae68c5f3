// The simulated controller against what the manual states and the choices made where it is
// silent: reply headers, the power-on state, the error queue, out-of-range set-points, the
// in-limits timer, the vent states, leaks, noise and injected faults. Time is moved by hand.
#include "controller/replies.h"
#include "simulator/instrument.h"
#include "test_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using controller_test::ManualClock;
using simulator::Instrument;

class Simulated : public ::testing::Test
{
protected:
    Simulated() : m_instrument(m_clock, Settings()) {}

    static simulator::SimSettings Settings()
    {
        simulator::SimSettings settings;
        settings.noisePercent = 0.0; // exact readings, unless a test wants the noise
        return settings;
    }
    // The reply line to a query, without its CR LF ("" when none came).
    std::string Ask(const std::string& line)
    {
        std::string bytes = m_instrument.Handle(line).bytes;
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << bytes;
        return bytes.empty() ? bytes : bytes.substr(0, bytes.size() - 2);
    }
    void Tell(const std::string& line) { EXPECT_EQ(Ask(line), ""); }
    std::string Error() { return Ask(":SYST:ERR?"); }

    ManualClock m_clock;
    Instrument m_instrument;
};

// Any accepted spelling gets its fixed header; suffix 1 never shows. The data are the
// power-on state.
TEST_F(Simulated, RepliesCarryTheirFixedHeaderAndStartFromThePowerOnState)
{
    struct Row
    {
        const char* query;
        const char* reply;
    };
    const Row rows[] = {
        {":SENS1:PRES?", ":SENS:PRES 1013.2500000"},
        {"Sens2?", ":SENS2:PRES 1013.2500000"},
        {":SENSE:PRESSURE:INLIMITS?", ":SENS:PRES:INL 1013.2500000, 0"},
        {":SOUR:PRES?", ":SOUR:PRES:LEV:IMM:AMPL 0.0000000"},
        {":sour2:pres:lev:imm:ampl?", ":SOUR2:PRES:LEV:IMM:AMPL 0.0000000"},
        {":SOUR:VENT?", ":SOUR:PRES:LEV:IMM:AMPL:VENT 0"},
        {":SOUR2:INL?", ":SOUR2:PRES:INL 0.0100000"},
        {":SOUR:PRES:INL:TIME?", ":SOUR:PRES:INL:TIME 2"},
        {":SOUR:SLEW?", ":SOUR:PRES:SLEW 100.0000000"},
        {":SOUR:PRES:SLEW:MODE?", ":SOUR:PRES:SLEW:MODE MAX"},
        {":SOUR:PRES:SLEW:OVER?", ":SOUR:PRES:SLEW:OVER:STAT 1"},
        {":SENS2:PRES:SLEW?", ":SENS2:PRES:SLEW 0.0000000"},
        {":OUTP?", ":OUTP:STAT 0"},
        {"unit2?", ":UNIT2:PRES MBAR"},
        {":STAT:OPER:PRES:COND?", ":STAT:OPER:PRES:COND 0"},
        {":STAT:OPER:PRES?", ":STAT:OPER:PRES:EVEN 0"},
        {":INST:LIM?", ":INST:LIM \"1.10bara\", 1100.0000000, 35.0000000"},
        {":INST:LIM5?", ":INST:LIM5 \"3.50bara\", 3500.0000000, 35.0000000"},
        {":INST:SN1?", ":INST:SN 1001"},
        {":INST:SN4?", ":INST:SN4 0"},
        {":Inst:Vers6?", ":INST:VERS6 \"01.00.00\""},
        {"*IDN?", "*IDN Velmora Simulator,Two-module pressure controller,1001,01.00.00"},
        {"*OPC?", "*OPC 1"},
        {":SYST:ERR?", ":SYST:ERR 0, No error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(Ask(row.query), row.reply);
    }
    EXPECT_EQ(Error(), ":SYST:ERR 0, No error");
}

TEST_F(Simulated, BadCommandsQueueTheirErrorsAndChangeNothing)
{
    struct Row
    {
        const char* command;
        const char* error;
    };
    const Row rows[] = {
        {"*RST", "-113,\"Undefined header\""},
        {"FRED", "-113,\"Undefined header\""},
        {":SENS:PRES qwer", "-200,\"Execution error;Query or command violation\""},
        {":SOUR3:PRES 100", "-114,\"Header suffix out of range\""},
        {":SOUR:PRES 1100.1", "-222,\"Data out of range\""},
        {":SOUR2:PRES 34", "-222,\"Data out of range\""},
        {":SOUR:INL 100.5", "-222,\"Data out of range\""},
        {":SOUR:INL:TIME 1", "-222,\"Data out of range\""},
        {":SOUR:INL:TIME 1000", "-222,\"Data out of range\""},
        {":SOUR:PRES 12#", "-120,\"Numeric data error\""},
        {":SOUR:PRES", "-109,\"Missing parameter\""},
        {":UNIT:PRES FURLONGS", "-224,\"Illegal parameter value\""},
        {":SOUR:SLEW:MODE FAST", "-224,\"Illegal parameter value\""},
        {":SENS:PRES?;:SENS2:PRES?", "-102,\"Syntax error\""},
        {":LOC?", "202,\"No query allowed\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(Ask(row.command), "");
        EXPECT_EQ(Error(), std::string(":SYST:ERR ") + row.error);
        EXPECT_EQ(Error(), ":SYST:ERR 0, No error");
    }
    EXPECT_EQ(Ask(":SOUR:PRES?"), ":SOUR:PRES:LEV:IMM:AMPL 0.0000000");
    EXPECT_EQ(Ask(":SOUR:INL:TIME?"), ":SOUR:PRES:INL:TIME 2");
}

TEST_F(Simulated, TheErrorQueueKeepsFiveAndMarksTheOverflow)
{
    for (int i = 0; i < 7; ++i) {
        Tell("FRED");
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Error(), ":SYST:ERR -113,\"Undefined header\"");
    }
    EXPECT_EQ(Error(), ":SYST:ERR -350,\"Queue overflow\"");
    EXPECT_EQ(Error(), ":SYST:ERR 0, No error");
    Tell("FRED");
    Tell("*CLS");
    EXPECT_EQ(Error(), ":SYST:ERR 0, No error");
}

TEST_F(Simulated, InLimitsAfterTheBandHeldForTheInLimitsTime)
{
    // at once (MAX): in the band from the moment control goes on
    Tell(":SOUR1 900");
    Tell(":OUTP1:STAT 1");
    m_clock.Set(1.99);
    EXPECT_EQ(Ask(":SENS1:PRES:INL?"), ":SENS:PRES:INL 900.0000000, 0");
    m_clock.Set(2.0);
    EXPECT_EQ(Ask(":SENS1:PRES:INL?"), ":SENS:PRES:INL 900.0000000, 1");
    EXPECT_EQ(Ask(":STAT:OPER:PRES:COND?"), ":STAT:OPER:PRES:COND 4");
    // leaving the band clears the flag at once; the event stays latched until read
    Tell(":SOUR1 950");
    EXPECT_EQ(Ask(":SENS1:PRES:INL?"), ":SENS:PRES:INL 950.0000000, 0");
    EXPECT_EQ(Ask(":STAT:OPER:PRES:EVEN?"), ":STAT:OPER:PRES:EVEN 4");
    EXPECT_EQ(Ask(":STAT:OPER:PRES:EVEN?"), ":STAT:OPER:PRES:EVEN 0");

    // linear at 10 mbar/s over 100 mbar: in the 0.35 mbar band (0.01 % of 3500 mbar) at
    // 19.965 s, in limits 2 s later
    Tell(":SOUR2:SLEW 10");
    Tell(":SOUR2:SLEW:MODE LIN");
    Tell(":SOUR2:INL:TIME 2");
    m_clock.Set(10.0);
    Tell(":SOUR2 1113.25");
    Tell(":OUTP2 1");
    m_clock.Set(15.0);
    EXPECT_EQ(Ask(":SENS2:PRES?"), ":SENS2:PRES 1063.2500000");
    m_clock.Set(21.96);
    EXPECT_EQ(Ask(":SENS2:PRES:INL?").back(), '0');
    m_clock.Set(21.97);
    EXPECT_EQ(Ask(":SENS2:PRES:INL?").back(), '1');
}

// The linear slew in the module's unit, its rate changed while it moves, and the measured rate
// following it; a slow module's measured rate shows its fault, and an overshoot swings past.
TEST_F(Simulated, ALinearSlewMovesAtItsRateAndTheMeasuredRateFollowsIt)
{
    Tell(":UNIT1:PRES INHG");
    Tell(":SOUR1:PRES:SLEW:MODE linear");
    Tell(":SOUR1:PRES:SLEW 0.1"); // inHg/s: 3.386389 mbar/s
    EXPECT_EQ(Ask(":SOUR1:PRES:SLEW:MODE?"), ":SOUR:PRES:SLEW:MODE LIN");
    EXPECT_EQ(Ask(":SOUR1:PRES:SLEW?"), ":SOUR:PRES:SLEW 0.1000000");
    Tell(":UNIT1:PRES MBAR");
    EXPECT_EQ(Ask(":SOUR1:PRES:SLEW?"), ":SOUR:PRES:SLEW 3.3863887");
    Tell(":SOUR1 913.25");
    Tell(":OUTP1:STAT 1");
    m_clock.Set(10.0);
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 979.3861133");
    EXPECT_EQ(Ask(":SENS1:PRES:SLEW?"), ":SENS:PRES:SLEW -3.3863887");
    // a new rate on the way takes effect from then on
    Tell(":SOUR1:PRES:SLEW 2");
    m_clock.Set(20.0);
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 959.3861133");
    EXPECT_EQ(Ask(":SENS1:PRES:SLEW?"), ":SENS:PRES:SLEW -2.0000000");
    // arrived: constant again
    m_clock.Set(60.0);
    Ask(":SENS1:PRES?");
    m_clock.Set(61.0);
    EXPECT_EQ(Ask(":SENS1:PRES:SLEW?"), ":SENS:PRES:SLEW 0.0000000");
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 913.2500000");
    Tell(":SOUR1:PRES:SLEW:MODE MAX");
    EXPECT_EQ(Ask(":SOUR1:PRES:SLEW:MODE?"), ":SOUR:PRES:SLEW:MODE MAX");

    // the faults of a bench with the linear slew: a slow module moves at its share of the
    // rate, and says so in its measured rate (a stray reply's too); an overshooting one swings
    // past its set-point
    simulator::ModuleFaults slow;
    slow.slewFactor = 0.5;
    m_instrument.SetModuleFaults(2, slow);
    Tell(":SOUR2:PRES:SLEW 10");
    Tell(":SOUR2:PRES:SLEW:MODE LIN");
    Tell(":SOUR2 1113.25");
    Tell(":OUTP2:STAT 1");
    m_clock.Set(65.0); // 4 s at 5 mbar/s
    EXPECT_EQ(Ask(":SENS2:PRES?"), ":SENS2:PRES 1033.2500000");
    EXPECT_EQ(Ask(":SENS2:PRES:SLEW?"), ":SENS2:PRES:SLEW 5.0000000");
    m_instrument.AddFault({simulator::FaultKind::Stray, "SENS2:PRES:SLEW", 0});
    EXPECT_EQ(m_instrument.Handle(":SENS2:PRES:SLEW?").bytes, "  :SENS2:PRES:SLEW 5.0000000\n\r~");
    m_instrument.ClearFaults();
    simulator::ModuleFaults overshoot;
    overshoot.overshootHpa = 5;
    m_instrument.SetModuleFaults(2, overshoot);
    double highest = 0.0;
    for (double t = 65.0; t < 80.0; t += 0.05) {
        m_clock.Set(t);
        highest = std::max(highest, m_instrument.View(2).pressureHpa);
    }
    EXPECT_GT(highest, 1113.25 + 2.0);
    EXPECT_LE(highest, 1113.25 + 5.0);
}

TEST_F(Simulated, VentGoesToTheRoomAndStaysVentedUntilCleared)
{
    Tell(":SOUR1 513.25");
    Tell(":OUTP1:STAT 1");
    Tell(":SOUR1:VENT 1");
    EXPECT_EQ(Error(), ":SYST:ERR -221,\"Settings conflict\"");
    Tell(":OUTP1:STAT 0");
    Tell(":SOUR1:VENT 1");
    EXPECT_EQ(Ask(":SOUR1:VENT?"), ":SOUR:PRES:LEV:IMM:AMPL:VENT 1");
    Tell(":OUTP1:STAT 1"); // no control while venting
    EXPECT_EQ(Error(), ":SYST:ERR -221,\"Settings conflict\"");
    m_clock.Set(9.99); // 500 mbar at 50 mbar/s
    EXPECT_EQ(Ask(":SOUR1:VENT?"), ":SOUR:PRES:LEV:IMM:AMPL:VENT 1");
    m_clock.Set(10.0);
    EXPECT_EQ(Ask(":SOUR1:VENT?"), ":SOUR:PRES:LEV:IMM:AMPL:VENT 2");
    m_clock.Set(11.0);
    EXPECT_EQ(Ask(":SOUR1:VENT?"), ":SOUR:PRES:LEV:IMM:AMPL:VENT 2");
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 1013.2500000");
    Tell(":SOUR1:VENT 0");
    EXPECT_EQ(Ask(":SOUR1:VENT?"), ":SOUR:PRES:LEV:IMM:AMPL:VENT 0");
}

TEST_F(Simulated, ALeakMovesAPressureTowardTheRoomOnlyWhileControlIsOff)
{
    Tell(":SOUR1 713.25");
    Tell(":OUTP1:STAT 1");
    m_instrument.SetLeak(1, 6.0); // mbar per minute
    m_clock.Set(60.0);
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 713.2500000");
    Tell(":OUTP1:STAT 0");
    m_clock.Set(120.0);
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 719.2500000");
    // in the module's unit: 719.25 mbar in inHg
    Tell(":UNIT1:PRES INHG");
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 21.2394403");
}

TEST(SimulatedNoise, IsSmallAgainstTheBandAndRepeatsWithItsSeed)
{
    ManualClock clock;
    simulator::SimSettings settings;
    settings.seed = 7;
    Instrument first(clock, settings);
    Instrument second(clock, settings);
    const double band = 0.01 / 100 * 1100; // the power-on band of module 1
    for (int i = 0; i < 50; ++i) {
        const std::string reading = first.Handle(":SENS:PRES?").bytes;
        EXPECT_EQ(second.Handle(":SENS:PRES?").bytes, reading);
        const std::string data = reading.substr(reading.find(' ') + 1);
        const std::optional<double> value =
            controller::ReplyNumber(data.substr(0, data.size() - 2));
        ASSERT_TRUE(value) << reading;
        EXPECT_LE(std::fabs(*value - 1013.25), band / 4);
    }
}

TEST_F(Simulated, InjectedFaultsActOnTheirCommandsOnceTheirCountIsReached)
{
    m_instrument.AddFault({simulator::FaultKind::NoReply, "sens2", 0});
    m_instrument.AddFault({simulator::FaultKind::Error, ":SOUR1 ", 0, -222, "Data out of range"});
    m_instrument.AddFault({simulator::FaultKind::Garble, "*IDN", 0});
    m_instrument.AddFault({simulator::FaultKind::Flood, "VERS", 0});
    m_instrument.AddFault({simulator::FaultKind::Drop, "*", 12});
    EXPECT_EQ(Ask(":SENS2:PRES?"), "");
    EXPECT_EQ(Ask(":SENS1:PRES?"), ":SENS:PRES 1013.2500000");
    Tell(":SOUR1 900");
    EXPECT_EQ(Error(), ":SYST:ERR -222,\"Data out of range\"");
    EXPECT_EQ(Ask(":SOUR1?"), ":SOUR:PRES:LEV:IMM:AMPL 0.0000000");
    EXPECT_EQ(Ask("*IDN?"), "*IDN #\x07\x7f"
                            "12.3.4e");
    EXPECT_EQ(Ask(":INST:VERS1?").size(), 5000u);
    while (m_instrument.CommandCount() < 12) {
        EXPECT_FALSE(m_instrument.Handle(":OUTP?").drop);
    }
    EXPECT_TRUE(m_instrument.Handle(":OUTP?").drop);
}

TEST_F(Simulated, TheFrontPanelIsLocalUntilACommandAndAgainAfterLocal)
{
    EXPECT_TRUE(m_instrument.Local());
    Ask(":SENS:PRES?");
    EXPECT_FALSE(m_instrument.Local());
    Tell(":LOC");
    EXPECT_TRUE(m_instrument.Local());
}

} // namespace
