// The safety envelope of a pitot-static pair on the bench, and what the driver watches for while
// a pressure moves: the pitot pressure at or above the static one (within the sensors' offsets),
// the airspeed across the indicator no higher than the technician allows, the static pressure no
// higher in altitude than the sheet allows. Pure functions of numbers, so that each rule is
// tested without a link; a refusal or a breach is a sentence for the user.
#pragma once

#include "controller/safety.h"

#include <optional>
#include <string>

namespace controller {

// The highest calibrated airspeed put across the indicator unless the technician gives another:
// past the top of the dial of the airspeed indicators a general bench sees, below the end of
// any sheet's airspeed tests, so that a slip of a digit stops before it reaches a stop pin.
inline constexpr double DefaultMaxAirspeedKnots = 450.0;
// No airspeed indicator on a pitot-static bench reads beyond this; a larger limit is a slip.
inline constexpr double MostMaxAirspeedKnots = 1000.0;

// What every state of the pair must keep.
struct Envelope
{
    PressureUnit unit = PressureUnit::Hpa;
    double maxAirspeedKnots = DefaultMaxAirspeedKnots;
};

// A pair of pressures outside the envelope: nullopt when inside. what names the state ("the
// target", "the pair after the vent") for the message.
std::optional<std::string> CheckPair(const PitotStatic& pair, const Envelope& envelope,
                                     const std::string& what);

// "static 697.0 hPa, pitot 814.6 hPa, 10000 ft, 250 kt" (or "pitot 3.2 hPa below static").
std::string PairText(const PitotStatic& pair, PressureUnit unit);

// A module that has left the path of a move: one that lags the other (the other is further along
// its own way by more than the lead) or goes past its target by more than the lead, or a pair
// outside the envelope.
struct Stray
{
    enum class Kind
    {
        Lags,      // does not follow its slew
        Overshoot, // beyond its set-point
        Breach,    // the pair outside the envelope, neither module clearly at fault
    };
    Kind kind = Kind::Lags;
    Role module = Role::Static; // the one at fault; the other follows it
};

// The move from -> to, with measured now. lead (in the envelope's unit) is how far a module may
// stand off its path before the other follows it: the sensors' offsets, the in-limits bands and
// what the two modules move between two reads. watched says which modules the move controls
// (an uncontrolled module is only held to the envelope).
struct MoveShape
{
    PitotStatic from;
    PitotStatic to;
    bool controlsStatic = true;
    bool controlsPitot = true;
    // The planned slews (unit per second): a module's progress is the time it has moved for at
    // its rate, so that one given a least rate to settle is not taken to be ahead. Without
    // them (0), progress is the share of each module's way.
    PitotStatic perSecond{0.0, 0.0};
    // When each module's control came on, in seconds after the first (the link's time between
    // the two), so that the one started first is not taken to be ahead.
    PitotStatic startedAt{0.0, 0.0};
};
std::optional<Stray> FindStray(const MoveShape& move, const PitotStatic& now, double lead,
                               const Envelope& envelope);

// Where the follower of a stray module is sent so that the pair stands on the move's path again
// (a module that lags) or keeps the impact pressure of the target (one that overshoots), inside
// the envelope in either case. The leader's measured pressure is now's.
double FollowPoint(const MoveShape& move, const PitotStatic& now, const Stray& stray,
                   const Envelope& envelope);

} // namespace controller
