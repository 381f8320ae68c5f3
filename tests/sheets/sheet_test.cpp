// The sheet's own small rules: a date of the record, and when a point read names a row.
#include "sheets/sheet.h"

#include <gtest/gtest.h>

namespace {

TEST(IsCalendarDate, TakesOnlyRealDatesWrittenYearMonthDay)
{
    const struct
    {
        const char* text;
        bool date;
    } rows[] = {
        {"2024-05-02", true},  {"2024-02-29", true}, // a leap year
        {"2000-02-29", true},                        // divisible by 400
        {"1900-02-29", false},                       // divisible by 100 only
        {"2023-02-29", false}, {"2025-13-45", false},  {"2025-04-31", false}, {"2025-00-10", false},
        {"0000-01-01", false}, {"2025-1-05", false},   {"2025/01/05", false}, {"02.05.2024", false},
        {"", false},           {"2024-05-02 ", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(sheets::IsCalendarDate(row.text), row.date);
    }
}

TEST(SamePoint, NamesARowHoweverItIsWrittenButNoNeighbour)
{
    EXPECT_TRUE(sheets::SamePoint(16400.0, 16400));
    EXPECT_TRUE(sheets::SamePoint(1.64e4 * (1 + 1e-12), 16400));
    EXPECT_FALSE(sheets::SamePoint(16400.1, 16400));
    EXPECT_TRUE(sheets::SamePoint(100.0000001, 100)); // closer than a reading tells apart
    EXPECT_FALSE(sheets::SamePoint(0.001, 0));
}

} // namespace
