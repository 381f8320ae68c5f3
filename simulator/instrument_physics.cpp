// How the simulated modules' pressures move with time: the slew toward a set-point, the leak,
// the faults a real controller shows (a slow module, an overshoot that swings), the in-limits
// band and the noise on a reading. The commands that read and change this live beside it.
#include "controller/pressure_units.h"
#include "simulator/instrument.h"

#include <algorithm>
#include <cmath>

namespace simulator {

void Instrument::SetLeak(int module, double hpaPerMinute)
{
    Advance();
    m_modules[module == 2 ? 1 : 0].leakHpaPerMinute = hpaPerMinute;
}

void Instrument::SetModuleFaults(int module, const ModuleFaults& faults)
{
    Advance();
    m_modules[module == 2 ? 1 : 0].faults = faults;
}

std::optional<double> Instrument::HpaPerUnit(const std::string& unit) const
{
    using controller::PressureUnit;
    if (unit == "MBAR" || unit == "HPA") {
        return 1.0;
    }
    if (unit == "BAR") {
        return 1000.0;
    }
    if (unit == "PA") {
        return 0.01;
    }
    if (unit == "KPA") {
        return 10.0;
    }
    if (const std::optional<PressureUnit> known = controller::PressureUnitByControllerName(unit)) {
        return controller::HpaPer(*known);
    }
    return std::nullopt;
}

double Instrument::Measured(const Module& module)
{
    const double amplitude = m_settings.noisePercent / 100.0 * module.setup.upperHpa;
    std::uniform_real_distribution<double> noise(-amplitude, amplitude);
    return module.pressureHpa + (amplitude > 0.0 ? noise(m_random) : 0.0);
}

bool Instrument::InLimits(const Module& module) const
{
    return module.control && module.inBandSince &&
           m_now - *module.inBandSince >= static_cast<double>(module.inLimitsSeconds);
}

void Instrument::Step(Module& m, double from, double seconds)
{
    const double band = m.bandPercent / 100.0 * m.setup.upperHpa;
    const auto toward = [](double& value, double target, double step) {
        value = value < target ? std::min(target, value + step) : std::max(target, value - step);
    };
    double entered = from; // when the pressure came into the band, if it did in this step
    const double started = m.pressureHpa;
    const ModuleFaults& faults = m.faults;
    if (m.vent == 1 && !faults.stuckVent) {
        toward(m.pressureHpa, m_settings.ambientHpa, m_settings.ventHpaPerSecond * seconds);
        if (m.pressureHpa == m_settings.ambientHpa) {
            m.vent = 2;
        }
    } else if (m.vent == 1) {
        // In progress for ever: the valve does not open.
    } else if (m.control && m.swingSince) {
        // A damped swing about the set-point: its amplitude falls by e in four radians.
        const double t = from + seconds - *m.swingSince;
        const double decay = std::exp(-m.swingPerSecond * t / 4.0);
        m.pressureHpa = m.setPointHpa +
                        m.swingSign * faults.overshootHpa * decay * std::sin(m.swingPerSecond * t);
        if (faults.overshootHpa * decay < 1e-4) {
            m.pressureHpa = m.setPointHpa;
            m.swingSince.reset();
        }
    } else if (m.control) {
        const bool slowed = faults.slewFactor < 1.0;
        const double rate = m.linear ? m.slewHpaPerSecond * faults.slewFactor
                            : slowed ? FastestHpaPerSecond * faults.slewFactor
                                     : 0.0;
        const double before = m.pressureHpa;
        const double distance = std::fabs(m.setPointHpa - before);
        double arrived = from;
        if (rate > 0.0) {
            const double outside = distance - band;
            if (outside > 0.0) {
                entered = from + outside / rate;
            }
            arrived = from + distance / rate;
            toward(m.pressureHpa, m.setPointHpa, rate * seconds);
        } else {
            m.pressureHpa = m.setPointHpa;
        }
        if (faults.overshootHpa > 0.0 && !m.overshot && distance > 0.0 &&
            m.pressureHpa == m.setPointHpa) {
            // Carried past at the speed it came with.
            m.overshot = true;
            m.swingSince = arrived;
            m.swingSign = m.setPointHpa > before ? 1.0 : -1.0;
            m.swingPerSecond = (rate > 0.0 ? rate : FastestHpaPerSecond) / faults.overshootHpa;
            Step(m, from + seconds, 0.0);
        }
    } else {
        toward(m.pressureHpa, m_settings.ambientHpa, m.leakHpaPerMinute / 60.0 * seconds);
    }
    if (seconds > 0.0) {
        // A step without time (a set-point reached at once at MAX) leaves the last rate: the
        // rate of a jump is no number a sensor could give.
        m.movedHpaPerSecond = (m.pressureHpa - started) / seconds;
    }
    const bool inBand = m.control && m.vent != 1 &&
                        std::fabs(m.pressureHpa - m.setPointHpa) <= band * (1.0 + 1e-12);
    if (!inBand) {
        m.inBandSince.reset();
    } else if (!m.inBandSince) {
        m.inBandSince = std::max(entered, from);
    }
}

void Instrument::Advance()
{
    // Stepped even when no time has passed: a set-point in MAX mode is reached at once.
    const double now = std::max(m_clock.Now().count(), m_now);
    for (Module& module : m_modules) {
        Step(module, m_now, now - m_now);
    }
    m_now = now;
    for (Module& module : m_modules) {
        const bool flag = InLimits(module);
        if (flag && !module.flagged) {
            m_eventRegister |= 4; // latched on the rising edge of in-limits
        }
        module.flagged = flag;
    }
}

} // namespace simulator
