// A sheet read through as a technician would give it, for the tests that need a finished sheet
// of some size and care about what is done with it rather than about its figures.
#pragma once

#include "sheets/document.h"
#include "sheets/sheet.h"

namespace sheets_test {

// Every row of document's sheet read offset above its point (a barometric row offset from its
// published difference), the second reading of the tests that take one likewise.
inline void ReadThrough(sheets::SheetDocument& document, double offset)
{
    for (const sheets::Section& section : sheets::BuildSheet(document).sections) {
        for (const sheets::Row& row : section.rows) {
            sheets::EnteredReading& reading = document.readings[{section.test, row.point}];
            reading.first = section.test == sheets::Test::Baro ? *row.published + offset
                                                               : row.pointValue + offset;
            if (sheets::HasSecondReading(section.test)) {
                reading.second = row.pointValue + offset;
            }
        }
    }
}

} // namespace sheets_test
