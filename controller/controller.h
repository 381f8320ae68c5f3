// The two-module pressure controller, driven over a line link with its SCPI commands: identify
// it, read a module's pressure and in-limits flag, set a pressure and wait until it is held,
// vent, and give the front panel back on close. Every command that changes a state is followed
// by a read of the controller's error queue; every reply is checked; every wait is bounded; any
// fault arrives as one ControllerError naming the command. Nothing that moves a pressure goes
// out before the checks of controller/safety.h have passed.
//
// One Controller belongs to one thread at a time; RequestStop alone may be called from another
// (a window's Stop button while a worker waits). It keeps no global state.
#pragma once

#include "controller/clock.h"
#include "controller/controller_error.h"
#include "controller/envelope.h"
#include "controller/link.h"
#include "controller/pressure_units.h"
#include "controller/rates.h"
#include "controller/replies.h"
#include "controller/safety.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace controller {

// The controller's printed defaults for the in-limits band (% of full scale) and time (s), and
// their bounds, the controller's SCPI manual, pp. 4-86, 4-87.
inline constexpr double DefaultInLimitsPercent = 0.01;
inline constexpr double MostInLimitsPercent = 100.0;
inline constexpr int DefaultInLimitsSeconds = 2;
inline constexpr int LeastInLimitsSeconds = 2;
inline constexpr int MostInLimitsSeconds = 999;

// A pair of modules moves together at no more than these unless the technician sets limits: the
// common time must come from some rate, and these are within what altimeters and airspeed
// indicators are built to follow on a bench, while a test still moves along.
inline constexpr double DefaultPairClimbFeetPerMinute = 6000.0;
inline constexpr double DefaultPairAirspeedKnotsPerMinute = 300.0;

// A choice where the manual is silent: a reply comes within 2 s, or never.
inline constexpr Seconds DefaultReadTimeout{2.0};
inline constexpr Seconds DefaultConnectTimeout{5.0};
// Once, after a lost link, to switch control off and give the front panel back.
inline constexpr Seconds ReconnectTimeout{5.0};
// Between two polls of a wait, on the driver's clock: both modules are read at least this often
// while a pressure moves, is held or vents.
inline constexpr Seconds DefaultPollInterval{0.25};
// A module that left its path is followed this long at most before the move ends: an overshoot
// has settled by then, and a module that does not follow its slew has come to rest.
inline constexpr Seconds FollowTime{30.0};
// The room's pressure when the controller has no barometer to give it: the standard day's.
inline constexpr double StandardRoomHpa = 1013.25;

struct SafetyLimits
{
    // The highest altitude the static module may stand for (the sheet's maximum altitude); a
    // static set-point may lie AltitudeMarginFeet above it, no more.
    double maxAltitudeFeet = 0.0;
    // The technician's rate limits. Without one, a module set alone slews at the controller's
    // fastest (MAX); a pair moves together, at DefaultPairClimbFeetPerMinute and
    // DefaultPairAirspeedKnotsPerMinute at most.
    std::optional<double> climbFeetPerMinute;
    std::optional<double> airspeedKnotsPerMinute;
    // The highest calibrated airspeed the pair may put across the indicator, before a move and
    // all through it.
    double maxAirspeedKnots = DefaultMaxAirspeedKnots;
};

struct ControllerSettings
{
    int staticModule = 1; // the pitot module is the other one
    SafetyLimits limits;
    Seconds readTimeout = DefaultReadTimeout; // real time, for each reply
    Seconds pollInterval = DefaultPollInterval;
};

// *IDN? split at its commas (maker and model may hold blanks), with the serial numbers of the
// two module controllers (:INST:SN2?, :INST:SN3?) and the main software's version (:INST:VERS1?).
struct Identity
{
    std::string maker;
    std::string model;
    std::string serial;
    std::string version;
    std::string moduleSerials[2];
    std::string software;
};

struct Reading
{
    double pressure = 0.0;
    std::string pressureText; // the number as the controller wrote it, every digit kept
    bool inLimits = false;
};

// A module's state as the controller reports it, in the unit it shows.
struct ModuleStatus
{
    Role role = Role::Static;
    int module = 1;
    std::string unitName; // the controller's name for the unit: "INHG"
    std::optional<PressureUnit> unit;
    Reading reading;
    bool controlling = false;
};

// What a wait sees at each poll; the callback returns false to stop waiting.
struct Progress
{
    Role role = Role::Static;
    double pressure = 0.0;
    bool inLimits = false;
    Seconds elapsed{0.0};
    // Both sides as read at this poll, in the move's unit, and their in-limits flags (a hold's
    // reports only).
    PitotStatic pair;
    bool staticInLimits = false;
    bool pitotInLimits = false;
};
using ProgressCallback = std::function<bool(const Progress&)>;

enum class WaitOutcome
{
    Done,
    Stopped, // by the callback or RequestStop; the controller is left as it stood
};

// One module to a pressure and held there.
struct SetRequest
{
    Role role = Role::Static;
    double setPoint = 0.0;
    PressureUnit unit = PressureUnit::InHg;
    double inLimitsPercent = DefaultInLimitsPercent;
    int inLimitsSeconds = DefaultInLimitsSeconds;
    Seconds timeout{600.0}; // for the wait until in limits, on the driver's clock
};

// Both modules, moved together so that they arrive at once (see PlanPairSlew), the set-points sent
// in the order PlanPair gives.
struct PairRequest
{
    PitotStatic setPoints;
    PressureUnit unit = PressureUnit::InHg;
    double inLimitsPercent = DefaultInLimitsPercent;
    int inLimitsSeconds = DefaultInLimitsSeconds;
    Seconds timeout{600.0}; // for the wait until both are in limits
};

struct SetOutcome
{
    WaitOutcome outcome = WaitOutcome::Done;
    // The measured pressure once in limits (or when stopped), per module set.
    std::vector<ModuleStatus> modules;
};

// The overspeed warning test's ramp: the static side held at a pressure altitude while the
// calibrated airspeed rises from a start at a rate, until the caller stops it (the warning heard)
// or it reaches its ceiling (the warning limit and a margin).
inline constexpr double DefaultRampKnotsPerMinute = 5.0;
struct RampRequest
{
    PressureUnit unit = PressureUnit::InHg;
    double altitudeFeet = 0.0;
    double startKnots = 0.0;
    double ceilingKnots = 0.0; // at most the maximum airspeed
    double knotsPerMinute = DefaultRampKnotsPerMinute;
    double inLimitsPercent = DefaultInLimitsPercent;
    int inLimitsSeconds = DefaultInLimitsSeconds;
    Seconds timeout{600.0}; // for the move to the start
};
enum class RampEnd
{
    Stopped,    // by RequestStop or the callback: held where it stood
    AtCeiling,  // reached the ceiling, and held there
    NotStarted, // stopped on the way to the start; the controller left as it stood
};
struct RampOutcome
{
    RampEnd end = RampEnd::Stopped;
    double casKnots = 0.0; // of the measured pressures, as the calculator gives it
    PitotStatic pair;      // measured, in the request's unit
};

// The vertical speed indicator's test: both sides moved together, without airspeed, at a rate of
// pressure altitude (positive a climb) through an altitude (see PlanRateBand).
inline constexpr Seconds DefaultRateSettling{30.0};
inline constexpr Seconds DefaultRateReading{60.0};
struct RateHoldRequest
{
    PressureUnit unit = PressureUnit::InHg;
    double altitudeFeet = 0.0;
    double feetPerMinute = 0.0;
    Seconds settling = DefaultRateSettling;
    Seconds reading = DefaultRateReading;
    double inLimitsPercent = DefaultInLimitsPercent;
    int inLimitsSeconds = DefaultInLimitsSeconds;
    Seconds timeout{600.0}; // for the move to the start
};
// Each poll once the rate meter's window is full; the callback returns false to stop.
struct RateReport
{
    double feetPerMinute = 0.0; // measured over RateWindow
    double altitudeFeet = 0.0;  // the measured static pressure's
    // Within RateBandFor of the set rate for the whole settling time, up to this poll.
    bool held = false;
    Seconds elapsed{0.0}; // since the hold began
    PitotStatic pair;
};
using RateCallback = std::function<bool(const RateReport&)>;
enum class RateHoldEnd
{
    Stopped,    // by RequestStop or the callback: held where it stood
    BandEnded,  // the end of the altitude band reached, and held there
    NotStarted, // stopped on the way to the start; the controller left as it stood
};
struct RateHoldOutcome
{
    RateHoldEnd end = RateHoldEnd::Stopped;
    std::optional<double> feetPerMinute; // measured at the end; none before two readings
    PitotStatic pair;                    // measured at the end, in the request's unit
    std::optional<Seconds> heldAt;       // when the rate was first held
    RateBand band;
};

class Controller
{
public:
    // Clears the controller's queues (*CLS), so that an error left from before is not taken
    // for one of this session's. clock must outlive the controller.
    Controller(std::unique_ptr<Link> link, const Clock& clock, ControllerSettings settings);
    // Close(), its faults swallowed: a destructor cannot report them.
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    int ModuleOf(Role role) const;
    Role RoleOf(int module) const;
    // Whether this session switched the module's control on (and has not switched it off).
    bool UnderControl(Role role) const { return m_switchedOn.count(ModuleOf(role)) != 0; }
    const ControllerSettings& Settings() const { return m_settings; }

    Identity Identify();
    // The module's unit as the controller shows it, and its measured pressure, in-limits flag
    // and control state.
    ModuleStatus Read(Role role);
    // :UNIT[x]:PRES NAME, confirmed by the query.
    void SelectUnit(Role role, PressureUnit unit);
    // The module's control range (sensor 1 or 5) in the unit the module shows.
    ModuleRange ReadRange(Role role);
    // The measured pressure (:SENS[x]:PRES?), and with it the in-limits flag
    // (:SENS[x]:PRES:INL?), in the unit the module shows.
    double ReadPressure(Role role);
    Reading ReadInLimits(Role role);
    // What the error queue holds now, read until "0, No error" (each command that changes a
    // state has its own read already; this is for a front end's diagnostics).
    std::vector<ErrorEntry> ReadErrorQueue();

    // The in-limits band (% of full scale) and time (s), checked against their bounds; and the
    // slew: linear at perSecond (the module's unit per second), or the fastest (MAX) without
    // one. Neither moves a pressure. A set-point goes out only through Set and SetBoth, after
    // their checks; so does control on.
    void SetInLimits(Role role, double percent, int seconds);
    void SetSlew(Role role, std::optional<double> perSecond);

    // Checks, then the set-up (unit, in-limits band and time, no overshoot, slew), the set-point,
    // control on, and the wait until in limits. Throws ControllerError (Refused) before anything
    // that changes a state is sent when a check fails, and when the move would take longer than
    // the time-out at the rate limits.
    SetOutcome Set(const SetRequest& request, const ProgressCallback& progress = {});
    SetOutcome SetBoth(const PairRequest& request, const ProgressCallback& progress = {});

    // Control off (:OUTP[x]:STAT 0).
    void StopControl(Role role);
    // Control off, VENT 1, VENT? polled until 2 (vented), VENT 0. A time-out leaves the vent
    // going, so the pressure still heads for the room's. Refused when the pair after the vent
    // (this side at the room's pressure, the other as it stands) would lie outside the envelope;
    // both sides are watched all through it, and the vent is aborted if the pair leaves it.
    WaitOutcome Vent(Role role, Seconds timeout, const ProgressCallback& progress = {},
                     PressureUnit unit = PressureUnit::Hpa);
    // Go to ground: both sides brought down together, at the rate limits, to the room's pressure
    // (the pitot side never below the static side, the airspeed only falling), then both vented
    // at once. A vent the controller refuses stops the other too, and the message says so.
    // The progress and both modules are in unit (the unit both modules are switched to).
    WaitOutcome VentBoth(Seconds timeout, const ProgressCallback& progress = {},
                         PressureUnit unit = PressureUnit::Hpa);
    // What a set left under control held, and watched as a move is (both modules read each poll,
    // a module that leaves its set-point followed by the other, or switched off when alone),
    // until a stop is asked for (Stopped) or the callback returns false. progress is called
    // every showEvery with both sides. holds says which modules the set put under control.
    struct HoldRequest
    {
        PressureUnit unit = PressureUnit::InHg;
        PitotStatic setPoints;
        bool holdsStatic = true;
        bool holdsPitot = true;
        double inLimitsPercent = DefaultInLimitsPercent;
        Seconds showEvery{1.0};
    };
    WaitOutcome Hold(const HoldRequest& request, const ProgressCallback& progress);
    // The leak test's hold, once the pair is held: static control off, so that the static system
    // holds its own pressure and what it loses is the leak, while the pitot side under control
    // follows it each poll, keeping the impact pressure it had (no airspeed for a leak row), so
    // that the indicator never sees the pitot side below the static side. Runs length on the
    // clock; start and end are the static pressures then, in unit. The static side is then held
    // under control again, where it stands.
    struct LeakOutcome
    {
        WaitOutcome outcome = WaitOutcome::Done;
        double start = 0.0;
        double end = 0.0;
    };
    LeakOutcome LeakHold(PressureUnit unit, Seconds length, const ProgressCallback& progress = {});
    // A stop's hold: each module this session has under control set to its measured pressure,
    // the pitot side kept inside the envelope of the static side's (never below it, never past
    // the maximum airspeed). Control stays on. Returns both sides as read, in unit.
    PitotStatic HoldWhereItStands(PressureUnit unit);
    // The room's pressure in unit: the controller's barometer, or the standard day's without one.
    double RoomPressure(PressureUnit unit);
    // Both modules' measured pressures, in unit.
    PitotStatic ReadPair(PressureUnit unit);

    // The overspeed warning test's ramp. Refused before anything moves: a rate above the
    // airspeed rate limit, a ceiling above the maximum airspeed, a start not below the ceiling,
    // and what SetBoth refuses of the start. The start is reached by SetBoth (progress sees
    // that move), then the pitot side slews linearly toward the ceiling, its rate set anew as the
    // airspeed rises so that the airspeed, not the pressure, rises at the rate; progress sees
    // each poll of the ramp. A stop holds the pitot side where it was read.
    RampOutcome AirspeedRamp(const RampRequest& request, const ProgressCallback& progress = {});
    // The vertical speed indicator's rate hold. Refused before anything moves: a rate of 0 or
    // above the climb rate limit, and a band PlanRateBand refuses (between the room's pressure
    // and the maximum altitude). The start is reached by SetBoth (progress sees that move), then
    // both sides slew linearly toward the band's end, their rate set anew as the altitude
    // changes; report sees the measured rate each poll. A stop holds both where they were read.
    RateHoldOutcome HoldVerticalRate(const RateHoldRequest& request, const RateCallback& report,
                                     const ProgressCallback& progress = {});

    // Any thread: the wait in progress (or the next one) returns Stopped within about 100 ms.
    void RequestStop() { m_stopRequested = true; }

    // Control off on each module this session switched on, confirmed by reading it back, then
    // :LOC (the front panel back). With the link lost it is opened again once (within
    // ReconnectTimeout) to do so. Returns what the user must be told: which modules it switched
    // off, or which may still be under control. Safe to call twice; the second call does
    // nothing.
    std::vector<std::string> Close();
    // The modules Close could not confirm off: a way out that is not safe.
    const std::vector<int>& LeftUnderControl() const { return m_leftOn; }

private:
    struct Reply
    {
        std::string line; // the whole reply, for messages
        std::string data; // the text after its header
    };

    // line sent, and the reply read when withReply; a link's fault named after line.
    std::string Exchange(const std::string& line, bool withReply);
    Reply RawQuery(const std::string& line);
    // RawQuery; a time-out also says what the error queue then holds (a query the controller
    // did not take gets an entry there instead of a reply).
    Reply QueryUnchecked(const std::string& line);
    // QueryUnchecked, then the error queue read, so that an error is named after the query
    // that caused it (ControllerError, Reported).
    Reply Query(const std::string& line);
    // The error queue read until empty; its entries make a ControllerError (Reported) naming
    // sent.
    void CheckErrors(const std::string& sent);
    // :SENS[x]:PRES:INL? without the error queue's read (the pair's reads share one).
    Reading InLimitsOf(Role role);
    // A command that changes a state, then the error queue read until empty; its entries make
    // a ControllerError (Reported).
    void Command(const std::string& line);
    // The entries of the error queue up to "0, No error"; sent names the command they follow.
    std::vector<ErrorEntry> ReadErrors(const std::string& sent);
    [[noreturn]] void Garbled(const std::string& sent, const std::string& reply);
    double Number(const std::string& sent, const Reply& reply, std::string_view field);

    // A move watched until the modules waited for are in limits: both modules read each poll,
    // and a module that leaves its path followed by the other (see Follow).
    struct Move
    {
        PressureUnit unit = PressureUnit::Hpa;
        MoveShape shape;
        std::vector<Role> waitFor;
        Seconds timeout{600.0};
        // The two modules' in-limits bands and slews together, in unit: with the time between
        // two reads they make the lead (see LeadFor).
        double bands = 0.0;
        double perSecond = 0.0;
        Seconds startUnsure{0.0}; // see PairStart
        ModuleRange ranges[2];
    };
    WaitOutcome Watch(const Move& move, const ProgressCallback& progress);
    // Both sides read; readings gets each module's reading (in unit).
    PitotStatic ReadPairIn(PressureUnit unit, const std::optional<PressureUnit> (&shown)[2],
                           Reading (&readings)[2]);
    // The other side follows a stray module until the pair is at rest inside the envelope (or
    // for FollowTime), then the move ends: a ControllerError (Envelope) saying what happened,
    // both sides' pressures and what is still under control. A module moved alone has no
    // follower: its control is switched off where it stands.
    [[noreturn]] void Follow(const Move& move, const Stray& stray, PitotStatic now, double lead,
                             const ProgressCallback& progress);
    // "still under control: module 1 (static) and module 2 (pitot)", read back from the
    // controller.
    std::string UnderControlText();
    // How far a module may stand off its path (see FindStray), reads apart.
    double LeadFor(const Move& move, Seconds apart) const;
    // Both modules to target together, the set-points going out in the order that keeps the pair
    // sound between them; toGround takes pressures that stand reversed back together as well.
    SetOutcome MovePair(const PairRequest& request, bool toGround,
                        const ProgressCallback& progress);
    Envelope EnvelopeIn(PressureUnit unit) const;
    // Refused when the controller could not move at perSecond (unit per second) at all.
    void CheckSlew(Role role, double perSecond, PressureUnit unit);
    // The unit each module shows, refused when Velmora does not convert it.
    void ShownUnits(std::optional<PressureUnit> (&shown)[2]);
    // A ramp's or a rate hold's stop: the set-points sent where the pair was read, in the order
    // that keeps the pitot side at or above the static side while the other still moves.
    void HoldRamp(PressureUnit unit, const PitotStatic& now, double ceilingTotal);
    void HoldRate(const PitotStatic& now, bool climb);
    // One side vented alone, or both at once, watched in unit.
    WaitOutcome VentRoles(const std::vector<Role>& roles, Seconds timeout,
                          const ProgressCallback& progress, PressureUnit unit);

    std::string UnitName(Role role);
    // The range and the measured pressure in unit, converted from the unit the module shows
    // (a module showing a unit Velmora does not convert is switched to unit first for its range;
    // the other module's pressure is refused then, as its unit is not this session's to change).
    ModuleRange RangeIn(Role role, PressureUnit unit);
    double PressureIn(Role role, PressureUnit unit);

    void CheckRequestNumbers(double setPoint, double inLimitsPercent, int inLimitsSeconds,
                             Seconds timeout);
    void CheckSetPoint(Role role, double setPoint, PressureUnit unit, const ModuleRange& range);
    // The linear slew rate of a move from -> to under the technician's limit, or none (MAX).
    std::optional<double> SlewFor(Role role, PressureUnit unit, double from, double to,
                                  double staticHeld);
    void Prepare(Role role, PressureUnit unit, double inLimitsPercent, int inLimitsSeconds,
                 std::optional<double> slewPerSecond);
    void Start(Role role, double setPoint);
    // The set-points first, in order, then control on in the same order: the two modules start
    // to move as close together as the link allows.
    struct PairStart
    {
        Seconds later{0.0}; // how much later the second came on
        // How far either start may be off that: a module starts when the controller takes its
        // command, somewhere between the write and the answer to the error check after it.
        Seconds unsure{0.0};
    };
    PairStart StartPair(Role first, const PitotStatic& target);
    // Sleeps duration on the clock in slices, so that a stop request is seen; false if one was.
    bool Pause(Seconds duration);
    bool TakeStop() { return m_stopRequested.exchange(false); }
    // The link opened again by its name after it was lost; false, and said, when it cannot be.
    bool Reconnect(std::vector<std::string>& notes);
    // Control off on the module, and whether the controller reads it back off.
    bool ControlOff(int module);
    std::string ModuleText(Role role) const;

    std::unique_ptr<Link> m_link;
    const Clock& m_clock;
    ControllerSettings m_settings;
    std::set<int> m_switchedOn; // modules this session put under control
    std::vector<int> m_leftOn;  // what Close could not switch off
    std::atomic<bool> m_stopRequested{false};
    bool m_lost = false;
    bool m_closed = false;
};

// Opens the link named so and clears the controller's queues: the front ends' one way in.
std::unique_ptr<Controller> Connect(const std::string& linkName, const Clock& clock,
                                    ControllerSettings settings,
                                    Seconds connectTimeout = DefaultConnectTimeout);

} // namespace controller
