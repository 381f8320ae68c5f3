// The moves at a controlled rate: the overspeed warning test's airspeed ramp and the vertical
// speed indicator's rate hold. Each is reached by a pair move, then slews linearly toward a
// set-point that is itself safe to stand at (the ramp's ceiling, the band's end), its slew rate
// set anew each poll because a steady rate of airspeed or altitude is no steady rate of pressure.
// Should the link go, the controller goes on to that set-point and holds there. Both modules are
// read each poll and kept inside the envelope as every other move is.
#include "controller/controller.h"
#include "controller/driver_detail.h"

#include <algorithm>
#include <cmath>

namespace controller {

namespace {

// The slew is sent again once the rate it should have differs from the one sent by this share:
// an error of the rate a tenth of its band, without a command at every poll.
constexpr double SlewResendShare = 1e-3;

bool Resend(double wanted, double sent)
{
    return std::fabs(wanted - sent) > SlewResendShare * sent;
}

} // namespace

void Controller::CheckSlew(Role role, double perSecond, PressureUnit unit)
{
    if (!(perSecond >= LeastSlewPerSecond)) {
        Refuse("the rate gives " + ModuleText(role) + " a slew of " + core::NumberText(perSecond) +
               " " + std::string(RowOf(unit).option) +
               "/s, too slow for the controller to move at all");
    }
}

void Controller::ShownUnits(std::optional<PressureUnit> (&shown)[2])
{
    for (Role role : {Role::Static, Role::Pitot}) {
        const std::string name = UnitName(role);
        shown[role == Role::Static ? 0 : 1] = PressureUnitByControllerName(name);
        if (!shown[role == Role::Static ? 0 : 1]) {
            Refuse(ModuleText(role) + " shows its pressure in " + Printable(name) +
                   ", which Velmora does not convert; select inHg, psi, hPa, mbar or mmHg on it");
        }
    }
}

RampOutcome Controller::AirspeedRamp(const RampRequest& request, const ProgressCallback& progress)
{
    const PressureUnit unit = request.unit;
    const SafetyLimits& limits = m_settings.limits;
    const double mostRate =
        limits.airspeedKnotsPerMinute.value_or(DefaultPairAirspeedKnotsPerMinute);
    if (!std::isfinite(request.altitudeFeet)) {
        Refuse("the ramp's altitude is not a number");
    }
    if (!(Positive(request.knotsPerMinute) && request.knotsPerMinute <= mostRate)) {
        Refuse("a ramp of " + core::NumberText(request.knotsPerMinute) +
               " kt/min lies outside more than 0 to the airspeed rate limit of " +
               core::NumberText(mostRate) + " kt/min");
    }
    if (!(request.ceilingKnots <= limits.maxAirspeedKnots)) {
        Refuse("the ramp's ceiling " + core::NumberText(request.ceilingKnots) +
               " kt lies above the maximum airspeed of " +
               core::NumberText(limits.maxAirspeedKnots) + " kt");
    }
    if (!(request.startKnots >= 0.0 && request.startKnots < request.ceilingKnots)) {
        Refuse("the ramp's start " + core::NumberText(request.startKnots) +
               " kt must lie from 0 kt up to below its ceiling of " +
               core::NumberText(request.ceilingKnots) + " kt");
    }
    const double staticHeld = StaticPressureAt(unit, request.altitudeFeet);
    const PitotStatic start{staticHeld, staticHeld + ImpactPressureAt(unit, request.startKnots)};
    const PitotStatic ceiling{staticHeld,
                              staticHeld + ImpactPressureAt(unit, request.ceilingKnots)};
    CheckRequestNumbers(ceiling.pitotPressure, request.inLimitsPercent, request.inLimitsSeconds,
                        request.timeout);
    // The ceiling's set-point inside the pitot module's range before the start is moved to.
    const ModuleRange staticRange = RangeIn(Role::Static, unit);
    const ModuleRange pitotRange = RangeIn(Role::Pitot, unit);
    CheckSetPoint(Role::Pitot, ceiling.pitotPressure, unit, pitotRange);
    const double rate = request.knotsPerMinute;
    const auto slewAt = [&](double casKnots) {
        return ImpactRateAt(unit, std::max(casKnots, LowestRateAirspeedKnots), rate);
    };
    double sentSlew = slewAt(request.startKnots);
    CheckSlew(Role::Pitot, sentSlew, unit);
    const SetOutcome reached = SetBoth(
        {start, unit, request.inLimitsPercent, request.inLimitsSeconds, request.timeout}, progress);
    if (reached.outcome == WaitOutcome::Stopped) {
        const PitotStatic now = ReadPair(unit);
        return {RampEnd::NotStarted, AirspeedKnots(unit, now), now};
    }

    Move move;
    move.unit = unit;
    move.shape = {start, ceiling, true, true};
    move.bands = request.inLimitsPercent / 100.0 * (staticRange.upper + pitotRange.upper);
    move.perSecond = sentSlew;
    move.ranges[0] = staticRange;
    move.ranges[1] = pitotRange;
    std::optional<PressureUnit> shown[2];
    ShownUnits(shown);
    const Envelope envelope = EnvelopeIn(unit);
    const std::string pitot = ":SOUR" + Suffix(ModuleOf(Role::Pitot));
    if (TakeStop()) {
        const PitotStatic now = ReadPair(unit);
        return {RampEnd::Stopped, AirspeedKnots(unit, now), now};
    }
    SetSlew(Role::Pitot, sentSlew);
    Command(pitot + " " + Decimal(ceiling.pitotPressure));
    const Seconds began = m_clock.Now();
    Seconds lastRead = began;
    for (;;) {
        const bool stopAsked = TakeStop();
        Reading readings[2];
        const PitotStatic now = ReadPairIn(unit, shown, readings);
        const double lead = LeadFor(move, m_clock.Now() - lastRead);
        lastRead = m_clock.Now();
        const double casKnots = AirspeedKnots(unit, now);
        if (stopAsked) {
            HoldRamp(unit, now, ceiling.pitotPressure);
            return {RampEnd::Stopped, casKnots, now};
        }
        if (std::optional<Stray> stray = FindStray(move.shape, now, lead, envelope)) {
            Move follow = move;
            if (stray->module == Role::Static) {
                // The pitot side follows a stray static side with the airspeed it has, not
                // the ceiling's: a jump to the ceiling would sound the warning for nothing.
                follow.shape.to.pitotPressure =
                    ceiling.staticPressure + std::max(now.pitotPressure - now.staticPressure, 0.0);
            }
            Follow(follow, *stray, now, lead, progress);
        }
        if (progress && !progress({Role::Pitot, now.pitotPressure, readings[1].inLimits,
                                   m_clock.Now() - began, now})) {
            HoldRamp(unit, now, ceiling.pitotPressure);
            return {RampEnd::Stopped, casKnots, now};
        }
        // In limits at the ceiling's set-point, and read there: a flag left from the start's
        // set-point is not taken for it.
        if (readings[1].inLimits && std::fabs(now.pitotPressure - ceiling.pitotPressure) <= lead) {
            return {RampEnd::AtCeiling, casKnots, now};
        }
        const double wanted = slewAt(casKnots);
        if (Resend(wanted, sentSlew)) {
            Command(pitot + ":PRES:SLEW " + Decimal(wanted));
            sentSlew = wanted;
        }
        Pause(m_settings.pollInterval);
    }
}

void Controller::HoldRamp(PressureUnit unit, const PitotStatic& now, double ceilingTotal)
{
    // The static side stays at its set-point; the pitot side stops where it was read, inside the
    // envelope and below the ceiling, however the noise of the reading fell.
    const double highest =
        std::min(ceilingTotal,
                 now.staticPressure + ImpactPressureAt(unit, m_settings.limits.maxAirspeedKnots));
    const double held = std::max(now.staticPressure, std::min(now.pitotPressure, highest));
    Command(":SOUR" + Suffix(ModuleOf(Role::Pitot)) + " " + Decimal(held));
}

RateHoldOutcome Controller::HoldVerticalRate(const RateHoldRequest& request,
                                             const RateCallback& report,
                                             const ProgressCallback& progress)
{
    const PressureUnit unit = request.unit;
    const SafetyLimits& limits = m_settings.limits;
    const double mostRate = limits.climbFeetPerMinute.value_or(DefaultPairClimbFeetPerMinute);
    const double feetPerMinute = request.feetPerMinute;
    if (!std::isfinite(request.altitudeFeet)) {
        Refuse("the rate hold's altitude is not a number");
    }
    if (!(std::isfinite(feetPerMinute) && feetPerMinute != 0.0 &&
          std::fabs(feetPerMinute) <= mostRate)) {
        Refuse("a vertical rate of " + core::NumberText(feetPerMinute) +
               " ft/min lies outside more than 0 to the climb rate limit of " +
               core::NumberText(mostRate) + " ft/min, either way");
    }
    if (!Positive(request.settling.count()) || !Positive(request.reading.count())) {
        Refuse("the settling and the reading times must be longer than 0 s");
    }
    CheckRequestNumbers(0.0, request.inLimitsPercent, request.inLimitsSeconds, request.timeout);
    // Only queries until every check has passed.
    const double roomFeet = PressureAltitudeFeet(unit, RoomPressure(unit));
    RateHoldOutcome outcome;
    outcome.band = PlanRateBand(request.altitudeFeet, feetPerMinute, request.settling,
                                request.reading, roomFeet, limits.maxAltitudeFeet);
    if (outcome.band.refusal) {
        Refuse(*outcome.band.refusal);
    }
    const double startPressure = StaticPressureAt(unit, outcome.band.startFeet);
    const double endPressure = StaticPressureAt(unit, outcome.band.endFeet);
    const ModuleRange staticRange = RangeIn(Role::Static, unit);
    const ModuleRange pitotRange = RangeIn(Role::Pitot, unit);
    CheckSetPoint(Role::Static, endPressure, unit, staticRange);
    CheckSetPoint(Role::Pitot, endPressure, unit, pitotRange);
    const PitotStatic start{startPressure, startPressure};
    const PitotStatic end{endPressure, endPressure};
    const bool climb = feetPerMinute > 0.0;
    const auto slewAt = [&](double altitudeFeet) {
        return std::fabs(StaticRateAt(unit, altitudeFeet, feetPerMinute));
    };
    double sentSlew = slewAt(outcome.band.startFeet);
    // The slowest slew of the band is at its top.
    CheckSlew(Role::Static, slewAt(std::max(outcome.band.startFeet, outcome.band.endFeet)), unit);
    const SetOutcome reached = SetBoth(
        {start, unit, request.inLimitsPercent, request.inLimitsSeconds, request.timeout}, progress);
    if (reached.outcome == WaitOutcome::Stopped) {
        outcome.end = RateHoldEnd::NotStarted;
        outcome.pair = ReadPair(unit);
        return outcome;
    }

    Move move;
    move.unit = unit;
    // Progress as the share of each way: the two ways are the same, so a module that lags
    // shows as one.
    move.shape = {start, end, true, true};
    move.bands = request.inLimitsPercent / 100.0 * (staticRange.upper + pitotRange.upper);
    move.perSecond = 2.0 * sentSlew;
    move.ranges[0] = staticRange;
    move.ranges[1] = pitotRange;
    std::optional<PressureUnit> shown[2];
    ShownUnits(shown);
    const Envelope envelope = EnvelopeIn(unit);
    if (TakeStop()) {
        outcome.pair = ReadPair(unit);
        return outcome;
    }
    // Static first on a climb, away from the pitot side; pitot first on a descent.
    const Role first = climb ? Role::Static : Role::Pitot;
    const Role second = climb ? Role::Pitot : Role::Static;
    for (Role role : {first, second}) {
        SetSlew(role, sentSlew);
    }
    for (Role role : {first, second}) {
        Command(":SOUR" + Suffix(ModuleOf(role)) + " " + Decimal(endPressure));
    }
    const double band = RateBandFor(feetPerMinute);
    RateMeter meter;
    bool inBand = false;
    Seconds inBandSince{0.0};
    const Seconds began = m_clock.Now();
    Seconds lastRead = began;
    for (;;) {
        const bool stopAsked = TakeStop();
        Reading readings[2];
        const PitotStatic now = ReadPairIn(unit, shown, readings);
        const Seconds elapsed = m_clock.Now() - began;
        const double lead = LeadFor(move, m_clock.Now() - lastRead);
        lastRead = m_clock.Now();
        const double altitudeFeet = PressureAltitudeFeet(unit, now.staticPressure);
        meter.Add(elapsed, altitudeFeet);
        outcome.feetPerMinute = meter.FeetPerMinute();
        outcome.pair = now;
        if (stopAsked) {
            HoldRate(now, climb);
            return outcome;
        }
        if (std::optional<Stray> stray = FindStray(move.shape, now, lead, envelope)) {
            Follow(move, *stray, now, lead, progress);
        }
        bool held = false;
        if (meter.Full() && std::fabs(*outcome.feetPerMinute - feetPerMinute) <= band) {
            if (!inBand) {
                inBand = true;
                inBandSince = elapsed;
            }
            held = elapsed - inBandSince >= request.settling;
        } else {
            inBand = false;
        }
        if (held && !outcome.heldAt) {
            outcome.heldAt = elapsed;
        }
        if (report && meter.Full() &&
            !report({*outcome.feetPerMinute, altitudeFeet, held, elapsed, now})) {
            HoldRate(now, climb);
            return outcome;
        }
        // At the band's end (within what the pair moves until the next read): the modules
        // come to rest at its set-point, and the rate measured is still the one held.
        if (std::fabs(now.staticPressure - endPressure) <= lead) {
            outcome.end = RateHoldEnd::BandEnded;
            return outcome;
        }
        const double wanted = slewAt(altitudeFeet);
        if (Resend(wanted, sentSlew)) {
            // The pitot side's first: the rate only falls on a climb and only rises on a
            // descent, so between the two the pitot side draws away from the static side.
            for (Role role : {Role::Pitot, Role::Static}) {
                Command(":SOUR" + Suffix(ModuleOf(role)) + ":PRES:SLEW " + Decimal(wanted));
            }
            sentSlew = wanted;
        }
        Pause(m_settings.pollInterval);
    }
}

void Controller::HoldRate(const PitotStatic& now, bool climb)
{
    // The pitot side stops first on a climb, where the static side still falls away from it;
    // the static side first on a descent, where the pitot side still rises away from it. Neither
    // is held below the other, however the noise of the readings fell.
    const PitotStatic held{now.staticPressure, std::max(now.pitotPressure, now.staticPressure)};
    const Role first = climb ? Role::Pitot : Role::Static;
    const Role second = climb ? Role::Static : Role::Pitot;
    for (Role role : {first, second}) {
        Command(":SOUR" + Suffix(ModuleOf(role)) + " " +
                Decimal(role == Role::Static ? held.staticPressure : held.pitotPressure));
    }
}

} // namespace controller
