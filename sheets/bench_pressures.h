// What a sheet asks of a pressure controller at the bench: each row's pressures as the sheet
// shows them to set, the highest altitude and airspeed its rows take the lines to, and a leak
// test's measured pressures read as the altimeter would show them. The window's Controller menu
// hands these to the controller; grading never looks at them.
#pragma once

#include "sheets/document.h"
#include "sheets/sheet.h"

#include <optional>
#include <string>

namespace sheets {

// The pressures a row is set to, in the sheet's unit: the total pressure for airspeed rows.
struct RowPressures
{
    double staticPressure = 0.0;
    std::optional<double> totalPressure;
};

// The row's pressures to set as the sheet shows them, every digit shown and no more: what the
// technician would have typed into the test set. None for a row that sets no pressure.
std::optional<RowPressures> ShownPressuresToSet(const Sheet& sheet, const ReadingKey& key);

// The sheet's own highest altitude: the maximum altitude of an altimeter sheet, or the highest
// its rows' static pressures to set stand for.
double HighestAltitudeToSetFeet(const Sheet& sheet);
// The highest airspeed its rows' pressures to set stand for; 0 for a sheet without airspeeds.
double HighestAirspeedToSetKnots(const Sheet& sheet);

// An overspeed row's ramp: the row's altitude held while the airspeed rises from far enough
// below the warning limit that the warning is not yet due, up to a ceiling a little past it that
// the ramp never passes: a warning that never sounds does not take the indicator on toward the
// maximum airspeed.
inline constexpr double RampStartBelowLimitKnots = 20.0;
inline constexpr double RampCeilingAboveLimitKnots = 10.0;
struct RampPlan
{
    double altitudeFeet = 0.0;
    double startKnots = 0.0; // never below 0
    double ceilingKnots = 0.0;
};
// None for a row that is no overspeed row of the sheet.
std::optional<RampPlan> RampOf(const Sheet& sheet, const ReadingKey& key);

// A vertical speed row's rate hold: the row's rate (a descent negative) about the sheet's
// altitude. None for a row that is no vertical speed row of the sheet.
struct RateHoldPlan
{
    double altitudeFeet = 0.0;
    double feetPerMinute = 0.0;
};
std::optional<RateHoldPlan> RateHoldOf(const Sheet& sheet, const ReadingKey& key);

// The reading of a warning heard at casKnots as measured: to the digits the sheet shows a
// reading in and grades it by, so that what is kept, shown and graded is one figure.
std::string WarningReadingText(double casKnots);

// A leak test's pressures at its start and its end, in the sheet's pressure unit, as the
// altimeter's two readings: altitudes to the foot. An encoder code kept with reading stays.
EnteredReading LeakReadingsOf(const Sheet& sheet, double startPressure, double endPressure,
                              EnteredReading reading = {});

} // namespace sheets
