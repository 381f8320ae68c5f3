// The bench procedures on top of the driver's commands: one module or both moved to a pressure
// and watched until held, the vents and go to ground. Every one reads both modules each poll and
// keeps the pair inside the envelope (controller/envelope.h) all the way.
#include "controller/controller.h"
#include "controller/driver_detail.h"
#include "controller/replies.h"

#include <algorithm>
#include <cmath>

namespace controller {

namespace {

Role OtherOf(Role role)
{
    return role == Role::Static ? Role::Pitot : Role::Static;
}

// The result refers into the pair passed in, so assigning through it changes the caller's copy.
// Set builds its end pair that way, and HoldWhereItStands clamps its set-points in place.
double& SideOf(PitotStatic& pair, Role role)
{
    return role == Role::Static ? pair.staticPressure : pair.pitotPressure;
}

// Static is 0 and pitot 1 in each two-element array here. MovePair and Hold fill move.ranges by
// bare number, so a change of this order must reach them too.
int IndexOf(Role role)
{
    return role == Role::Static ? 0 : 1;
}

// A module at rest inside the envelope is taken as settled once it has stayed so this long.
constexpr Seconds SettledFor{2.0};

// Opens with a semicolon because it is joined to the end of CheckPair's refusal. Only the
// procedures that move one side alone, Set and Vent, add it.
const std::string BothOrGround = "; move both sides together or go to ground";

} // namespace

Envelope Controller::EnvelopeIn(PressureUnit unit) const
{
    return {unit, m_settings.limits.maxAirspeedKnots};
}

// The result is the tolerance, in the move's unit, that FindStray gets before a module counts as
// strayed. With a poll interval of 0.25 s, reads 0.25 s apart, a start unsure by 0.1 s and 2
// hPa/s, the motion term is (0.5 + 0.1) * 2 = 1.2 hPa; reads 1 s apart raise it to 4.2 hPa. The
// poll interval is the floor because the first read of a loop comes almost at once after its
// start.
double Controller::LeadFor(const Move& move, Seconds apart) const
{
    // The sensors' offsets and the in-limits bands, and what the modules move between two reads
    // and the next (half a second at the poll interval): a slow link reads less often, and each
    // read then finds the modules further along. A start known only to within a busy link's
    // exchange puts the planned path off by as much.
    return MeasuredReversalSlackHpa / HpaPer(move.unit) + move.bands +
           (2.0 * std::max(apart, m_settings.pollInterval) + move.startUnsure).count() *
               move.perSecond;
}

// Both entries of shown must hold a unit, since they are dereferenced unchecked; Watch and Hold
// refuse the job beforehand when one is empty. The pressures left in readings are already
// converted to the unit asked for, while the in-limits flags are as the modules gave them.
PitotStatic Controller::ReadPairIn(PressureUnit unit, const std::optional<PressureUnit> (&shown)[2],
                                   Reading (&readings)[2])
{
    PitotStatic pair;
    for (Role role : {Role::Static, Role::Pitot}) {
        Reading& reading = readings[IndexOf(role)];
        reading = InLimitsOf(role);
        const std::optional<PressureUnit> from = shown[IndexOf(role)];
        // The conversion goes through hPa: 2 psi asked for in hPa is 2 * 68.95 / 1, about 137.9.
        // Equal units skip the arithmetic, so the value stays exactly as read, free of rounding.
        reading.pressure =
            *from == unit ? reading.pressure : reading.pressure * HpaPer(*from) / HpaPer(unit);
        SideOf(pair, role) = reading.pressure;
    }
    // One read of the error queue for the two queries: both modules within the poll interval
    // on a 9600 baud line.
    CheckErrors(":SENS" + Suffix(ModuleOf(Role::Static)) + ":PRES:INL? and :SENS" +
                Suffix(ModuleOf(Role::Pitot)) + ":PRES:INL?");
    return pair;
}

// Braced initialisers are evaluated left to right, so the static side is always queried first. The
// two values are therefore taken one after the other, not at the same instant.
PitotStatic Controller::ReadPair(PressureUnit unit)
{
    return {PressureIn(Role::Static, unit), PressureIn(Role::Pitot, unit)};
}

double Controller::RoomPressure(PressureUnit unit)
{
    // The barometer is read through the static module (zero when none is fitted), the
    // controller's SCPI manual, p. 4-56.
    const std::string query = ":SENS" + Suffix(ModuleOf(Role::Static)) + ":PRES:BAR?";
    const Reply reply = Query(query);
    const double barometer = Number(query, reply, reply.data);
    // The barometer's figure is taken to be in the unit the static module shows, so without a
    // known unit it cannot be converted. The standard room pressure then stands in for it, as it
    // does for a reading of zero or less.
    const std::optional<PressureUnit> shown = PressureUnitByControllerName(UnitName(Role::Static));
    if (barometer <= 0.0 || !shown) {
        return StandardRoomHpa / HpaPer(unit);
    }
    return barometer * HpaPer(*shown) / HpaPer(unit);
}

// Asks the modules themselves rather than relying on m_switchedOn, so the text tells their state
// at the time of the error. That costs two more queries, made while the caller is still building
// its exception message.
std::string Controller::UnderControlText()
{
    std::string text;
    for (Role role : {Role::Static, Role::Pitot}) {
        const std::string query = ":OUTP" + Suffix(ModuleOf(role)) + ":STAT?";
        const Reply reply = Query(query);
        const std::optional<bool> on = ReplyFlag(reply.data);
        if (!on) {
            Garbled(query, reply.line);
        }
        if (*on) {
            text += (text.empty() ? "" : " and ") + ModuleText(role);
        }
    }
    return text.empty() ? "nothing is under control" : "still under control: " + text;
}

// The other side is taken to stay where it is, so both the end pair and the slew are worked out
// from its present reading. The checks run from the request's own numbers to those that need the
// modules' ranges and pressures, and only then do Prepare, Start and Watch follow.
SetOutcome Controller::Set(const SetRequest& request, const ProgressCallback& progress)
{
    const Role role = request.role;
    const PressureUnit unit = request.unit;
    CheckRequestNumbers(request.setPoint, request.inLimitsPercent, request.inLimitsSeconds,
                        request.timeout);
    if (role == Role::Static) {
        if (std::optional<std::string> refusal =
                CheckStaticAltitude(request.setPoint, unit, m_settings.limits.maxAltitudeFeet)) {
            Refuse(*refusal);
        }
    }
    if (TakeStop()) {
        return {WaitOutcome::Stopped, {}};
    }
    // Only queries until every check has passed.
    const ModuleRange range = RangeIn(role, unit);
    CheckSetPoint(role, request.setPoint, unit, range);
    const Role otherRole = OtherOf(role);
    const double other = PressureIn(otherRole, unit);
    if (std::optional<std::string> refusal =
            CheckAgainstOther(role, request.setPoint, other, unit)) {
        Refuse(*refusal);
    }
    PitotStatic after;
    SideOf(after, role) = request.setPoint;
    SideOf(after, otherRole) = other;
    if (std::optional<std::string> refusal = CheckPair(
            after, EnvelopeIn(unit),
            std::string(RoleName(role)) + " set-point " + PressureText(request.setPoint, unit) +
                " with the " + std::string(RoleName(otherRole)) + " side as it stands")) {
        Refuse(*refusal + BothOrGround);
    }
    const double from = PressureIn(role, unit);
    std::optional<double> slew;
    // Without a rate limit for this side slew stays empty: Prepare is told so, the duration is not
    // checked against the time-out, and the move's perSecond becomes zero, which leaves LeadFor no
    // motion term.
    if ((role == Role::Static && m_settings.limits.climbFeetPerMinute) ||
        (role == Role::Pitot && m_settings.limits.airspeedKnotsPerMinute)) {
        slew = SlewFor(role, unit, from, request.setPoint, other);
        // A change of 100 hPa at 2 hPa/s takes 50 s and is refused under a time-out of 40 s.
        // Rounding up is for the message only; the comparison uses the exact figure.
        const double seconds = std::fabs(request.setPoint - from) / *slew;
        if (seconds > request.timeout.count()) {
            Refuse("at the rate limit the move takes " + SecondsText(Seconds(std::ceil(seconds))) +
                   ", longer than the time-out of " + SecondsText(request.timeout));
        }
    }

    Prepare(role, unit, request.inLimitsPercent, request.inLimitsSeconds, slew);
    if (TakeStop()) {
        return {WaitOutcome::Stopped, {}};
    }
    Start(role, request.setPoint);
    Move move;
    move.unit = unit;
    // The uncontrolled side has the same pressure in from and to, so the planned shape has it
    // standing still while the chosen side travels.
    SideOf(move.shape.from, role) = from;
    SideOf(move.shape.from, otherRole) = other;
    move.shape.to = after;
    move.shape.controlsStatic = role == Role::Static;
    move.shape.controlsPitot = role == Role::Pitot;
    move.waitFor = {role};
    move.timeout = request.timeout;
    // The band is a share of the module's upper range, not of the set-point: 0.1 percent of a 1000
    // hPa module is 1 hPa, whatever the target.
    move.bands = request.inLimitsPercent / 100.0 * range.upper;
    move.perSecond = slew.value_or(0.0);
    // One range is enough here. Follow reads the range of the following module only when that
    // module is controlled, and in this move that can be no other than this role.
    move.ranges[IndexOf(role)] = range;
    SetOutcome outcome;
    outcome.outcome = Watch(move, progress);
    // Read anew after Watch, so the outcome carries the module's state even when the move was
    // stopped part way.
    outcome.modules.push_back(Read(role));
    return outcome;
}

SetOutcome Controller::SetBoth(const PairRequest& request, const ProgressCallback& progress)
{
    const PressureUnit unit = request.unit;
    const PitotStatic& target = request.setPoints;
    CheckRequestNumbers(target.staticPressure, request.inLimitsPercent, request.inLimitsSeconds,
                        request.timeout);
    CheckRequestNumbers(target.pitotPressure, request.inLimitsPercent, request.inLimitsSeconds,
                        request.timeout);
    if (target.pitotPressure < target.staticPressure) {
        // PlanPair is called only for the wording of its refusal. The dereference relies on it
        // refusing every target whose pitot side lies below the static side, so the two conditions
        // must stay in step.
        Refuse(*PlanPair(target, target, unit).refusal);
    }
    if (std::optional<std::string> refusal =
            CheckStaticAltitude(target.staticPressure, unit, m_settings.limits.maxAltitudeFeet)) {
        Refuse(*refusal);
    }
    if (std::optional<std::string> refusal = CheckPair(target, EnvelopeIn(unit), "the target")) {
        Refuse(*refusal);
    }
    return MovePair(request, false, progress);
}

// Shared by SetBoth and VentBoth. With toGround set, a refusal from PlanPair does not end the move
// but only settles which side starts first, since a pair that already stands badly must still be
// able to come down.
SetOutcome Controller::MovePair(const PairRequest& request, bool toGround,
                                const ProgressCallback& progress)
{
    const PressureUnit unit = request.unit;
    const PitotStatic& target = request.setPoints;
    if (TakeStop()) {
        return {WaitOutcome::Stopped, {}};
    }
    // Only queries until every check has passed.
    const ModuleRange staticRange = RangeIn(Role::Static, unit);
    CheckSetPoint(Role::Static, target.staticPressure, unit, staticRange);
    const ModuleRange pitotRange = RangeIn(Role::Pitot, unit);
    CheckSetPoint(Role::Pitot, target.pitotPressure, unit, pitotRange);
    const PitotStatic now = ReadPair(unit);
    PairPlan plan = PlanPair(now, target, unit);
    if (plan.refusal && !toGround) {
        Refuse(*plan.refusal);
    }
    if (plan.refusal) {
        // Pressures that stand reversed come back together on the way down: the pitot side
        // first, up towards the static side.
        plan.first = Role::Pitot;
    }
    // A module that barely moves (within its in-limits band) still crosses its band within a
    // second or so. One that moves further keeps its share of the common time: a floor there
    // would bring it to its target early, out of step with the other side (on a slow climb to a
    // row without airspeed, the pitot side tens of hPa below the static side).
    const auto least = [&](const ModuleRange& range, double change) {
        // With a 1000 hPa range and 0.1 percent the band is 1 hPa. A change of 0.4 hPa then gets a
        // floor of at least 1 hPa/s and is over in under half a second, while a change of 50 hPa
        // gets only LeastSlewPerSecond.
        const double band = request.inLimitsPercent / 100.0 * range.upper;
        return std::fabs(change) <= band ? std::max(band, LeastSlewPerSecond) : LeastSlewPerSecond;
    };
    const SafetyLimits& limits = m_settings.limits;
    // Unlike Set, a pair move always has a slew: where no limit is configured the defaults step
    // in, because the two sides can only keep in step when both rates are known.
    const PairSlew slew = PlanPairSlew(
        unit, now, target, limits.climbFeetPerMinute.value_or(DefaultPairClimbFeetPerMinute),
        limits.airspeedKnotsPerMinute.value_or(DefaultPairAirspeedKnotsPerMinute),
        {least(staticRange, target.staticPressure - now.staticPressure),
         least(pitotRange, target.pitotPressure - now.pitotPressure)});
    if (slew.seconds > request.timeout.count()) {
        Refuse("at the rate limits the move takes " +
               SecondsText(Seconds(std::ceil(slew.seconds))) + ", longer than the time-out of " +
               SecondsText(request.timeout));
    }

    // Both modules are prepared before either is started, so the delay between the two starts is
    // down to StartPair alone and not to the slower exchange of settings.
    Prepare(Role::Static, unit, request.inLimitsPercent, request.inLimitsSeconds,
            slew.staticPerSecond);
    Prepare(Role::Pitot, unit, request.inLimitsPercent, request.inLimitsSeconds,
            slew.pitotPerSecond);
    if (TakeStop()) {
        return {WaitOutcome::Stopped, {}};
    }
    const PairStart start = StartPair(plan.first, target);
    const double later = start.later.count();
    Move move;
    move.unit = unit;
    // The delays tell the planned path when each side sets off. If the static side goes first and
    // the other follows 0.2 s later, they are 0.0 for static and 0.2 for pitot.
    move.shape = {
        now,
        target,
        true,
        true,
        {slew.staticPerSecond, slew.pitotPerSecond},
        {plan.first == Role::Static ? 0.0 : later, plan.first == Role::Pitot ? 0.0 : later}};
    // The order matters to Watch: it reports progress in this order, and on a time-out it names
    // the first module in the list that is not in limits.
    move.waitFor = {plan.first, OtherOf(plan.first)};
    move.timeout = request.timeout;
    // Bands and rates are added up because the gap between the sides depends on both modules.
    // Bands of 1 and 2 hPa can put it off by 3 hPa, and sides moving in opposite directions change
    // it at the sum of their rates.
    move.bands = request.inLimitsPercent / 100.0 * (staticRange.upper + pitotRange.upper);
    move.perSecond = slew.staticPerSecond + slew.pitotPerSecond;
    move.startUnsure = start.unsure;
    move.ranges[0] = staticRange;
    move.ranges[1] = pitotRange;
    SetOutcome outcome;
    outcome.outcome = Watch(move, progress);
    outcome.modules.push_back(Read(Role::Static));
    outcome.modules.push_back(Read(Role::Pitot));
    return outcome;
}

// Sleeps in slices of at most WaitSlice so that a stop is noticed within about one slice. It only
// looks at the stop flag and leaves it as it is, so a caller can still find the request with
// TakeStop. A duration of zero or less returns true at once unless a stop is pending.
bool Controller::Pause(Seconds duration)
{
    const Seconds end = m_clock.Now() + duration;
    for (;;) {
        if (m_stopRequested) {
            return false;
        }
        const Seconds left = end - m_clock.Now();
        if (left.count() <= 0.0) {
            return true;
        }
        m_clock.SleepFor(std::min(left, WaitSlice));
    }
}

WaitOutcome Controller::Watch(const Move& move, const ProgressCallback& progress)
{
    const Envelope envelope = EnvelopeIn(move.unit);
    std::optional<PressureUnit> shown[2];
    // The unit names are asked for once, ahead of the loop, which spares two queries at each poll.
    // The conversions in ReadPairIn rest on the modules keeping these units for the whole move.
    for (Role role : {Role::Static, Role::Pitot}) {
        const std::string name = UnitName(role);
        shown[IndexOf(role)] = PressureUnitByControllerName(name);
        if (!shown[IndexOf(role)]) {
            Refuse(ModuleText(role) + " shows its pressure in " + Printable(name) +
                   ", which Velmora does not convert; select inHg, psi, hPa, mbar or mmHg on it");
        }
    }
    const Seconds start = m_clock.Now();
    Seconds lastRead = start;
    for (;;) {
        if (TakeStop()) {
            return WaitOutcome::Stopped;
        }
        Reading readings[2];
        const PitotStatic now = ReadPairIn(move.unit, shown, readings);
        const Seconds elapsed = m_clock.Now() - start;
        const double lead = LeadFor(move, m_clock.Now() - lastRead);
        lastRead = m_clock.Now();
        // Tested before the in-limits flags, so a pair that has strayed is never reported as done.
        // Follow always ends in an exception, so nothing below runs after it.
        if (std::optional<Stray> stray = FindStray(move.shape, now, lead, envelope)) {
            Follow(move, *stray, now, lead, progress);
        }
        bool held = true;
        for (Role role : move.waitFor) {
            const Reading& reading = readings[IndexOf(role)];
            held = held && reading.inLimits;
            if (progress && !progress({role, reading.pressure, reading.inLimits, elapsed, now})) {
                return WaitOutcome::Stopped;
            }
        }
        // Judged ahead of the time-out: a module that comes into limits on the very last poll
        // still counts as done, even if that read ended after the time-out.
        if (held) {
            return WaitOutcome::Done;
        }
        if (elapsed >= move.timeout) {
            Role late = move.waitFor.front();
            for (Role role : move.waitFor) {
                if (!readings[IndexOf(role)].inLimits) {
                    late = role;
                    break;
                }
            }
            throw ControllerError(Kind::Timeout,
                                  ":SENS" + Suffix(ModuleOf(late)) +
                                      ":PRES:INL?: " + ModuleText(late) +
                                      " was not in limits within " + SecondsText(move.timeout) +
                                      " (" + PairText(now, move.unit) + "); " + UnderControlText());
        }
        // The result can be ignored because the loop starts with TakeStop. The last wait is cut
        // short to meet the time-out: at 9.9 s of 10 s it lasts 0.1 s, not a whole poll interval.
        Pause(std::min(m_settings.pollInterval, move.timeout - elapsed));
    }
}

// Never returns normally: it brings the pair together as far as it can and then throws an Envelope
// error. The stray module is the leader, and the other one is moved to suit it. The pair is taken
// by value because it is read afresh while the follower moves.
void Controller::Follow(const Move& move, const Stray& stray, PitotStatic now, double lead,
                        const ProgressCallback& progress)
{
    const Envelope envelope = EnvelopeIn(move.unit);
    const Role leader = stray.module;
    const Role follower = OtherOf(leader);
    const bool controls[2] = {move.shape.controlsStatic, move.shape.controlsPitot};
    const std::string fault =
        stray.kind == Stray::Kind::Lags        ? ModuleText(leader) + " did not follow its slew"
        : stray.kind == Stray::Kind::Overshoot ? ModuleText(leader) + " went past its set-point"
                                               : "the pair left the safety envelope";
    std::string done;
    if (!controls[IndexOf(follower)]) {
        // Moved alone: nothing to follow with, so the module stops where it stands.
        if (controls[IndexOf(leader)]) {
            StopControl(leader);
            done = "control switched off on " + ModuleText(leader) + " where it stood";
        }
        now = ReadPair(move.unit);
    } else {
        // A module that went past its set-point still has that set-point in force, so it is left
        // to come back by itself and gets no new command.
        if (stray.kind != Stray::Kind::Overshoot) {
            // Held where it stands: the rest of the way is not the follower's to guess.
            Command(":SOUR" + Suffix(ModuleOf(leader)) + " " +
                    Decimal(leader == Role::Static ? now.staticPressure : now.pitotPressure));
        }
        const ModuleRange& range = move.ranges[IndexOf(follower)];
        const double leaderSet =
            stray.kind == Stray::Kind::Lags
                ? (leader == Role::Static ? now.staticPressure : now.pitotPressure)
                : (leader == Role::Static ? move.shape.to.staticPressure
                                          : move.shape.to.pitotPressure);
        const Seconds start = m_clock.Now();
        Seconds settledSince = start;
        std::optional<double> sent;
        for (;;) {
            double point = FollowPoint(move.shape, now, stray, envelope);
            // FollowPoint works from the move's shape and the envelope, so its answer is clipped
            // to what the following module can produce before it is sent.
            point = std::max(range.lower, std::min(point, range.upper));
            // The first pass always sends, as nothing has been sent yet. After that a command goes
            // out only when the point has really moved, which keeps a slow line free for the
            // pressure reads.
            if (!sent || std::fabs(point - *sent) > 1e-7) {
                Command(":SOUR" + Suffix(ModuleOf(follower)) + " " + Decimal(point));
                if (!sent) {
                    // As fast as the module goes: the envelope comes before the rate limits.
                    // Only now, with its new set-point in: at once to the old one would be
                    // the very move being undone.
                    SetSlew(follower, std::nullopt);
                }
                sent = point;
            }
            // A plain sleep rather than Pause, and the answer of progress is ignored below: a stop
            // must not break off the recovery half way. FollowTime bounds the loop instead.
            m_clock.SleepFor(m_settings.pollInterval);
            now = ReadPair(move.unit);
            if (progress) {
                progress({follower,
                          follower == Role::Static ? now.staticPressure : now.pitotPressure, false,
                          m_clock.Now() - start, now});
            }
            const double leaderAt = leader == Role::Static ? now.staticPressure : now.pitotPressure;
            const double followerAt =
                follower == Role::Static ? now.staticPressure : now.pitotPressure;
            const bool still = std::fabs(leaderAt - leaderSet) <= lead &&
                               std::fabs(followerAt - *sent) <= lead &&
                               !CheckPair(now, envelope, {});
            // One poll outside the tolerance or the envelope starts the settling time again. A
            // pair that was still for 1.5 s and then moves needs the full SettledFor once more.
            if (!still) {
                settledSince = m_clock.Now();
            }
            if (m_clock.Now() - settledSince >= SettledFor || m_clock.Now() - start >= FollowTime) {
                break;
            }
        }
        done = ModuleText(follower) + " followed it";
    }
    throw ControllerError(Kind::Envelope, fault + "; " + done + ", and the move was ended (" +
                                              PairText(now, move.unit) + "); " +
                                              UnderControlText());
}

// Sends no set-points of its own, so the held sides must already be under control at the pressures
// given. There is no time-out: it returns only when stopped, by request or by progress, and
// otherwise ends in an exception.
WaitOutcome Controller::Hold(const HoldRequest& request, const ProgressCallback& progress)
{
    const PressureUnit unit = request.unit;
    Move move;
    move.unit = unit;
    const PitotStatic now = ReadPair(unit);
    // A held side is measured against its requested set-point, a free side against where it stood
    // at the start. As from and to are equal, the planned path is standing still and drift beyond
    // the lead counts as straying.
    move.shape.from = {request.holdsStatic ? request.setPoints.staticPressure : now.staticPressure,
                       request.holdsPitot ? request.setPoints.pitotPressure : now.pitotPressure};
    move.shape.to = move.shape.from;
    move.shape.controlsStatic = request.holdsStatic;
    move.shape.controlsPitot = request.holdsPitot;
    move.ranges[0] = RangeIn(Role::Static, unit);
    move.ranges[1] = RangeIn(Role::Pitot, unit);
    move.bands = request.inLimitsPercent / 100.0 *
                 ((request.holdsStatic ? move.ranges[0].upper : 0.0) +
                  (request.holdsPitot ? move.ranges[1].upper : 0.0));
    std::optional<PressureUnit> shown[2];
    for (Role role : {Role::Static, Role::Pitot}) {
        shown[IndexOf(role)] = PressureUnitByControllerName(UnitName(role));
        if (!shown[IndexOf(role)]) {
            Refuse(ModuleText(role) + " shows its pressure in a unit Velmora does not convert");
        }
    }
    const Envelope envelope = EnvelopeIn(unit);
    const Seconds start = m_clock.Now();
    // Set back by one interval so that the first pass reports at once: with showEvery at 10 s the
    // difference is already 10 s on the first test.
    Seconds shownAt = start - request.showEvery;
    Seconds lastRead = start;
    for (;;) {
        if (TakeStop()) {
            return WaitOutcome::Stopped;
        }
        Reading readings[2];
        const PitotStatic pair = ReadPairIn(unit, shown, readings);
        const double lead = LeadFor(move, m_clock.Now() - lastRead);
        lastRead = m_clock.Now();
        if (std::optional<Stray> stray = FindStray(move.shape, pair, lead, envelope)) {
            Follow(move, *stray, pair, lead, progress);
        }
        if (m_clock.Now() - shownAt >= request.showEvery) {
            shownAt = m_clock.Now();
            Progress seen{Role::Static, pair.staticPressure, readings[0].inLimits,
                          m_clock.Now() - start, pair};
            seen.staticInLimits = readings[0].inLimits;
            seen.pitotInLimits = readings[1].inLimits;
            if (progress && !progress(seen)) {
                return WaitOutcome::Stopped;
            }
        }
        // The wait follows the poll interval, not showEvery, so the envelope is watched just as
        // closely when progress is shown rarely.
        Pause(m_settings.pollInterval);
    }
}

// Returns the pair as measured, not the clamped set-points that were sent, so the two can differ
// when the pair stood outside the envelope or a module's range.
PitotStatic Controller::HoldWhereItStands(PressureUnit unit)
{
    TakeStop(); // this is the stop's answer
    const PitotStatic now = ReadPair(unit);
    PitotStatic held = now;
    const double highest = ImpactPressureAt(unit, m_settings.limits.maxAirspeedKnots);
    // Brings the pitot side between the static side and the impact pressure of the top airspeed.
    // With static at 900 hPa and a highest impact of 200 hPa, a pitot side at 1150 is held at 1100
    // and one at 890 at 900.
    held.pitotPressure =
        std::max(held.staticPressure, std::min(held.pitotPressure, held.staticPressure + highest));
    for (Role role : {Role::Static, Role::Pitot}) {
        // A module that is not under control gets no set-point, and nothing here switches control
        // on.
        if (UnderControl(role)) {
            const ModuleRange range = RangeIn(role, unit);
            double& value = SideOf(held, role);
            value = std::max(range.lower, std::min(value, range.upper));
            Command(":SOUR" + Suffix(ModuleOf(role)) + " " + Decimal(value));
        }
    }
    return now;
}

// Measures how far the static side drifts with its control off, while the pitot side is moved
// along to keep the difference between them. From 900 and 950 hPa, a leak to 903 sends the pitot
// side to 953, so the airspeed hardly changes and the sides cannot cross.
Controller::LeakOutcome Controller::LeakHold(PressureUnit unit, Seconds length,
                                             const ProgressCallback& progress)
{
    LeakOutcome outcome;
    const ModuleRange pitotRange = RangeIn(Role::Pitot, unit);
    const PitotStatic held = ReadPair(unit);
    // A pair read slightly reversed counts as no airspeed, so the pitot side then follows the
    // static side itself.
    const double impact = std::max(held.pitotPressure - held.staticPressure, 0.0);
    StopControl(Role::Static);
    outcome.start = PressureIn(Role::Static, unit);
    const Seconds began = m_clock.Now();
    double sent = held.pitotPressure;
    for (;;) {
        const Seconds elapsed = m_clock.Now() - began;
        if (elapsed >= length) {
            break;
        }
        // The last wait is cut to what is left of the length, so the leak is timed over the
        // requested span and not over whole poll intervals.
        if (!Pause(std::min(m_settings.pollInterval, length - elapsed)) || TakeStop()) {
            outcome.outcome = WaitOutcome::Stopped;
            return outcome;
        }
        const PitotStatic now = ReadPair(unit);
        const double wanted =
            std::max(pitotRange.lower, std::min(now.staticPressure + impact, pitotRange.upper));
        if (std::fabs(wanted - sent) > 1e-7) {
            Command(":SOUR" + Suffix(ModuleOf(Role::Pitot)) + " " + Decimal(wanted));
            sent = wanted;
        }
        if (progress &&
            !progress({Role::Static, now.staticPressure, false, m_clock.Now() - began, now})) {
            outcome.outcome = WaitOutcome::Stopped;
            return outcome;
        }
    }
    outcome.end = PressureIn(Role::Static, unit);
    // Both held where they stand again: left to itself the static side would leak on past the
    // pitot side.
    Start(Role::Static, outcome.end);
    return outcome;
}

void Controller::StopControl(Role role)
{
    const int module = ModuleOf(role);
    // The command goes first: if it throws, the module stays in m_switchedOn, because its control
    // may still be on.
    Command(":OUTP" + Suffix(module) + ":STAT 0");
    m_switchedOn.erase(module);
}

WaitOutcome Controller::Vent(Role role, Seconds timeout, const ProgressCallback& progress,
                             PressureUnit unit)
{
    if (!Positive(timeout.count())) {
        Refuse("the time-out must be longer than 0 s");
    }
    if (TakeStop()) {
        return WaitOutcome::Stopped;
    }
    PitotStatic after = ReadPair(unit);
    // The pair to be checked is the one at the end of the vent. With the pitot side at 900 hPa and
    // the room at 1013, venting static alone would leave the pitot side 113 hPa below it.
    SideOf(after, role) = RoomPressure(unit);
    if (std::optional<std::string> refusal =
            CheckPair(after, EnvelopeIn(unit),
                      "venting " + ModuleText(role) + " alone, to the room's pressure,")) {
        Refuse(*refusal + BothOrGround);
    }
    return VentRoles({role}, timeout, progress, unit);
}

WaitOutcome Controller::VentBoth(Seconds timeout, const ProgressCallback& progress,
                                 PressureUnit unit)
{
    if (!Positive(timeout.count())) {
        Refuse("the time-out must be longer than 0 s");
    }
    if (TakeStop()) {
        return WaitOutcome::Stopped;
    }
    // Down together under control first: two vents left to themselves run at the pace of each
    // side's volume, and the faster one would reverse the pair or raise the airspeed.
    const double room = RoomPressure(unit);
    PairRequest ground;
    // Equal set-points mean no airspeed at ground. The in-limits percentage and time are not set
    // here and keep the defaults of PairRequest.
    ground.setPoints = {room, room};
    ground.unit = unit;
    ground.timeout = timeout;
    const Seconds start = m_clock.Now();
    if (MovePair(ground, true, progress).outcome == WaitOutcome::Stopped) {
        return WaitOutcome::Stopped;
    }
    // The time-out covers the move and the vents together: of 300 s, a move of 280 s leaves 20 s.
    // The poll interval is the least that remains, so a move that used up everything still gives
    // the vents a positive time.
    const Seconds left = std::max(timeout - (m_clock.Now() - start), m_settings.pollInterval);
    return VentRoles({Role::Static, Role::Pitot}, left, progress, unit);
}

WaitOutcome Controller::VentRoles(const std::vector<Role>& roles, Seconds timeout,
                                  const ProgressCallback& progress, PressureUnit unit)
{
    if (TakeStop()) {
        return WaitOutcome::Stopped;
    }
    // A choice where the manual is silent: control off before the vent, as what a vent does
    // to a module under control is not stated.
    for (Role role : roles) {
        StopControl(role);
    }
    std::vector<Role> opened;
    for (Role role : roles) {
        try {
            Command(":SOUR" + Suffix(ModuleOf(role)) + ":VENT 1");
            // Recorded only once the command has gone through, so the clean-up below closes the
            // vents known to be open. Failures while closing them become text, and the first error
            // keeps its kind.
            opened.push_back(role);
        } catch (const ControllerError& e) {
            // One side venting alone is what the pair move before it was to prevent.
            std::string stopped;
            for (Role open : opened) {
                try {
                    Command(":SOUR" + Suffix(ModuleOf(open)) + ":VENT 0");
                    stopped += "; the vent of " + ModuleText(open) + " was stopped too";
                } catch (const ControllerError& again) {
                    stopped +=
                        "; the vent of " + ModuleText(open) + " may still be open: " + again.what();
                }
            }
            throw ControllerError(e.GetKind(), e.what() + stopped);
        }
    }
    const Envelope envelope = EnvelopeIn(unit);
    const Seconds start = m_clock.Now();
    // A working copy that shrinks as modules finish. Only those still in it are polled, aborted on
    // a breach or named on a time-out.
    std::vector<Role> venting = roles;
    for (;;) {
        if (TakeStop()) {
            return WaitOutcome::Stopped;
        }
        const Seconds elapsed = m_clock.Now() - start;
        const PitotStatic now = ReadPair(unit);
        if (std::optional<std::string> breach = CheckPair(now, envelope, "the vent")) {
            std::string aborted;
            for (Role role : venting) {
                Command(":SOUR" + Suffix(ModuleOf(role)) + ":VENT 0");
                aborted += (aborted.empty() ? "" : " and ") + ModuleText(role);
            }
            throw ControllerError(Kind::Envelope, *breach + "; the vent of " + aborted +
                                                      " was aborted where it stood; " +
                                                      UnderControlText());
        }
        // The iterator is advanced in the body, because erase already returns the next element; a
        // step in the loop header would skip a module.
        for (auto role = venting.begin(); role != venting.end();) {
            const std::string source = ":SOUR" + Suffix(ModuleOf(*role));
            const std::string query = source + ":VENT?";
            const Reply reply = Query(query);
            const std::optional<int> state = ReplyInteger(reply.data);
            if (!state || *state < 0 || *state > 2) {
                // 0 not venting, 1 venting, 2 vented, the controller's SCPI manual, p. 4-89.
                Garbled(query, reply.line);
            }
            const double pressure = *role == Role::Static ? now.staticPressure : now.pitotPressure;
            if (progress && !progress({*role, pressure, false, elapsed, now})) {
                return WaitOutcome::Stopped;
            }
            if (*state == 2) {
                // Vented stays latched until VENT 0 (a choice where the manual is silent).
                Command(source + ":VENT 0");
                role = venting.erase(role);
            } else {
                ++role;
            }
        }
        if (venting.empty()) {
            return WaitOutcome::Done;
        }
        if (elapsed >= timeout) {
            throw ControllerError(Kind::Timeout, ":SOUR" + Suffix(ModuleOf(venting.front())) +
                                                     ":VENT?: " + ModuleText(venting.front()) +
                                                     " was not vented within " +
                                                     SecondsText(timeout) + "; the vent goes on");
        }
        Pause(std::min(m_settings.pollInterval, timeout - elapsed));
    }
}

} // namespace controller
