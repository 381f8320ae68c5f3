// The lines of a sheet's test conditions: the set-up and each kind's settings, as every report
// shows them.
#pragma once

#include "sheets/layout.h"

#include <vector>

namespace sheets {

std::vector<LaidLine> ConditionLines(const Sheet& sheet);

} // namespace sheets
