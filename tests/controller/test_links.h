// What the controller tests share: a clock a test moves by hand, a link that hands each line
// straight to a simulated instrument and keeps what was sent (so a test sees exactly which bytes
// went out before a refusal), and the simulator served in process on TCP and a pseudo-terminal.
#pragma once

#include "controller/controller.h"
#include "simulator/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace controller_test {

// Time that moves only when slept through or set: the instrument's timers read exactly.
class ManualClock : public controller::Clock
{
public:
    controller::Seconds Now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void SleepFor(controller::Seconds duration) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (duration.count() > 0.0) {
            m_now += duration;
        }
    }
    void Set(double seconds) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = controller::Seconds(seconds);
    }

private:
    mutable std::mutex m_mutex;
    mutable controller::Seconds m_now{0.0};
};

// The instrument at the other end of the line, without a byte on a wire. Keeps every line sent.
class InstrumentLink : public controller::Link
{
public:
    explicit InstrumentLink(simulator::Instrument& instrument, std::vector<std::string>& sent)
        : m_instrument(instrument), m_sent(sent)
    {}

    void WriteLine(std::string_view line) override
    {
        m_sent.emplace_back(line);
        if (m_onLine) {
            m_onLine(line);
        }
        const simulator::Output output = m_instrument.Handle(line);
        if (m_seen) {
            m_seen->Look(m_instrument);
        }
        if (output.drop) {
            throw controller::ControllerError(controller::ControllerError::Kind::Link,
                                              "the link was lost");
        }
        m_pending += output.bytes;
    }

    // What the pair went through, the instrument's true pressures looked at after each line.
    struct Seen
    {
        double lowestImpactHpa = 1e9; // pitot - static
        double highestImpactHpa = -1e9;
        void Look(simulator::Instrument& instrument)
        {
            const double impact = instrument.View(2).pressureHpa - instrument.View(1).pressureHpa;
            lowestImpactHpa = std::min(lowestImpactHpa, impact);
            highestImpactHpa = std::max(highestImpactHpa, impact);
        }
    };
    void Watch(Seen* seen) { m_seen = seen; }
    // Called with each line before the instrument takes it (a stop asked for meanwhile).
    void OnLine(std::function<void(std::string_view)> onLine) { m_onLine = std::move(onLine); }
    std::string ReadLine(controller::Seconds timeout) override
    {
        const std::size_t end = m_pending.find('\n');
        if (end == std::string::npos) {
            throw controller::ControllerError(controller::ControllerError::Kind::Timeout,
                                              "no reply within " +
                                                  controller::SecondsText(timeout));
        }
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }
    void DiscardInput() override { m_pending.clear(); }
    const std::string& Name() const override { return m_name; }

private:
    simulator::Instrument& m_instrument;
    std::vector<std::string>& m_sent;
    std::string m_pending;
    std::string m_name = "instrument";
    Seen* m_seen = nullptr;
    std::function<void(std::string_view)> m_onLine;
};

// Lines that change a state: everything but queries.
inline std::vector<std::string> StateChanges(const std::vector<std::string>& sent)
{
    std::vector<std::string> changes;
    for (const std::string& line : sent) {
        if (line.empty() || line.back() != '?') {
            changes.push_back(line);
        }
    }
    return changes;
}

// The settings every driver test starts from: module 1 static, the sheets' highest altitude.
inline controller::ControllerSettings TestSettings()
{
    controller::ControllerSettings settings;
    settings.limits.maxAltitudeFeet = 50000;
    return settings;
}

} // namespace controller_test
