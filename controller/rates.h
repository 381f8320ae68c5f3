// The figures of a move at a controlled rate, as pure functions of numbers: where a vertical rate
// hold starts and ends so that the technician reads while it passes the altitude asked for, how
// close a measured rate must stay to the set one, and the rate measured from the static
// pressure's altitudes over a window of time. A refusal is a sentence for the user.
#pragma once

#include "controller/clock.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace controller {

// A measured vertical rate counts as the set one within this share of it or this many ft/min,
// whichever is larger: inside the closest tolerance of a vertical speed indicator's check points
// (35 ft/min at 500 ft/min), while the noise of the static sensor over the window stays well
// inside it.
inline constexpr double RateBandPercent = 2.0;
inline constexpr double RateBandFeetPerMinute = 20.0;
double RateBandFor(double feetPerMinute);

// The static pressure's altitude is fitted over this much time for the measured rate: long
// enough that the sensor's noise shrinks to a small part of the band, short against the settling
// time, so that a change of the rate shows within a few seconds.
inline constexpr Seconds RateWindow{5.0};

// The altitudes a vertical rate hold runs between. It starts a settling time and half a reading
// time before it reaches altitudeFeet, so that the rate has settled when the technician starts to
// read and the altitude is passed half way through the reading; it ends as far beyond, which
// leaves a settling time more for a slow reading. Each end is cut to lowestFeet (the room's
// pressure: the static side is never pressed above it) and highestFeet (the highest altitude
// allowed); the hold is refused when the altitude lies outside them, when what is left before it
// is shorter than the settling, or when the whole band is shorter than the settling and the
// reading together.
struct RateBand
{
    double startFeet = 0.0;
    double endFeet = 0.0;
    std::optional<std::string> refusal;
};
RateBand PlanRateBand(double altitudeFeet, double feetPerMinute, Seconds settling, Seconds reading,
                      double lowestFeet, double highestFeet);
// How far each end of the band lies from its altitude before it is cut: a settling time and half
// a reading time of the rate.
double RateBandReachFeet(double feetPerMinute, Seconds settling, Seconds reading);

// The rate of the altitudes added, in ft/min: the least-squares slope over the last window.
class RateMeter
{
public:
    explicit RateMeter(Seconds window = RateWindow) : m_window(window) {}
    void Add(Seconds at, double altitudeFeet);
    // Whether the readings cover a whole window: before that the rate is noisier than its band.
    bool Full() const;
    // nullopt until two readings apart in time have come.
    std::optional<double> FeetPerMinute() const;

private:
    Seconds m_window;
    std::optional<Seconds> m_first;
    std::deque<std::pair<double, double>> m_readings; // seconds, feet
};

} // namespace controller
