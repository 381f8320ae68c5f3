// The time the driver waits by, and the simulator runs by: now and sleep, injectable so that a
// test and the simulator can run time K times faster than the wall clock and no test waits long.
// Only the waits for a pressure (in limits, vent) run on it; a reply's read time-out is about the
// link itself and stays in real time.
#pragma once

#include <chrono>
#include <string>

namespace controller {

using Seconds = std::chrono::duration<double>;

class Clock
{
public:
    virtual ~Clock() = default;
    // Time since an arbitrary start; only differences mean anything.
    virtual Seconds Now() const = 0;
    virtual void SleepFor(Seconds duration) const = 0;
};

// The steady clock, run scale times faster (1 is real time). Slower than real time is refused,
// so that a sleep of the driver's wait slices never takes longer in real time than the slice:
// that keeps a stop request answered promptly.
class ScaledClock : public Clock
{
public:
    explicit ScaledClock(double scale = 1.0);

    double Scale() const { return m_scale; }
    Seconds Now() const override;
    void SleepFor(Seconds duration) const override;

private:
    std::chrono::steady_clock::time_point m_start;
    double m_scale;
};

// A duration for a message: "2 s", "0.5 s", "600 s".
std::string SecondsText(Seconds duration);

// The largest time scale a clock takes: beyond it the driver's shortest waits would be below
// the steady clock's useful resolution.
inline constexpr double MostTimeScale = 1000.0;

} // namespace controller
