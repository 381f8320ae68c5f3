/*
 * Runs time a fixed factor faster than the steady clock: elapsed time is multiplied by the scale
 * and sleeps are divided by it, so the two agree. At scale 60, SleepFor(60 s) takes one real
 * second and Now advances by about 60 s.
 */
#include "controller/clock.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace controller {

ScaledClock::ScaledClock(double scale) : m_start(std::chrono::steady_clock::now()), m_scale(scale)
{
    // The negated test refuses a NaN scale too.
    if (!(scale >= 1.0 && scale <= MostTimeScale)) {
        throw std::invalid_argument("a time scale must lie between 1 and " +
                                    std::to_string(static_cast<int>(MostTimeScale)));
    }
}

Seconds ScaledClock::Now() const
{
    const Seconds real = std::chrono::steady_clock::now() - m_start;
    return real * m_scale;
}

void ScaledClock::SleepFor(Seconds duration) const
{
    if (duration.count() > 0.0) {
        std::this_thread::sleep_for(duration / m_scale);
    }
}

std::string SecondsText(Seconds duration)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", duration.count());
    return text;
}

} // namespace controller
