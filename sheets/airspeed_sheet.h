// The airspeed indicator's scale error: for each calibrated airspeed the impact and total
// pressure to set at an altitude, with the tolerance the instrument's manual gives (no table is
// built in: the instrument standards' tables are not public).
#pragma once

#include "sheets/sheet.h"

#include <vector>

namespace sheets {

inline constexpr std::size_t MostAirspeedPoints = 200;

struct AirspeedSettings
{
    Record record;
    Setup setup;
    std::vector<double> pointsKnots;
    double altitudeFeet = 0.0;
    std::vector<ToleranceStep> tolerances; // rising speeds; one step from 0 for a single one
};

// The sheet without readings. Throws SettingError for settings out of bounds, and for a point
// below the first tolerance step.
Sheet AirspeedSheet(const AirspeedSettings& settings);

} // namespace sheets
