/*
 * Plans the altitude band of a vertical rate hold and measures the rate flown inside it, from
 * plain numbers and without touching the controller. PlanRateBand cuts both ends to the bounds
 * first and judges what is left afterwards, so a refused band still carries ends and its refusal
 * must be read before they are used. During the hold RateMeter takes one altitude per poll; its
 * slope counts once Full() is true and is then compared with the set rate within RateBandFor.
 */
#include "controller/rates.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace controller {

namespace {

std::string Feet(double feet)
{
    return core::FixedText(feet, 0) + " ft";
}

} // namespace

double RateBandFor(double feetPerMinute)
{
    // At 500 ft/min the share is only 10 ft/min, so the fixed 20 applies; above 1000 ft/min the
    // share is the larger.
    return std::max(RateBandPercent / 100.0 * std::fabs(feetPerMinute), RateBandFeetPerMinute);
}

double RateBandReachFeet(double feetPerMinute, Seconds settling, Seconds reading)
{
    // At 3000 ft/min, 10 s of settling and 20 s of reading: 50 ft/s times 20 s is 1000 ft each
    // way.
    return std::fabs(feetPerMinute) / 60.0 * (settling.count() + reading.count() / 2.0);
}

RateBand PlanRateBand(double altitudeFeet, double feetPerMinute, Seconds settling, Seconds reading,
                      double lowestFeet, double highestFeet)
{
    RateBand band;
    const double feetPerSecond = std::fabs(feetPerMinute) / 60.0;
    const double direction = feetPerMinute < 0.0 ? -1.0 : 1.0;
    const double half = RateBandReachFeet(feetPerMinute, settling, reading);
    const auto cut = [&](double feet) { return std::max(lowestFeet, std::min(feet, highestFeet)); };
    band.startFeet = cut(altitudeFeet - direction * half);
    band.endFeet = cut(altitudeFeet + direction * half);
    const std::string bounds = "between the room's pressure (" + Feet(lowestFeet) +
                               ") and the highest altitude allowed (" + Feet(highestFeet) + ")";
    // Written as a negation so that an altitude that is not a number is refused too.
    if (!(altitudeFeet >= lowestFeet && altitudeFeet <= highestFeet)) {
        band.refusal =
            "the altitude " + Feet(altitudeFeet) + " of the rate hold does not lie " + bounds;
        return band;
    }
    const double settles = feetPerSecond * settling.count();
    // A hair of rounding on the cut ends is no reason to refuse.
    constexpr double slackFeet = 1e-6;
    // Only the way before the altitude counts here: 600 ft/min settling for 10 s needs 100 ft, so
    // a climb through a point 60 ft above the lowest bound is refused.
    if (std::fabs(altitudeFeet - band.startFeet) + slackFeet < settles) {
        band.refusal = "at " + core::NumberText(std::fabs(feetPerMinute)) +
                       " ft/min the rate settles over " + Feet(settles) + ", and " +
                       Feet(std::fabs(altitudeFeet - band.startFeet)) + " is all there is before " +
                       Feet(altitudeFeet) + " " + bounds;
        return band;
    }
    const double needed = feetPerSecond * (settling.count() + reading.count());
    // With the start uncut, the far end can lose up to one settling time of travel before this
    // refuses.
    if (std::fabs(band.endFeet - band.startFeet) + slackFeet < needed) {
        band.refusal = "at " + core::NumberText(std::fabs(feetPerMinute)) +
                       " ft/min the settling and the reading take " + Feet(needed) + ", and " +
                       Feet(std::fabs(band.endFeet - band.startFeet)) + " is all there is " +
                       bounds + " around " + Feet(altitudeFeet);
    }
    return band;
}

void RateMeter::Add(Seconds at, double altitudeFeet)
{
    if (!m_first) {
        m_first = at;
    }
    m_readings.emplace_back(at.count(), altitudeFeet);
    // The reading just added is never older than the window, so the deque cannot run empty and
    // front() stays valid.
    while (m_readings.front().first < at.count() - m_window.count()) {
        m_readings.pop_front();
    }
}

bool RateMeter::Full() const
{
    // Measured from the first reading ever added, because trimming usually leaves the oldest kept
    // reading a little younger than the window. The tiny share absorbs rounding of the times.
    return m_first && !m_readings.empty() &&
           m_readings.back().first - m_first->count() >= m_window.count() * (1.0 - 1e-9);
}

std::optional<double> RateMeter::FeetPerMinute() const
{
    const double n = static_cast<double>(m_readings.size());
    double meanT = 0.0;
    double meanH = 0.0;
    for (const auto& [t, h] : m_readings) {
        meanT += t / n;
        meanH += h / n;
    }
    double spread = 0.0;
    double together = 0.0;
    for (const auto& [t, h] : m_readings) {
        spread += (t - meanT) * (t - meanT);
        together += (t - meanT) * (h - meanH);
    }
    // Without readings the loops above do not run, and readings all at one time have no spread;
    // both end here before the division.
    if (m_readings.size() < 2 || !(spread > 0.0)) {
        return std::nullopt;
    }
    // Altitudes of 100, 110 and 120 ft at 0, 1 and 2 s give 20 / 2 = 10 ft/s, so 600 ft/min.
    return together / spread * 60.0;
}

} // namespace controller
