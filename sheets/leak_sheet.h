// The static system proof test: the pressure to set at the test altitude, the loss of indicated
// altitude allowed in 1 minute, and that loss as a pressure rate.
#pragma once

#include "sheets/sheet.h"

#include <optional>

namespace sheets {

inline constexpr double LowestElevationFeet = -2000;
inline constexpr double HighestElevationFeet = 20000;
inline constexpr double MostMinutes = 60;

struct LeakSettings
{
    Record record;
    Setup setup;
    double elevationFeet = 0.0;
    // Without it: the elevation plus 1000 ft, or for a pressurized airplane the altitude
    // whose static pressure is the elevation's less the cabin differential.
    std::optional<double> testAltitudeFeet;
    std::optional<double> cabinDifferentialPsi; // a pressurized airplane
    double minutes = 1.0;                       // between the two readings
    double setLeakFeetPerMinute = 0.0;          // the test set's own, taken off the measured
    std::optional<double> lossFeet;             // in 1 minute, instead of two readings
};

// The sheet without readings. Throws SettingError for settings out of bounds.
Sheet LeakSheet(const LeakSettings& settings);

// The loss allowed in 1 minute: 100 ft, or for a pressurized airplane the greater of 100 ft
// and 2 % of differentialAltitudeFeet, the pressure altitude whose static pressure is standard
// sea-level pressure less the cabin differential.
double AllowedLeakLossFeet(std::optional<double> differentialAltitudeFeet);

// That pressure altitude for a cabin differential in psi; nullopt when the differential
// reaches sea-level pressure.
std::optional<double> DifferentialAltitudeFeet(double cabinDifferentialPsi);

} // namespace sheets
