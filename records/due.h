// The tests that recur every 24 calendar months: for each aircraft, instrument serial and kind,
// the latest passing test still standing (not superseded) and the day it is due by.
#pragma once

#include "records/archive.h"

#include <optional>
#include <string>
#include <vector>

namespace records {

// The months between tests of the altimeter system, the encoder and the static system.
inline constexpr int RecurrenceMonths = 24;

// The last day of the 24th calendar month after a test on date (YYYY-MM-DD): 2025-01-10 gives
// 2027-01-31. Empty for a text that is not a calendar date.
std::string DueDate(const std::string& testDate);

struct DueItem
{
    StoredRecord record; // the passing test it is due from, without the sheet file
    std::string dueDate;
    long daysLeft = 0; // negative: overdue
};

// Overdue first, then soonest due. within: only those due within that many days of on (the
// overdue included).
std::vector<DueItem> DueList(const std::vector<StoredRecord>& records, const std::string& on,
                             std::optional<long> withinDays);

// Days from the civil date a to b (YYYY-MM-DD each, both calendar dates).
long DaysBetween(const std::string& a, const std::string& b);

} // namespace records
