// What the driver checks before it sends anything that moves a pressure: the set-point inside the
// module's absolute range, a static pressure no higher in altitude than the sheet allows, the
// pitot pressure never below the static one (and the order of two moves that keeps it so), and
// the slew rates that keep a climb and an airspeed change within the technician's limits. Pure
// functions of numbers, so that each rule is tested without a link; a refusal is a sentence for
// the user.
#pragma once

#include "controller/pressure_units.h"

#include <optional>
#include <string>
#include <string_view>

namespace controller {

// The two modules' jobs: one holds the static port's pressure, the other the pitot port's.
enum class Role
{
    Static,
    Pitot,
};
std::string_view RoleName(Role role); // "static", "pitot"

// A static set-point may lie this far above the highest altitude allowed: the highest test
// point itself must pass with its head-height correction (a sheet takes at most 1000 ft of head,
// which moves the pressure by far less than 1000 ft of altitude) and the in-limits band, while a
// set-point a whole 1000 ft beyond it is no test point but a slip of a digit or a unit.
inline constexpr double AltitudeMarginFeet = 1000.0;

// Two sensors at one pressure read apart by their offsets and noise, so a measured pitot pressure
// may sit this far below the static one before the driver calls it reversed. 1 hPa of impact
// pressure is under 25 kt, well below the first mark of an airspeed indicator and no load on it;
// the reversals that harm one are tens of hPa.
inline constexpr double MeasuredReversalSlackHpa = 1.0;

// An airspeed rate in kt/min is converted at no lower airspeed than this. Impact pressure grows
// with the square of the airspeed, so at 0 kt no pressure rate would move at all; below this the
// indicator rests on its stop, and the limit protects nothing there.
inline constexpr double LowestRateAirspeedKnots = 40.0;

// A module's control range as the controller gives it (:INST:LIM), in the module's unit.
struct ModuleRange
{
    std::string name; // the range's text: "1.10bara"
    double upper = 0.0;
    double lower = 0.0;
};

// A range named "...a" is absolute (or pseudo-absolute), "...g" gauge, the controller's SCPI
// manual, p. 4-91. Velmora's pressures are absolute: on a gauge range every set-point would be
// off by the day's barometric pressure.
bool IsAbsoluteRange(std::string_view name);

// Refusals: nullopt when the request may go out. module names it: "module 1 (static)".
std::optional<std::string> CheckRange(double setPoint, const ModuleRange& range, PressureUnit unit,
                                      std::string_view module);
std::optional<std::string> CheckStaticAltitude(double staticSetPoint, PressureUnit unit,
                                               double maxAltitudeFeet);
// One module moved alone, the other holding otherPressure (same unit): the result must keep the
// pitot pressure at or above the static one, within MeasuredReversalSlackHpa.
std::optional<std::string> CheckAgainstOther(Role role, double setPoint, double otherPressure,
                                             PressureUnit unit);

struct PitotStatic
{
    double staticPressure = 0.0;
    double pitotPressure = 0.0;
};

// Both modules moved together: the order of the two sends is static first on a climb (the static
// pressure falls, away from the pitot pressure), pitot first on a descent, so that the state
// between the two sends keeps pitot >= static. A target with pitot < static is refused, and so is
// a move where no order keeps that state sound (when the pressures already stand reversed).
struct PairPlan
{
    Role first = Role::Static;
    std::optional<std::string> refusal;
};
PairPlan PlanPair(const PitotStatic& now, const PitotStatic& target, PressureUnit unit);

// A pressure for a message: every digit a user typed (four decimals at most), and the unit.
std::string PressureText(double value, PressureUnit unit);

// The standard atmosphere's static pressure at a pressure altitude, in unit (the exact relations).
double StaticPressureAt(PressureUnit unit, double altitudeFeet);
// The pressure altitude of a pressure in unit, as the calculator gives it.
double PressureAltitudeFeet(PressureUnit unit, double pressure);
// The calibrated airspeed of an impact pressure in unit, as the calculator gives it.
double AirspeedKnots(PressureUnit unit, double impactPressure);
// The airspeed of a measured pair; a pitot side read below the static side (noise at no
// airspeed) is no airspeed.
double AirspeedKnots(PressureUnit unit, const PitotStatic& pair);

// The impact pressure of a calibrated airspeed, in unit (the exact relations).
double ImpactPressureAt(PressureUnit unit, double casKnots);

// Pressure rates in unit per second: a climb of feetPerMinute at an altitude (dP/dh there), and
// an airspeed change of knotsPerMinute at an airspeed (dqc/dV there), from the delta window's
// central differences on the exact relations.
double StaticRateAt(PressureUnit unit, double altitudeFeet, double feetPerMinute);
double ImpactRateAt(PressureUnit unit, double casKnots, double knotsPerMinute);

// The controller's linear slew rate (unit per second) for one move. The rate stays constant over
// the move while dP/dh and dqc/dV do not, so each is taken at the end of the move where a
// pressure rate means the most feet or knots per minute: the higher altitude, the lower airspeed
// (no lower than LowestRateAirspeedKnots). The limit then holds over the whole move. The pitot
// module holds total pressure, static + impact; its airspeed is read against the static pressure
// held while it moves.
double StaticSlew(PressureUnit unit, double fromPressure, double toPressure, double feetPerMinute);
double PitotSlew(PressureUnit unit, double staticPressure, double fromTotal, double toTotal,
                 double knotsPerMinute);

// The rates that bring both modules to their targets at the same time. Each state on the way
// then lies on the straight line between now and the target, so the impact pressure (pitot -
// static) moves steadily between its two end values: the pitot pressure never falls below the
// static one, and the airspeed never passes the larger of its two ends. (Moved one after the
// other, a climb from the ground to 10000 ft and 250 kt would pass some 400 kt on the way.)
// seconds is the longer of the times the climb and the airspeed limits allow; a module that
// barely moves goes at leastPerSecond (its module's) at least, so that it still settles.
struct PairSlew
{
    double staticPerSecond = 0.0;
    double pitotPerSecond = 0.0;
    double seconds = 0.0;
};
PairSlew PlanPairSlew(PressureUnit unit, const PitotStatic& now, const PitotStatic& target,
                      double feetPerMinute, double knotsPerMinute,
                      const PitotStatic& leastPerSecond);

} // namespace controller
