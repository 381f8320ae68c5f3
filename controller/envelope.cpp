#include "controller/envelope.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace controller {

namespace {

double SlackIn(PressureUnit unit)
{
    return MeasuredReversalSlackHpa / HpaPer(unit);
}

double Clamped(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

double ValueOf(const PitotStatic& pair, Role role)
{
    return role == Role::Static ? pair.staticPressure : pair.pitotPressure;
}

// How far a moving module has come along its way, and what its progress is: the time it has
// moved for at its planned rate, or the share of its way without one.
struct Way
{
    double length = 0.0; // the whole way, positive
    double moved = 0.0;  // 0 .. length
    double rate = 0.0;
    double start = 0.0; // seconds after the first module's start
    // The time since the first start its way stands for, or the share of its way.
    double Progress() const { return rate > 0.0 ? start + moved / rate : moved / length; }
    // Where it stands at another module's progress.
    double At(double progress) const
    {
        return std::min(length,
                        rate > 0.0 ? std::max(progress - start, 0.0) * rate : progress * length);
    }
};

Way WayOf(const MoveShape& move, const PitotStatic& now, Role role)
{
    const double travel = ValueOf(move.to, role) - ValueOf(move.from, role);
    Way way;
    way.length = std::fabs(travel);
    way.moved = Clamped((ValueOf(now, role) - ValueOf(move.from, role)) * (travel < 0 ? -1 : 1),
                        0.0, way.length);
    way.rate = ValueOf(move.perSecond, role);
    way.start = ValueOf(move.startedAt, role);
    return way;
}

} // namespace

std::string PairText(const PitotStatic& pair, PressureUnit unit)
{
    const double impact = pair.pitotPressure - pair.staticPressure;
    std::string text = "static " + PressureText(pair.staticPressure, unit) + ", pitot " +
                       PressureText(pair.pitotPressure, unit) + ", " +
                       core::FixedText(PressureAltitudeFeet(unit, pair.staticPressure), 0) +
                       " ft, ";
    if (impact < 0.0) {
        return text + "the pitot side " + PressureText(-impact, unit) + " below the static side";
    }
    return text + core::FixedText(AirspeedKnots(unit, impact), 0) + " kt";
}

std::optional<std::string> CheckPair(const PitotStatic& pair, const Envelope& envelope,
                                     const std::string& what)
{
    const PressureUnit unit = envelope.unit;
    const double impact = pair.pitotPressure - pair.staticPressure;
    if (impact < -SlackIn(unit)) {
        return what + " would put the pitot side " + PressureText(-impact, unit) +
               " below the static side (" + PairText(pair, unit) + ")";
    }
    if (impact > ImpactPressureAt(unit, envelope.maxAirspeedKnots)) {
        return what + " would put " + core::FixedText(AirspeedKnots(unit, impact), 0) +
               " kt across the indicator, above the maximum airspeed of " +
               core::NumberText(envelope.maxAirspeedKnots) + " kt (" + PairText(pair, unit) + ")";
    }
    return std::nullopt;
}

std::optional<Stray> FindStray(const MoveShape& move, const PitotStatic& now, double lead,
                               const Envelope& envelope)
{
    const double travel[2] = {move.to.staticPressure - move.from.staticPressure,
                              move.to.pitotPressure - move.from.pitotPressure};
    const bool controls[2] = {move.controlsStatic, move.controlsPitot};
    const Role roles[2] = {Role::Static, Role::Pitot};
    bool moving[2] = {false, false};
    // How far each module stands past its target, the way it travels (off it either way for one
    // that holds).
    double beyond[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        moving[i] = controls[i] && std::fabs(travel[i]) > lead;
        if (!controls[i]) {
            continue;
        }
        const double off = ValueOf(now, roles[i]) - ValueOf(move.to, roles[i]);
        beyond[i] = moving[i] ? (travel[i] > 0.0 ? off : -off) : std::fabs(off);
        if (beyond[i] > lead) {
            return Stray{Stray::Kind::Overshoot, roles[i]};
        }
    }
    // How far the module further along is ahead of the other, in its own pressure: positive when
    // the static module is ahead (the pitot module lags). A module at the end of its way is
    // ahead of nothing.
    double ahead = 0.0;
    if (moving[0] && moving[1]) {
        const Way ways[2] = {WayOf(move, now, Role::Static), WayOf(move, now, Role::Pitot)};
        const bool arrived[2] = {ways[0].length - ways[0].moved <= lead,
                                 ways[1].length - ways[1].moved <= lead};
        const double staticAhead =
            arrived[1] ? 0.0 : ways[0].moved - ways[0].At(ways[1].Progress());
        const double pitotAhead = arrived[0] ? 0.0 : ways[1].moved - ways[1].At(ways[0].Progress());
        ahead = staticAhead > pitotAhead ? std::max(staticAhead, 0.0) : -std::max(pitotAhead, 0.0);
    }
    if (std::fabs(ahead) > lead) {
        return Stray{Stray::Kind::Lags, ahead > 0.0 ? Role::Pitot : Role::Static};
    }
    if (!CheckPair(now, envelope, {})) {
        return std::nullopt;
    }
    // Outside the envelope before either rule above: the fault is the one showing most.
    const int past = beyond[0] >= beyond[1] ? 0 : 1;
    if (beyond[past] > 0.0 && (moving[past] || ahead == 0.0)) {
        return Stray{Stray::Kind::Overshoot, roles[past]};
    }
    if (ahead != 0.0) {
        return Stray{Stray::Kind::Lags, ahead > 0.0 ? Role::Pitot : Role::Static};
    }
    // Neither module is clearly at fault: the airspeed follows the altitude, as on a flight.
    return Stray{Stray::Kind::Breach, move.controlsPitot ? Role::Static : Role::Pitot};
}

double FollowPoint(const MoveShape& move, const PitotStatic& now, const Stray& stray,
                   const Envelope& envelope)
{
    const Role leader = stray.module;
    const Role follower = leader == Role::Static ? Role::Pitot : Role::Static;
    const double highest = ImpactPressureAt(envelope.unit, envelope.maxAirspeedKnots);
    double impact = move.to.pitotPressure - move.to.staticPressure;
    if (stray.kind == Stray::Kind::Lags) {
        // The point of the way the leader has reached.
        const Way led = WayOf(move, now, leader);
        const Way follows = WayOf(move, now, follower);
        const double travel = ValueOf(move.to, follower) - ValueOf(move.from, follower);
        const double point =
            ValueOf(move.from, follower) + (travel < 0 ? -1.0 : 1.0) * follows.At(led.Progress());
        impact = follower == Role::Pitot ? point - now.staticPressure : now.pitotPressure - point;
    } else if (stray.kind == Stray::Kind::Breach) {
        impact = now.pitotPressure - now.staticPressure;
    }
    impact = Clamped(impact, 0.0, highest);
    return follower == Role::Pitot ? now.staticPressure + impact : now.pitotPressure - impact;
}

} // namespace controller
