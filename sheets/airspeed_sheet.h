// The airspeed indicator's scale error: for each calibrated airspeed the impact and total
// pressure to set at an altitude, with the tolerance the instrument's manual gives (no table is
// built in: the instrument standards' tables are not public).
#pragma once

#include "sheets/document.h"

#include <cstddef>

namespace sheets {

inline constexpr std::size_t MostAirspeedPoints = 200;

// The document's airspeed sheet without readings, whatever the document's kind; BuildSheet
// calls it for an airspeed document. Throws SettingError for settings out of bounds, and for a
// point below the first tolerance step.
Sheet AirspeedSheet(const SheetDocument& document);

} // namespace sheets
