// The scale-error chart: the error of each reading against its test point, inside the tolerance
// band drawn as a shaded step envelope (between points the tolerance of the point below holds),
// each reading a dot or, when it fails, a cross; on an altimeter sheet the hysteresis readings
// (on the way down) as diamonds. An SVG Tiny 1.2 document, so a window can render the same
// chart the report shows.
#pragma once

#include "sheets/sheet.h"

#include <string>

namespace sheets {

// The section a sheet of kind is charted by: airspeed error, else scale error.
Test ChartedTest(SheetKind kind);

// The chart of the sheet's ChartedTest section; empty when the sheet has no rows of it.
std::string ErrorChart(const Sheet& sheet);

} // namespace sheets
