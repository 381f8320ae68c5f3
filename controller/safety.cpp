/*
 * Judges set-points and pair moves before they are commanded, and turns rates of climb and
 * airspeed into pressure slews. The checks only return a sentence of refusal or nullopt; acting on
 * it is the caller's part. For a pair, PlanPair chooses which module moves first so that the pitot
 * side does not fall below the static side in between, and PlanPairSlew gives both modules slews
 * that share one duration. Pressures are in the unit passed along with them, and each conversion
 * builds its own calculator state, so calls share nothing that changes.
 */
#include "controller/safety.h"

#include "core/display_physics.h"
#include "core/number_text.h"
#include "core/units.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace controller {

namespace {

// A calculator showing unit, feet and knots: the state the core's relations read their units from.
core::CalcState StateShowing(PressureUnit unit)
{
    core::CalcState state;
    // The pressure row is chosen after the reset, which would otherwise put it back, and the names
    // are updated last so that they match the choice.
    core::LoadUnitTables(state);
    core::ResetUnitSelection(state);
    const std::span<const core::UnitRow> rows = core::UnitsOf(core::PressureUnits);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Matched by the calculator's name, not the command line's: mbar has no row of its own
        // here and finds hPa. If nothing matched, the selection from the reset would stay.
        if (rows[i].option == RowOf(unit).coreOption) {
            state.UnitIndex[core::PressureUnits] = static_cast<int16_t>(i);
        }
    }
    core::UpdateCurrentUnitNames(state);
    return state;
}

// Four decimals at most, trailing zeros dropped: every digit a user typed in a set-point (as
// the command line and the sheets give them), and no tail of a unit conversion.
std::string Figure(double value)
{
    std::string text = core::FixedText(value, 4);
    // Zeros are dropped only behind a decimal point, or 100 would shrink to 1. So 29.9200 becomes
    // 29.92, and 1013.0000 loses its point as well.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

std::string Pressure(double value, PressureUnit unit)
{
    return Figure(value) + " " + std::string(RowOf(unit).option);
}

std::string Feet(double feet)
{
    return core::FixedText(feet, 0) + " ft";
}

double SlackIn(PressureUnit unit)
{
    // The slack is fixed in hectopascals and divided by the unit's size, so it is the same
    // physical pressure whichever unit the caller uses.
    return MeasuredReversalSlackHpa / HpaPer(unit);
}

// The central differences' half step: far below any change of slope that matters, far above
// the rounding of the pressures it subtracts.
constexpr double AltitudeStepFeet = 10.0;
constexpr double AirspeedStepKnots = 1.0;

} // namespace

std::string PressureText(double value, PressureUnit unit)
{
    return Pressure(value, unit);
}

std::string_view RoleName(Role role)
{
    return role == Role::Static ? "static" : "pitot";
}

bool IsAbsoluteRange(std::string_view name)
{
    // Blanks after the name are skipped before its last letter is judged; an empty or blank name
    // does not count as absolute.
    const std::size_t last = name.find_last_not_of(' ');
    return last != std::string_view::npos && (name[last] == 'a' || name[last] == 'A');
}

std::optional<std::string> CheckRange(double setPoint, const ModuleRange& range, PressureUnit unit,
                                      std::string_view module)
{
    // The kind of range comes first, since an absolute set-point cannot be compared with gauge
    // limits.
    if (!IsAbsoluteRange(range.name)) {
        return std::string(module) + "'s control range \"" + range.name +
               "\" is not absolute; Velmora's pressures are absolute, and on a gauge range every "
               "set-point would be off by the day's barometric pressure";
    }
    // A set-point that is not a number would pass both comparisons, hence the separate test. The
    // limits themselves are allowed.
    if (!std::isfinite(setPoint) || setPoint < range.lower || setPoint > range.upper) {
        return "set-point " + Pressure(setPoint, unit) + " lies outside " + std::string(module) +
               "'s range, " + Figure(range.lower) + " to " + Pressure(range.upper, unit) + " (\"" +
               range.name + "\")";
    }
    return std::nullopt;
}

std::optional<std::string> CheckStaticAltitude(double staticSetPoint, PressureUnit unit,
                                               double maxAltitudeFeet)
{
    const double highestFeet = maxAltitudeFeet + AltitudeMarginFeet;
    // Pressure falls with altitude, so a set-point at or above the pressure of the highest
    // altitude is low enough. One that is not a number fails the comparison and is refused.
    if (staticSetPoint >= StaticPressureAt(unit, highestFeet)) {
        return std::nullopt;
    }
    return "static set-point " + Pressure(staticSetPoint, unit) + " is the pressure at " +
           Feet(PressureAltitudeFeet(unit, staticSetPoint)) +
           ", above the highest altitude allowed: " + Feet(maxAltitudeFeet) + " and a margin of " +
           Feet(AltitudeMarginFeet) + " (" + Pressure(StaticPressureAt(unit, highestFeet), unit) +
           ")";
}

std::optional<std::string> CheckAgainstOther(Role role, double setPoint, double otherPressure,
                                             PressureUnit unit)
{
    // The other side's pressure is a noisy reading. At zero airspeed both sides stand at the same
    // pressure, and without slack that noise alone could refuse a good set-point.
    const double slack = SlackIn(unit);
    if (role == Role::Static && setPoint > otherPressure + slack) {
        return "static set-point " + Pressure(setPoint, unit) +
               " is above the pitot module's pressure, " + Pressure(otherPressure, unit) +
               ": the pitot side would stand below the static side; move both sides together or go "
               "to ground";
    }
    if (role == Role::Pitot && setPoint < otherPressure - slack) {
        return "pitot set-point " + Pressure(setPoint, unit) +
               " is below the static module's pressure, " + Pressure(otherPressure, unit) +
               ": the pitot side would stand below the static side; move both sides together or go "
               "to ground";
    }
    return std::nullopt;
}

PairPlan PlanPair(const PitotStatic& now, const PitotStatic& target, PressureUnit unit)
{
    PairPlan plan;
    // No slack here: both figures are set-points asked for, not readings.
    if (target.pitotPressure < target.staticPressure) {
        plan.refusal = "pitot set-point " + Pressure(target.pitotPressure, unit) +
                       " is below the static set-point " + Pressure(target.staticPressure, unit);
        return plan;
    }
    const double slack = SlackIn(unit);
    // The state between the moves: the first module at its target, the other where it stands.
    const auto sound = [&](Role first) {
        // The slack is allowed because one of the two pressures compared is where a module now
        // stands, a reading.
        return first == Role::Static ? now.pitotPressure >= target.staticPressure - slack
                                     : target.pitotPressure >= now.staticPressure - slack;
    };
    // A falling static side goes first because it moves away from the pitot side. From 1000/1000
    // to 700/750 hPa (static/pitot), static first passes through 700/1000, while pitot first would
    // pass through 1000/750. When static rises or stays, the pitot side leads.
    const Role preferred = target.staticPressure < now.staticPressure ? Role::Static : Role::Pitot;
    const Role other = preferred == Role::Static ? Role::Pitot : Role::Static;
    if (sound(preferred)) {
        plan.first = preferred;
    } else if (sound(other)) {
        // Needed only when the pitot side already stands below the static side. From 1000/800 to
        // 900/1050 hPa, static first would leave 900/800, but pitot first gives 1000/1050.
        plan.first = other;
    } else {
        plan.refusal = "the pitot pressure now stands at " + Pressure(now.pitotPressure, unit) +
                       ", below the static pressure, " + Pressure(now.staticPressure, unit) +
                       ", and either module moved first would keep it below; vent both first";
    }
    return plan;
}

double StaticPressureAt(PressureUnit unit, double altitudeFeet)
{
    return core::StaticPressureShown(StateShowing(unit), altitudeFeet, core::Relations::Exact);
}

double PressureAltitudeFeet(PressureUnit unit, double pressure)
{
    return core::AltitudeFeetOf(StateShowing(unit), pressure);
}

double AirspeedKnots(PressureUnit unit, double impactPressure)
{
    return core::CasKnotsOf(StateShowing(unit), impactPressure);
}

double AirspeedKnots(PressureUnit unit, const PitotStatic& pair)
{
    // Noise can put the pitot reading a little below the static one at rest; that counts as zero
    // airspeed, not as a negative impact pressure.
    return AirspeedKnots(unit, std::max(pair.pitotPressure - pair.staticPressure, 0.0));
}

double ImpactPressureAt(PressureUnit unit, double casKnots)
{
    return core::ImpactPressureShown(StateShowing(unit), casKnots, core::Relations::Exact);
}

double StaticRateAt(PressureUnit unit, double altitudeFeet, double feetPerMinute)
{
    const double perFoot = core::AltitudeStepChange(StateShowing(unit), altitudeFeet,
                                                    AltitudeStepFeet, core::Relations::Exact) /
                           AltitudeStepFeet;
    // The slope per foot times feet per second: 0.03 hPa per foot at 600 ft/min gives 0.3 hPa/s.
    return perFoot * feetPerMinute / 60.0;
}

double ImpactRateAt(PressureUnit unit, double casKnots, double knotsPerMinute)
{
    const double perKnot = core::AirspeedStepChange(StateShowing(unit), casKnots, AirspeedStepKnots,
                                                    core::Relations::Exact) /
                           AirspeedStepKnots;
    return perKnot * knotsPerMinute / 60.0;
}

double StaticSlew(PressureUnit unit, double fromPressure, double toPressure, double feetPerMinute)
{
    // A foot is worth the least pressure at the top of the move, so a constant slew taken from
    // there keeps within the rate all the way down; at lower altitudes the actual rate is slower
    // than asked.
    const double highestFeet =
        std::max(PressureAltitudeFeet(unit, fromPressure), PressureAltitudeFeet(unit, toPressure));
    return StaticRateAt(unit, highestFeet, feetPerMinute);
}

double PitotSlew(PressureUnit unit, double staticPressure, double fromTotal, double toTotal,
                 double knotsPerMinute)
{
    const double lowestKnots = std::min(AirspeedKnots(unit, fromTotal - staticPressure),
                                        AirspeedKnots(unit, toTotal - staticPressure));
    // A knot is worth less pressure the lower the airspeed, so the low end of the move sets the
    // slew. Near 0 kt that slope vanishes and the slew with it, so the airspeed is held at a floor
    // to let a move from rest finish.
    return ImpactRateAt(unit, std::max(lowestKnots, LowestRateAirspeedKnots), knotsPerMinute);
}

PairSlew PlanPairSlew(PressureUnit unit, const PitotStatic& now, const PitotStatic& target,
                      double feetPerMinute, double knotsPerMinute,
                      const PitotStatic& leastPerSecond)
{
    const double staticChange = std::fabs(target.staticPressure - now.staticPressure);
    const double pitotChange = std::fabs(target.pitotPressure - now.pitotPressure);
    // The airspeed limit applies to the difference of the two pressures, not to the pitot
    // pressure, which also changes with altitude alone.
    const double impactNow = now.pitotPressure - now.staticPressure;
    const double impactTarget = target.pitotPressure - target.staticPressure;
    const double lowestKnots =
        std::min(AirspeedKnots(unit, impactNow), AirspeedKnots(unit, impactTarget));
    PairSlew slew;
    if (staticChange > 0.0) {
        slew.seconds = staticChange /
                       StaticSlew(unit, now.staticPressure, target.staticPressure, feetPerMinute);
    }
    const double impactRate =
        ImpactRateAt(unit, std::max(lowestKnots, LowestRateAirspeedKnots), knotsPerMinute);
    // The slower of the two changes sets the time for both. From 1000/1000 to 700/750 hPa, with 1
    // hPa/s for static and 0.5 for impact pressure, static needs 300 s and impact 100 s; over 300
    // s the slews become 1 and about 0.83 hPa/s.
    slew.seconds = std::max(slew.seconds, std::fabs(impactTarget - impactNow) / impactRate);
    const auto rate = [&](double change, double least) {
        // A module with nothing to do, or too little to fill the time, still gets its least slew;
        // one raised to it arrives before the other. The test also avoids dividing by zero when
        // neither side has to move.
        return slew.seconds > 0.0 ? std::max(change / slew.seconds, least) : least;
    };
    slew.staticPerSecond = rate(staticChange, leastPerSecond.staticPressure);
    slew.pitotPerSecond = rate(pitotChange, leastPerSecond.pitotPressure);
    return slew;
}

} // namespace controller
