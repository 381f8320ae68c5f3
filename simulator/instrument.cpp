/*
 * Parses and carries out one text command line at a time for a simulated two-module pressure
 * controller. Handle trims and counts the line, brings the physics up to date with Advance, picks
 * an injected fault and looks the header up in Table. The entry's function in Handlers then reads
 * or changes a Module and, for a query, fills the Context from which Handle builds the reply. A
 * refused command gets no reply: Error puts it in a queue that a later query reads. Pressures and
 * rates are stored in hPa and converted to the module's unit on the way in and out.
 */
#include "simulator/instrument.h"

#include "controller/pressure_units.h"
#include "core/number_text.h"
#include "simulator/command_header.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace simulator {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text does. Text of
// blanks and tabs alone gives an empty view.
std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Seven decimals, as the manual's examples write numbers (a choice where the manual is silent).
std::string Decimal(double value)
{
    return core::FixedText(value, 7);
}

} // namespace

std::string RangeName(const ModuleSetup& setup)
{
    char text[32];
    // With upperHpa 1100 and no gauge flag this gives "1.10bara"; two decimals round, so 1013.25
    // would show as 1.01.
    std::snprintf(text, sizeof text, "%.2fbar%c", setup.upperHpa / 1000.0, setup.gauge ? 'g' : 'a');
    return text;
}

// The command line as the handlers see it.
struct Context
{
    bool query = false;
    int suffix = 1; // of the node marked '#', 1 when none was written
    std::vector<std::string> params;
    std::string reply;  // the data of a query's reply, set by the handler
    std::string header; // the reply's header, set by the handler
};

// The commands' work, with access to the instrument's state.
struct Handlers
{
    using Handler = void (*)(Instrument&, Context&);

    // Replies leave out a suffix of 1: ":SENS" for module 1, ":SENS2" for module 2.
    static std::string Suffixed(const std::string& first, int n)
    {
        return n == 1 ? first : first + std::to_string(n);
    }

    // Module number from the suffix; queues -114 and gives nullptr for another.
    static Instrument::Module* ModuleOf(Instrument& in, const Context& c)
    {
        if (c.suffix < 1 || c.suffix > 2) {
            in.Error(-114, "Header suffix out of range");
            return nullptr;
        }
        return &in.m_modules[static_cast<std::size_t>(c.suffix - 1)];
    }

    // Takes exactly one parameter: none queues -109, more than one -108, and text that is no
    // finite number -120. The caller just returns on nullopt, as the error is already queued.
    static std::optional<double> Number(Instrument& in, const Context& c)
    {
        if (c.params.size() != 1) {
            in.Error(c.params.empty() ? -109 : -108,
                     c.params.empty() ? "Missing parameter" : "Parameter not allowed");
            return std::nullopt;
        }
        const std::string_view text = c.params[0];
        std::optional<double> value;
        // The character filter turns away words such as INF and NAN, and hex digits, before the
        // parser sees them.
        if (!text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string_view::npos) {
            value = core::StrictNumber(text);
        }
        if (!value || !std::isfinite(*value)) {
            in.Error(-120, "Numeric data error");
            return std::nullopt;
        }
        return value;
    }

    // A wrong count of parameters and an unknown word both give -224 here, unlike Number, which
    // tells missing from surplus. Numbers other than 0 and 1 are refused too.
    static std::optional<bool> Flag(Instrument& in, const Context& c)
    {
        if (c.params.size() == 1) {
            const std::string word = Upper(c.params[0]);
            if (word == "1" || word == "ON") {
                return true;
            }
            if (word == "0" || word == "OFF") {
                return false;
            }
        }
        in.Error(-224, "Illegal parameter value");
        return std::nullopt;
    }

    // The header must not be empty: Handle takes an empty one as a sign that the handler refused
    // the query, and then sends nothing.
    static void Reply(Context& c, std::string header, std::string data)
    {
        c.header = std::move(header);
        c.reply = std::move(data);
    }

    // Each reading draws noise from the instrument's one random generator, so the same seed gives
    // the same readings only for the same sequence of measuring queries on both modules.
    static void Measure(Instrument& in, Context& c)
    {
        if (Instrument::Module* m = ModuleOf(in, c)) {
            Reply(c, Suffixed(":SENS", c.suffix) + ":PRES", in.InUnit(*m, in.Measured(*m)));
        }
    }

    static void MeasureInLimits(Instrument& in, Context& c)
    {
        if (Instrument::Module* m = ModuleOf(in, c)) {
            // The pressure carries noise, but the flag after it does not: InLimits works from the
            // time at which the noise-free pressure entered the band.
            Reply(c, Suffixed(":SENS", c.suffix) + ":PRES:INL",
                  in.InUnit(*m, in.Measured(*m)) + ", " + (in.InLimits(*m) ? "1" : "0"));
        }
    }

    static void MeasuredSlew(Instrument& in, Context& c)
    {
        if (Instrument::Module* m = ModuleOf(in, c)) {
            Reply(c, Suffixed(":SENS", c.suffix) + ":PRES:SLEW",
                  in.InUnit(*m, m->movedHpaPerSecond));
        }
    }

    // The value is in the module's unit and checked in hPa. With unit BAR, 1.0 becomes 1000 hPa
    // and fits a range of 35 to 1100; 1.2 becomes 1200 and is refused with -222.
    static void SetPoint(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:LEV:IMM:AMPL",
                  in.InUnit(*m, m->setPointHpa));
            return;
        }
        const std::optional<double> value = Number(in, c);
        if (!value) {
            return;
        }
        // HpaPerUnit can be dereferenced unchecked because a module's unit starts as MBAR and Unit
        // stores only names that HpaPerUnit knows.
        const double hpa = *value * *in.HpaPerUnit(m->unit);
        // A choice where the manual is silent: outside the control range is -222, unchanged.
        if (hpa < m->setup.lowerHpa || hpa > m->setup.upperHpa) {
            in.Error(-222, "Data out of range");
            return;
        }
        // Writing a set-point, even the same value again, restarts the in-limits wait, ends a
        // running swing and allows a new overshoot. Left as they were, these fields would describe
        // the approach to the old target.
        m->setPointHpa = hpa;
        m->inBandSince.reset();
        m->overshot = false;
        m->swingSince.reset();
    }

    // Gives the configured ambient pressure without noise; the module matters only for the unit
    // and the reply's header.
    static void Barometer(Instrument& in, Context& c)
    {
        if (Instrument::Module* m = ModuleOf(in, c)) {
            Reply(c, Suffixed(":SENS", c.suffix) + ":PRES:BAR",
                  in.InUnit(*m, in.m_settings.ambientHpa));
        }
    }

    // The state is 0 for no vent, 1 for one in progress and 2 for one completed. A command can ask
    // for 0 or 1; Step moves 1 to 2 when the pressure reaches ambient.
    static void Vent(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:LEV:IMM:AMPL:VENT",
                  std::to_string(m->vent));
            return;
        }
        const std::optional<double> value = Number(in, c);
        if (!value) {
            return;
        }
        // Rounded to the nearest integer, halves away from zero: 0.5 counts as 1, and 1.5 becomes
        // 2 and is refused.
        const long state = std::lround(*value);
        if (state != 0 && state != 1) {
            in.Error(-222, "Data out of range");
        } else if (state == 1 && m->control) {
            // What a vent does under control is not stated; this controller refuses it.
            in.Error(-221, "Settings conflict");
        } else if (state == 1) {
            // Asking again after a completed vent keeps 2 rather than starting over.
            m->vent = m->vent == 2 ? 2 : 1;
        } else {
            m->vent = 0;
        }
    }

    // The band is a percentage of the module's upper full scale, to either side of the set-point:
    // 0.01 % of 1100 hPa is 0.11 hPa.
    static void Band(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:INL", Decimal(m->bandPercent));
            return;
        }
        const std::optional<double> value = Number(in, c);
        if (value && (*value < 0.0 || *value > 100.0)) {
            in.Error(-222, "Data out of range");
        } else if (value) {
            m->bandPercent = *value;
            // Time spent inside the old band does not count for the new one. The Advance that
            // Handle runs after the handler starts the timer again if the pressure lies within the
            // new band.
            m->inBandSince.reset();
        }
    }

    // Unlike Band, this leaves the running timer alone. A module 5 s in the band whose wait is cut
    // from 10 s to 3 s is therefore in limits at once.
    static void BandTime(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:INL:TIME",
                  std::to_string(m->inLimitsSeconds));
            return;
        }
        const std::optional<double> value = Number(in, c);
        if (!value) {
            return;
        }
        // A real where an integer is expected is rounded, the controller's SCPI manual, p. 2-4.
        const long seconds = std::lround(*value);
        // The check follows the rounding, so 1.5 is taken as 2 while 1.4 becomes 1 and is refused.
        if (seconds < 2 || seconds > 999) {
            in.Error(-222, "Data out of range");
        } else {
            m->inLimitsSeconds = static_cast<int>(seconds);
        }
    }

    // The rate is stored in hPa per second, so a later change of unit changes the number read back
    // but not the speed.
    static void Slew(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        const double perUnit = *in.HpaPerUnit(m->unit);
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:SLEW",
                  Decimal(m->slewHpaPerSecond / perUnit));
            return;
        }
        // With no parameter or several, the word stays empty and matches neither name; the call
        // then falls through to Number, which queues the fitting error.
        const std::string word = c.params.size() == 1 ? Upper(c.params[0]) : std::string();
        if (word == "MAX" || word == "MAXIMUM") {
            m->slewHpaPerSecond = 99999999.0 * perUnit;
        } else if (word == "MIN" || word == "MINIMUM") {
            m->slewHpaPerSecond = 0.0;
        } else if (const std::optional<double> value = Number(in, c)) {
            if (*value < 0.0) {
                in.Error(-222, "Data out of range");
            } else {
                m->slewHpaPerSecond = *value * perUnit;
            }
        }
    }

    // MAX here is a mode, not the MAX value that Slew accepts. In this mode Step ignores the
    // stored rate, which is kept for a return to LIN.
    static void SlewMode(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:SLEW:MODE", m->linear ? "LIN" : "MAX");
            return;
        }
        const std::string word = c.params.size() == 1 ? Upper(c.params[0]) : std::string();
        if (word == "LIN" || word == "LINEAR") {
            m->linear = true;
        } else if (word == "MAX" || word == "MAXIMUM") {
            m->linear = false;
        } else {
            in.Error(-224, "Illegal parameter value");
        }
    }

    static void Overshoot(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":SOUR", c.suffix) + ":PRES:SLEW:OVER:STAT",
                  m->overshoot ? "1" : "0");
        } else if (const std::optional<bool> on = Flag(in, c)) {
            m->overshoot = *on;
        }
    }

    // Control and a vent in progress exclude each other: this refuses to switch on while vent is
    // 1, and Vent refuses to start under control. A completed vent, state 2, does not block
    // control.
    static void Output(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":OUTP", c.suffix) + ":STAT", m->control ? "1" : "0");
            return;
        }
        const std::optional<bool> on = Flag(in, c);
        if (!on) {
            return;
        }
        if (*on && m->vent == 1) {
            in.Error(-221, "Settings conflict");
            return;
        }
        m->control = *on;
        // Any accepted switch, even on when already on, restarts the in-limits wait.
        m->inBandSince.reset();
        if (!*on) {
            m->swingSince.reset(); // the valves close where the swing stands
        }
    }

    // The name is stored in upper case, the form HpaPerUnit compares with. Stored pressures stay
    // in hPa, so only the numbers in commands and replies change.
    static void Unit(Instrument& in, Context& c)
    {
        Instrument::Module* m = ModuleOf(in, c);
        if (m == nullptr) {
            return;
        }
        if (c.query) {
            Reply(c, Suffixed(":UNIT", c.suffix) + ":PRES", m->unit);
            return;
        }
        const std::string name = c.params.size() == 1 ? Upper(c.params[0]) : std::string();
        if (!in.HpaPerUnit(name)) {
            in.Error(-224, "Illegal parameter value");
        } else {
            m->unit = name;
        }
    }

    static void Limits(Instrument& in, Context& c)
    {
        // Sensors 1 and 5 are the modules' control sensors; the source and barometric sensors
        // are not fitted to this one.
        if (c.suffix != 1 && c.suffix != 5) {
            in.Error(c.suffix >= 1 && c.suffix <= 8 ? -241 : -114,
                     c.suffix >= 1 && c.suffix <= 8 ? "Hardware missing"
                                                    : "Header suffix out of range");
            return;
        }
        const Instrument::Module& m = in.m_modules[c.suffix == 1 ? 0 : 1];
        // The upper limit comes before the lower. In MBAR, a 35 to 1100 hPa module gives
        // "1.10bara" in quotes, then 1100 and 35 with seven decimals.
        Reply(c, Suffixed(":INST:LIM", c.suffix),
              "\"" + RangeName(m.setup) + "\", " + in.InUnit(m, m.setup.upperHpa) + ", " +
                  in.InUnit(m, m.setup.lowerHpa));
    }

    // Suffixes 1 to 3 give 1001 to 1003, and 4 to 7 give 0.
    static void SerialNumber(Instrument& in, Context& c)
    {
        if (c.suffix < 1 || c.suffix > 7) {
            in.Error(-114, "Header suffix out of range");
            return;
        }
        // The main board and the two module controllers; the options are not fitted (0).
        const std::string number = c.suffix <= 3 ? std::to_string(1000 + c.suffix) : "0";
        Reply(c, Suffixed(":INST:SN", c.suffix),
              in.m_settings.quotedSerials ? "\"" + number + "\"" : number);
    }

    // A suffix within 1 to 15 that has no version is answered with an empty quoted string, not an
    // error.
    static void Version(Instrument& in, Context& c)
    {
        if (c.suffix < 1 || c.suffix > 15) {
            in.Error(-114, "Header suffix out of range");
            return;
        }
        const bool installed = c.suffix == 1 || c.suffix == 4 || c.suffix == 6;
        Reply(c, Suffixed(":INST:VERS", c.suffix), installed ? "\"01.00.00\"" : "\"\"");
    }

    // Each query takes the oldest entry out of the queue, so a client empties it by asking until
    // the code is 0.
    static void ErrorQueue(Instrument& in, Context& c)
    {
        if (in.m_errors.empty()) {
            Reply(c, ":SYST:ERR", "0, No error");
            return;
        }
        // The entry is copied before pop_front; a reference would dangle once the front is gone.
        const auto [code, text] = in.m_errors.front();
        in.m_errors.pop_front();
        Reply(c, ":SYST:ERR", std::to_string(code) + ",\"" + text + "\"");
    }

    // Shows the present state and clears nothing. Both modules share the bits: one in limits (4)
    // and the other vented (1) give 5, without telling which is which.
    static void Condition(Instrument& in, Context& c)
    {
        int bits = 0;
        for (const Instrument::Module& m : in.m_modules) {
            bits |= in.InLimits(m) ? 4 : 0;
            bits |= m.vent == 2 ? 1 : 0;
        }
        Reply(c, ":STAT:OPER:PRES:COND", std::to_string(bits));
    }

    // Reading clears the register. Advance sets its bit only when a module comes into limits, so
    // one that simply stays there reads 4 once and 0 after that.
    static void Event(Instrument& in, Context& c)
    {
        Reply(c, ":STAT:OPER:PRES:EVEN", std::to_string(in.m_eventRegister));
        in.m_eventRegister = 0;
    }

    // Handle has already cleared m_local when this runs, so the handler has to set it again.
    static void Local(Instrument& in, Context&) { in.m_local = true; }
    static void Remote(Instrument& in, Context&) { in.m_local = false; }

    static void Identify(Instrument&, Context& c)
    {
        // A made-up maker: the simulator stands for no real instrument.
        Reply(c, "*IDN", "Velmora Simulator,Two-module pressure controller,1001,01.00.00");
    }

    // Clears the error queue and both event registers but no module state. A module already in
    // limits therefore does not set its event bit again until it has left and come back.
    static void Clear(Instrument& in, Context&)
    {
        in.m_errors.clear();
        in.m_eventRegister = 0;
        in.m_standardEvents = 0;
    }

    // A handler finishes before Handle returns, so there is never a command pending. The 1 does
    // not mean that a pressure has arrived; that is what the in-limits flag tells.
    static void OperationComplete(Instrument&, Context& c) { Reply(c, "*OPC", "1"); }

    // Reading clears the bits that Error collected: after a -113 and a -222 it gives 32 + 16 = 48,
    // then 0. The error queue is left as it is.
    static void StandardEvents(Instrument& in, Context& c)
    {
        Reply(c, "*ESR", std::to_string(in.m_standardEvents));
        in.m_standardEvents = 0;
    }

    // Follows the error queue alone: 4 while an entry waits, 0 once the queue is empty.
    static void StatusByte(Instrument& in, Context& c)
    {
        Reply(c, "*STB", std::to_string(in.m_errors.empty() ? 0 : 4));
    }
};

namespace {

// A null handler marks a form the command does not have; Handle then queues 202 for a query and
// -200 for a setting.
struct Entry
{
    std::vector<Node> nodes;
    Handlers::Handler query = nullptr;
    Handlers::Handler set = nullptr;
};

// Built on the first call and shared by all instruments afterwards. Handle takes the first entry
// that matches, so order would matter if two patterns could fit the same header.
const std::vector<Entry>& Table()
{
    using H = Handlers;
    const auto entry = [](std::string_view pattern, H::Handler query, H::Handler set) {
        return Entry{Nodes(pattern), query, set};
    };
    // The commands and their optional nodes, the controller's SCPI manual, pp. 4-2 to 4-143.
    static const std::vector<Entry> table = {
        entry("SENSe#:[PRESsure]", H::Measure, nullptr),
        entry("SENSe#:[PRESsure]:INLimits", H::MeasureInLimits, nullptr),
        entry("SENSe#:[PRESsure]:BARometer", H::Barometer, nullptr),
        entry("SENSe#:[PRESsure]:SLEW", H::MeasuredSlew, nullptr),
        entry("SOURce#:[PRESsure]:[LEVel]:[IMMediate]:[AMPLitude]", H::SetPoint, H::SetPoint),
        entry("SOURce#:[PRESsure]:[LEVel]:[IMMediate]:[AMPLitude]:VENT", H::Vent, H::Vent),
        entry("SOURce#:[PRESsure]:INLimits", H::Band, H::Band),
        entry("SOURce#:[PRESsure]:INLimits:TIME", H::BandTime, H::BandTime),
        entry("SOURce#:[PRESsure]:SLEW", H::Slew, H::Slew),
        entry("SOURce#:[PRESsure]:SLEW:MODE", H::SlewMode, H::SlewMode),
        entry("SOURce#:[PRESsure]:SLEW:OVERshoot:[STATe]", H::Overshoot, H::Overshoot),
        entry("OUTPut#:[STATe]", H::Output, H::Output),
        entry("UNIT#:[PRESsure]", H::Unit, H::Unit),
        entry("INSTrument:[LIMits#]", H::Limits, nullptr),
        entry("INSTrument:SN#", H::SerialNumber, nullptr),
        entry("INSTrument:VERSion#", H::Version, nullptr),
        entry("SYSTem:ERRor", H::ErrorQueue, nullptr),
        entry("STATus:OPERation:PRESsure:CONDition", H::Condition, nullptr),
        entry("STATus:OPERation:PRESsure:[EVENt]", H::Event, nullptr),
        entry("LOCal", nullptr, H::Local),
        entry("REMote", nullptr, H::Remote),
        entry("*IDN", H::Identify, nullptr),
        entry("*CLS", nullptr, H::Clear),
        entry("*OPC", H::OperationComplete, nullptr),
        entry("*ESR", H::StandardEvents, nullptr),
        entry("*STB", H::StatusByte, nullptr),
    };
    return table;
}

} // namespace

// Holds a reference to the clock, which must outlive the instrument. Both modules start at ambient
// pressure, and m_now starts at the clock's present time so that the first Advance does not
// simulate the time before construction.
Instrument::Instrument(const controller::Clock& clock, SimSettings settings)
    : m_clock(clock), m_settings(settings), m_random(settings.seed)
{
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        m_modules[i].setup = settings.modules[i];
        m_modules[i].pressureHpa = settings.ambientHpa;
        m_modules[i].leakHpaPerMinute = settings.leakHpaPerMinute[i];
        m_modules[i].faults = settings.moduleFaults[i];
    }
    m_now = m_clock.Now().count();
}

// Also serves for rates, as the factor is the same per second. With unit KPA, 1013.25 hPa becomes
// 101.325 and is written with seven decimals.
std::string Instrument::InUnit(const Module& module, double hpa) const
{
    return Decimal(hpa / *HpaPerUnit(module.unit));
}

// The event bit is set even when the queue is full and the text is lost: -113 sets 32, -222 sets
// 16. A code outside the three ranges, such as 202, sets none.
void Instrument::Error(int code, const std::string& text)
{
    if (code <= -100 && code > -200) {
        m_standardEvents |= 32;
    } else if (code <= -200 && code > -300) {
        m_standardEvents |= 16;
    } else if (code <= -400) {
        m_standardEvents |= 4;
    }
    // Five entries; a sixth turns the fifth into the overflow entry, later ones are lost until
    // a read frees a place (a choice where the manual is silent).
    constexpr std::size_t places = 5;
    if (m_errors.size() < places) {
        m_errors.emplace_back(code, text);
    } else {
        m_errors.back() = {-350, "Queue overflow"};
    }
}

// Advances first, so the view shows the pressure as of now; this can also latch the in-limits
// event. Any number but 2 means module 1.
ModuleView Instrument::View(int module)
{
    Advance();
    const Module& m = m_modules[module == 2 ? 1 : 0];
    // The values go by position and must keep the order of ModuleView's fields: two swapped
    // doubles would still compile.
    return {m.pressureHpa,       m.setPointHpa, m.control, m.linear,    m.slewHpaPerSecond,
            m.movedHpaPerSecond, m.overshoot,   m.vent,    InLimits(m), m.unit};
}

Output Instrument::Handle(std::string_view raw)
{
    std::string_view line = raw;
    // Trim removes only blanks and tabs, so the CR has to go first or blanks before it would stay.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    line = Trim(line);
    // An empty line is neither counted nor recorded, so it does not bring a fault's "after" any
    // nearer.
    if (line.empty()) {
        return {};
    }
    ++m_count;
    m_received.emplace_back(line);
    if (m_received.size() > MostKeptLines) {
        m_received.pop_front();
    }
    // The time since the last command must run under the old settings before the handler changes
    // them.
    Advance();

    const std::string upper = Upper(line);
    const Fault* fault = nullptr;
    // The first fault that fits, in the order added, is the only one applied. The line is already
    // counted: after = 0 hits the first command, after = 2 the third and later ones.
    for (const Fault& candidate : m_faults) {
        const bool every = candidate.match.empty() || candidate.match == "*";
        // Without the max, a negative "after" would turn into a huge unsigned number and the fault
        // would never fire.
        if (m_count > static_cast<std::size_t>(std::max(candidate.after, 0)) &&
            (every || upper.find(Upper(candidate.match)) != std::string::npos)) {
            fault = &candidate;
            break;
        }
    }
    // NoReply, Drop and Error end here, before parsing, so the command has no effect. The other
    // three let it run and spoil only the reply below; on a setting they show nothing.
    if (fault != nullptr) {
        switch (fault->kind) {
        case FaultKind::NoReply:
            return {};
        case FaultKind::Drop:
            return {{}, true};
        case FaultKind::Error:
            Error(fault->code, fault->text);
            return {};
        case FaultKind::Garble:
        case FaultKind::Flood:
        case FaultKind::Stray:
            break;
        }
    }

    if (line.find(';') != std::string_view::npos) {
        // One command per line (a choice where the manual is silent).
        Error(-102, "Syntax error");
        return {};
    }
    const std::size_t blank = line.find_first_of(" \t");
    std::string_view header = line.substr(0, blank);
    Context context;
    // The question mark must end the header itself; after a blank it would be a parameter of a
    // setting.
    context.query = !header.empty() && header.back() == '?';
    if (context.query) {
        header.remove_suffix(1);
    }
    if (blank != std::string_view::npos) {
        const std::string_view rest = Trim(line.substr(blank));
        std::size_t start = 0;
        // The <= lets a trailing comma yield an empty last parameter: "1," gives "1" and "", which
        // Number refuses with -108.
        while (start <= rest.size()) {
            std::size_t end = rest.find(',', start);
            if (end == std::string_view::npos) {
                end = rest.size();
            }
            context.params.emplace_back(Trim(rest.substr(start, end - start)));
            start = end + 1;
        }
    }
    const std::optional<std::vector<Keyword>> keywords = Keywords(header);
    if (!keywords) {
        Error(-102, "Syntax error");
        return {};
    }
    m_local = false; // most commands take the instrument into remote; :LOC gives it back
    for (const Entry& entry : Table()) {
        // Holds, for each written keyword, the index of the pattern node it matched. The two
        // differ when optional nodes are left out, so the suffix check below goes through it.
        std::vector<std::size_t> matched;
        if (!Match(*keywords, 0, entry.nodes, 0, matched)) {
            continue;
        }
        for (std::size_t k = 0; k < matched.size(); ++k) {
            const std::optional<int> suffix = (*keywords)[k].suffix;
            if (!suffix) {
                continue;
            }
            // A written 1 is accepted on a node that takes no suffix, as it equals the default;
            // another number there is an error.
            if (!entry.nodes[matched[k]].suffix && *suffix != 1) {
                Error(-114, "Header suffix out of range");
                return {};
            }
            context.suffix = *suffix;
        }
        const Handlers::Handler handler = context.query ? entry.query : entry.set;
        if (handler == nullptr) {
            if (context.query) {
                Error(202, "No query allowed");
            } else {
                Error(-200, "Execution error;Query or command violation");
            }
            return {};
        }
        if (context.query && !context.params.empty()) {
            Error(-108, "Parameter not allowed");
            return {};
        }
        handler(*this, context);
        // Takes the new settings into account before the next line: in MAX mode, for example, an
        // undisturbed module jumps to its new set-point here.
        Advance();
        // Settings are not answered, and a query whose handler refused it has no header and leaves
        // just its entry in the error queue.
        if (!context.query || context.header.empty()) {
            return {};
        }
        if (fault != nullptr && fault->kind == FaultKind::Flood) {
            return {std::string(5000, 'X') + "\r\n", false};
        }
        if (fault != nullptr && fault->kind == FaultKind::Garble) {
            // The header stays right and the data does not parse. The literal is in two parts
            // because a hex escape runs on through following hex digits: "\x7f12" would be read as
            // one escape.
            return {context.header + " #\x07\x7f" + "12.3.4e\r\n", false};
        }
        if (fault != nullptr && fault->kind == FaultKind::Stray) {
            return {"  " + context.header + " " + context.reply + "\n\r~", false};
        }
        return {context.header + " " + context.reply + "\r\n", false};
    }
    // *RST among them: a choice where the manual is silent, as its list of common commands
    // leaves it out.
    Error(-113, "Undefined header");
    return {};
}

} // namespace simulator
