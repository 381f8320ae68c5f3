// The altimeter sheet: scale error, hysteresis, after effect, friction, case leak, barometric
// scale error and encoder agreement, with the published points and tolerances up to the
// maximum altitude tested.
#pragma once

#include "sheets/document.h"

namespace sheets {

// The highest maximum altitude: the last scale-error point.
inline constexpr double HighestMaxAltitudeFeet = 50000;

// The document's altimeter sheet without readings, whatever the document's kind; BuildSheet
// calls it for an altimeter document. Throws SettingError for settings out of bounds.
Sheet AltimeterSheet(const SheetDocument& document);

// The altitude difference the model gives for a barometric setting: the pressure altitude of
// the reference setting less that of setting.
double ModelBaroDifferenceFeet(double settingInHg);

} // namespace sheets
