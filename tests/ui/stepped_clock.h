// Simulated time that the host's load cannot stretch: it passes only while the driver sleeps,
// each sleep also taking its scaled share of real time so that the window's thread runs
// meanwhile. On a scaled wall clock, a busy machine's pause of a tenth of a second between two
// commands would be seconds of the simulator's time, and the two modules would part for real.
#pragma once

#include "controller/clock.h"

#include <atomic>
#include <thread>

class SteppedClock : public controller::Clock
{
public:
    explicit SteppedClock(double scale) : m_scale(scale) {}

    controller::Seconds Now() const override { return controller::Seconds(m_now.load()); }

    void SleepFor(controller::Seconds duration) const override
    {
        if (duration.count() <= 0.0) {
            return;
        }
        std::this_thread::sleep_for(duration / m_scale);
        double now = m_now.load();
        while (!m_now.compare_exchange_weak(now, now + duration.count())) {
        }
    }

private:
    double m_scale;
    mutable std::atomic<double> m_now{0.0};
};
