// The standing status of each aircraft, instrument serial and kind: the latest test that no
// record supersedes decides it. A FAIL stands as failed on its date, not returned to service,
// until a later test passes; a PASS stands until the day the next test is due, every 24
// calendar months.
#pragma once

#include "records/archive.h"

#include <optional>
#include <string>
#include <vector>

namespace records {

// The months between tests of the altimeter system, the encoder and the static system
// (14 CFR 91.411, 91.413). No rule sets one for the indicators or the overspeed warning, which a
// shop tests on the same bench at the same visit: they fall due with the system, so that a test
// nobody schedules is still seen before it is years old.
inline constexpr int RecurrenceMonths = 24;

// The last day of the 24th calendar month after a test on date (YYYY-MM-DD): 2025-01-10 gives
// 2027-01-31. Empty for a text that is not a calendar date.
std::string DueDate(const std::string& testDate);

struct DueItem
{
    StoredRecord record; // the standing test, without the sheet file
    std::string dueDate; // empty for a failed one: it is not returned to service at all
    long daysLeft = 0;   // negative: overdue; 0 for a failed one
    bool failed = false;
};

// The failed first (the longest failed first), then the overdue, then the soonest due. within:
// only those due within that many days of on; the failed and the overdue are always listed.
std::vector<DueItem> DueList(const std::vector<StoredRecord>& records, const std::string& on,
                             std::optional<long> withinDays);

// What a due item's status says: "FAILED, not returned to service", "OVERDUE" or "due".
std::string DueStatus(const DueItem& item);

// Days from the civil date a to b (YYYY-MM-DD each, both calendar dates).
long DaysBetween(const std::string& a, const std::string& b);

} // namespace records
