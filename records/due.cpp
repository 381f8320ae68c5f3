/*
 * Works out which test stands for each aircraft, serial and kind, and when the next one falls due.
 * DueList leaves out superseded records and those without a calendar date, keeps the latest test
 * of each group, dates the passing ones through DueDate and DaysBetween, and sorts the result;
 * DueStatus then words a single item. Dates travel as YYYY-MM-DD text and become numbers only for
 * the month and day arithmetic.
 */
#include "records/due.h"

#include "sheets/sheet.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace records {

namespace {

struct Civil
{
    int year;
    int month;
    int day;
};

// Reads fixed positions without checking the text, so callers must pass a calendar date: missing
// digits end in an exception.
Civil CivilOf(const std::string& date)
{
    return {std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
            std::stoi(date.substr(8, 2))};
}

bool Leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
long DayNumber(const Civil& date)
{
    // The year is counted from March, which puts a leap day at its end. 1970-01-01 becomes year
    // 1969: era 4, year 369 of it, day 306, which the last line brings to 0.
    const int year = date.year - (date.month <= 2 ? 1 : 0);
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::string DueDate(const std::string& testDate)
{
    if (!sheets::IsCalendarDate(testDate)) {
        return {};
    }
    const Civil test = CivilOf(testDate);
    // Months are counted from zero, so dividing by 12 gives the year and the remainder the month:
    // 2026-02-10 gives 24337, which is month 2 of 2028, and so 2028-02-29.
    const int months = test.year * 12 + (test.month - 1) + RecurrenceMonths;
    const int year = months / 12;
    const int month = months % 12 + 1;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, DaysInMonth(year, month));
    return text;
}

long DaysBetween(const std::string& a, const std::string& b)
{
    return DayNumber(CivilOf(b)) - DayNumber(CivilOf(a));
}

std::vector<DueItem> DueList(const std::vector<StoredRecord>& records, const std::string& on,
                             std::optional<long> withinDays)
{
    // Gathered in a pass of its own, because a record may be listed before the one that supersedes
    // it.
    std::set<std::int64_t> superseded;
    for (const StoredRecord& record : records) {
        if (record.supersedes) {
            superseded.insert(*record.supersedes);
        }
    }
    // The latest test of each aircraft, serial and kind, whatever its verdict: a later FAIL
    // takes the instrument out of service whatever passed before it. A later signing of the
    // same date wins, being the later word on it.
    std::map<std::tuple<std::string_view, std::string_view, std::string_view>, const StoredRecord*>
        latest;
    for (const StoredRecord& record : records) {
        if (superseded.count(record.id) != 0 || !sheets::IsCalendarDate(record.key.testDate)) {
            continue;
        }
        const StoredRecord*& held =
            latest[{record.key.aircraft, record.key.instrumentSerial, record.key.kind}];
        if (held == nullptr || held->key.testDate <= record.key.testDate) {
            held = &record;
        }
    }
    std::vector<DueItem> items;
    for (const auto& [group, record] : latest) {
        DueItem item{*record, {}, 0, false};
        if (record->key.verdict != sheets::OverallWord(sheets::Overall::Pass)) {
            item.failed = true;
            items.push_back(std::move(item));
            continue;
        }
        item.dueDate = DueDate(record->key.testDate);
        item.daysLeft = DaysBetween(on, item.dueDate);
        // Overdue items have negative days left: with a limit of 30, items at -5 and 30 are listed
        // and one at 31 is not.
        if (!withinDays || item.daysLeft <= *withinDays) {
            items.push_back(std::move(item));
        }
    }
    std::sort(items.begin(), items.end(), [](const DueItem& a, const DueItem& b) {
        if (a.failed != b.failed) {
            return a.failed;
        }
        // A failed one by its test date, the longest out of service first; the rest by the day
        // they are due.
        const std::string& whenA = a.failed ? a.record.key.testDate : a.dueDate;
        const std::string& whenB = b.failed ? b.record.key.testDate : b.dueDate;
        // Each group has one item, so no two compare equal and the order is the same on every run.
        return std::tie(whenA, a.record.key.aircraft, a.record.key.instrumentSerial,
                        a.record.key.kind) < std::tie(whenB, b.record.key.aircraft,
                                                      b.record.key.instrumentSerial,
                                                      b.record.key.kind);
    });
    return items;
}

std::string DueStatus(const DueItem& item)
{
    if (item.failed) {
        return "FAILED, not returned to service";
    }
    return item.daysLeft < 0 ? "OVERDUE" : "due";
}

} // namespace records
