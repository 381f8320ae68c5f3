// The airspeed indicator's scale error: for each calibrated airspeed the impact and total
// pressure to set at an altitude, with the tolerance the instrument's manual gives (no table is
// built in: the instrument standards' tables are not public).
#pragma once

#include "sheets/document.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sheets {

inline constexpr std::size_t MostAirspeedPoints = 200;

struct SettingLimits;

// Tolerance steps as the airspeed and the vertical speed sheets take them, in unit: each
// tolerance within limits, the steps from 0 up and rising. Throws SettingError naming the fault.
void CheckToleranceSteps(const std::vector<ToleranceStep>& steps, const SettingLimits& limits,
                         const std::string& unit);
// The tolerance of the last step that begins at or below size, for the point value (in unit)
// the message names. Throws SettingError when the first step begins above size.
double ToleranceStepAt(const std::vector<ToleranceStep>& steps, double size, double value,
                       const std::string& unit);

// The document's airspeed sheet without readings, whatever the document's kind; BuildSheet
// calls it for an airspeed document. Throws SettingError for settings out of bounds, and for a
// point below the first tolerance step.
Sheet AirspeedSheet(const SheetDocument& document);

} // namespace sheets
