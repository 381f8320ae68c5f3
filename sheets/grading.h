// Grading a sheet from its readings: each row's figure (error, difference, change or loss)
// against its tolerance, each section's and the sheet's overall verdict.
#pragma once

#include "sheets/sheet.h"

namespace sheets {

// Puts readings into the sheet and grades every row; rows without their readings keep the
// verdict None. The encoder section gets a row per scale-error altitude and per other altitude
// an encoder reading names, in altitude order; its unread rows hold nothing back, but with no
// encoder reading at all the section, and so the sheet, is INCOMPLETE.
// Grading again with other readings replaces the earlier ones.
void Grade(Sheet& sheet, Readings readings);

// PASS when every row has its readings and passes, FAIL when any fails, INCOMPLETE otherwise.
Overall OverallOf(const std::vector<Verdict>& verdicts);

} // namespace sheets
