// What the driver's source files share: refusals, the numbers as they go out, the module
// suffixes and the limits of a slew and a wait. Private to the controller library.
#pragma once

#include "controller/clock.h"
#include "controller/controller_error.h"
#include "core/number_text.h"

#include <cmath>
#include <string>

namespace controller {

using Kind = ControllerError::Kind;

[[noreturn]] inline void Refuse(const std::string& why)
{
    throw ControllerError(Kind::Refused, why);
}

// Numbers go out with the seven decimals the controller itself writes (a choice where the
// manual is silent): finer than any sensor, and never an exponent the controller might not take.
inline std::string Decimal(double value)
{
    return core::FixedText(value, 7);
}

inline std::string Suffix(int module)
{
    return std::to_string(module);
}

inline bool Positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// The slice a wait sleeps in on the driver's clock; at a scale of 1 or more no slice takes
// longer in real time, so a stop request is seen within it.
inline constexpr Seconds WaitSlice{0.05};
// Below this a linear slew rate written with seven decimals would round to nothing, and the
// module would never move.
inline constexpr double LeastSlewPerSecond = 1e-6;

} // namespace controller
