// Grading a sheet from its readings: each row's figure (error, difference, change or loss)
// against its tolerance, each section's and the sheet's overall verdict.
#pragma once

#include "sheets/sheet.h"

namespace sheets {

// Puts readings into the sheet and grades every row; rows without their readings keep the
// verdict None. The encoder section gets one row per encoder reading, in altitude order.
// Grading again with other readings replaces the earlier ones.
void Grade(Sheet& sheet, Readings readings);

// PASS when every row has its readings and passes, FAIL when any fails, INCOMPLETE otherwise.
Overall OverallOf(const std::vector<Verdict>& verdicts);

} // namespace sheets
