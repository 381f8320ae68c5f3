// The static system proof test: the pressure to set at the test altitude, the loss of indicated
// altitude allowed in 1 minute, and that loss as a pressure rate.
#pragma once

#include "sheets/document.h"

#include <optional>

namespace sheets {

inline constexpr double LowestElevationFeet = -2000;
inline constexpr double HighestElevationFeet = 20000;
inline constexpr double MostMinutes = 60;

// The document's leak sheet without readings, whatever the document's kind; BuildSheet calls it
// for a leak document. Throws SettingError for settings out of bounds.
Sheet LeakSheet(const SheetDocument& document);

// The loss allowed in 1 minute, unrounded: 100 ft, or for a pressurized airplane the greater of
// 100 ft and 2 % of differentialAltitudeFeet, the pressure altitude whose static pressure is
// standard sea-level pressure less the cabin differential.
double AllowedLeakLossFeet(std::optional<double> differentialAltitudeFeet);

// That pressure altitude for a cabin differential in psi; nullopt when the differential
// reaches sea-level pressure.
std::optional<double> DifferentialAltitudeFeet(double cabinDifferentialPsi);

} // namespace sheets
