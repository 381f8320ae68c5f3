// The overspeed (speed) warning: at each altitude, which of VMO and MMO is the limit, the speed
// above which the warning must sound and the pressures that put the airspeed there, graded from
// the airspeed at which the warning sounded.
#pragma once

#include "sheets/document.h"

namespace sheets {

// The warning must sound once the speed exceeds VMO by this or MMO by OverspeedMachMargin.
// 14 CFR 25.1303(c)(1)
inline constexpr double OverspeedKnotsMargin = 6.0;
inline constexpr double OverspeedMachMargin = 0.01;

// The document's overspeed sheet without readings, whatever the document's kind; BuildSheet
// calls it for an overspeed document. Throws SettingError for settings out of bounds.
Sheet OverspeedSheet(const SheetDocument& document);

} // namespace sheets
