// The simulated two-module pressure controller: its SCPI command set as the controller's manual
// describes it, with the choices this project made where the manual is silent (reply headers,
// seven decimals, the error queue, -222 for a set-point outside the range, the in-limits timer,
// the vent states, *RST undefined, the power-on state). Each module slews at the set rate or at
// once, reads with a little noise, leaks while control is off, and vents. Faults can be injected
// for tests: no reply, a garbled or endless reply, an error, a dropped link. Time comes from an
// injectable clock, so a test can run it many times faster than real time.
#pragma once

#include "controller/clock.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// A module's control range: absolute, in hPa (= mbar), with the text :INST:LIM gives.
struct ModuleSetup
{
    double lowerHpa = 0.0;
    double upperHpa = 0.0;
    // Named as a gauge range ("7.00barg"), for the driver's refusal of one; the pressures stay
    // absolute.
    bool gauge = false;
};

// The range text the controller would show: the upper full scale in bar, "1.10bara".
std::string RangeName(const ModuleSetup& setup);

// A module's own faults, as a bench shows them.
struct ModuleFaults
{
    // The module moves at this fraction of its slew (a low supply, a large connected volume); at
    // MAX it then moves at this fraction of FastestHpaPerSecond rather than at once.
    double slewFactor = 1.0;
    // Each set-point it reaches is overshot: a damped swing of this amplitude about it.
    double overshootHpa = 0.0;
    // VENT 1 is taken, but the vent never opens.
    bool stuckVent = false;
};

// How fast a module slowed at MAX would have gone, and the speed of an overshoot at MAX.
inline constexpr double FastestHpaPerSecond = 10.0;

struct SimSettings
{
    // Module 1 (static) covers sea level to beyond 70000 ft and -1000 ft with room; module 2
    // (pitot) adds the impact pressure of fast airspeeds at sea level on top.
    std::array<ModuleSetup, 2> modules = {{{35.0, 1100.0}, {35.0, 3500.0}}};
    // Uniform noise on each reading, +/- this % of the module's upper full scale: a fifth of the
    // power-on in-limits band, so that it shows and never throws a held pressure out of limits.
    double noisePercent = 0.002;
    std::uint32_t seed = 1;
    double ambientHpa = 1013.25;    // where a vent and a leak take the pressure
    double ventHpaPerSecond = 50.0; // how fast a vent goes
    std::array<double, 2> leakHpaPerMinute = {0.0, 0.0}; // while control is off
    std::array<ModuleFaults, 2> moduleFaults{};
    // Serial numbers given in quotes, as some firmware does.
    bool quotedSerials = false;
};

enum class FaultKind
{
    NoReply, // the command is swallowed: not done, not answered
    Garble,  // done, but its reply's data is garbage
    Flood,   // done, but its reply is 5000 bytes before the line end
    Error,   // not done; code and text go into the error queue
    Drop,    // the link is closed
    Stray,   // done, its reply led by blanks, ended LF CR and followed by a stray byte
};

struct Fault
{
    FaultKind kind = FaultKind::NoReply;
    std::string match; // a part of the command line, any case; empty or "*" for every line
    int after = 0;     // only once this many commands have been handled
    int code = -240;   // for Error
    std::string text = "Hardware error";
};

// What the instrument sends back for one line, and whether it drops the link then.
struct Output
{
    std::string bytes; // whole reply lines, each ending in CR LF
    bool drop = false;
};

// A module's state as a test sees it.
struct ModuleView
{
    double pressureHpa = 0.0; // without noise
    double setPointHpa = 0.0;
    bool controlling = false;
    bool linear = false;
    double slewHpaPerSecond = 0.0;
    double movedHpaPerSecond = 0.0; // the measured rate, without noise
    bool overshoot = true;
    int vent = 0;
    bool inLimits = false;
    std::string unit;
};

class Instrument
{
public:
    Instrument(const controller::Clock& clock, SimSettings settings);

    // One command line, its terminator removed (a trailing CR is dropped here too).
    Output Handle(std::string_view line);

    void AddFault(const Fault& fault) { m_faults.push_back(fault); }
    void ClearFaults() { m_faults.clear(); }
    void SetLeak(int module, double hpaPerMinute);
    void SetModuleFaults(int module, const ModuleFaults& faults);

    ModuleView View(int module);
    bool Local() const { return m_local; }
    // The lines received, oldest first (the latest MostKeptLines).
    const std::deque<std::string>& Received() const { return m_received; }
    std::size_t CommandCount() const { return m_count; }

    static constexpr std::size_t MostKeptLines = 10000;

private:
    struct Module
    {
        ModuleSetup setup;
        double pressureHpa = 0.0;
        // Power-on state, a choice where the manual is silent: control off, set-point 0.0,
        // slew mode MAX at 100 units/s, overshoot on, band 0.01 %, 2 s, vent 0, unit MBAR.
        double setPointHpa = 0.0;
        double slewHpaPerSecond = 100.0;
        bool linear = false;
        bool overshoot = true;
        double bandPercent = 0.01;
        int inLimitsSeconds = 2;
        bool control = false;
        int vent = 0;
        std::string unit = "MBAR";
        double leakHpaPerMinute = 0.0;
        std::optional<double> inBandSince; // simulated seconds
        bool flagged = false;
        ModuleFaults faults;
        bool overshot = false;            // this set-point's overshoot has begun
        std::optional<double> swingSince; // simulated seconds
        double swingSign = 1.0;
        double swingPerSecond = 0.0; // its angular frequency
        // How fast the pressure moved over the last step that took time (:SENS:PRES:SLEW?).
        double movedHpaPerSecond = 0.0;
    };

    void Advance();
    void Step(Module& module, double from, double seconds);
    bool InLimits(const Module& module) const;
    void Error(int code, const std::string& text);
    double Measured(const Module& module);
    std::optional<double> HpaPerUnit(const std::string& unit) const;
    std::string InUnit(const Module& module, double hpa) const;

    const controller::Clock& m_clock;
    SimSettings m_settings;
    std::array<Module, 2> m_modules;
    double m_now = 0.0; // simulated seconds at the last Advance
    std::deque<std::pair<int, std::string>> m_errors;
    int m_eventRegister = 0;
    int m_standardEvents = 0;
    bool m_local = true;
    std::vector<Fault> m_faults;
    std::deque<std::string> m_received;
    std::size_t m_count = 0;
    std::mt19937 m_random;

    friend struct Handlers;
};

} // namespace simulator
