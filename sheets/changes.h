// What a correction changes against the record it replaces: the record's fields, the test
// conditions, each reading and each row's verdict, and the overall verdict, compared as the two
// sheets are laid out, so that a change reads as either sheet shows it. An inspector reads it
// before the correction is signed and on every showing of the correction.
#pragma once

#include "sheets/layout.h"

#include <string>
#include <vector>

namespace sheets {

struct SheetChange
{
    std::string what;   // "Aircraft", "Scale error, 1000: Reading", "Overall verdict"
    std::string before; // as the replaced sheet has it; "(none)" where it has nothing
    std::string after;

    bool operator==(const SheetChange&) const = default;
};

// The changes from before to after, in the order of the sheet: record, conditions, the
// sections' rows, the overall verdict. Empty when they read alike.
std::vector<SheetChange> Changes(const LaidSheet& before, const LaidSheet& after);

// "Aircraft: N123AB -> N123AC", one change per line.
std::string ChangeLine(const SheetChange& change);

} // namespace sheets
