// The tables both back ends keep, and the texts of the queries they share: every value a user
// gives is bound as a parameter, so these texts are the only SQL there is.
#pragma once

#include "records/archive.h"

#include <string>

namespace records::tables {

// The columns a listing reads: the key fields, without the hashes.
inline constexpr const char* ListedColumns =
    "id, signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, technician, "
    "certificate, verdict, max_altitude_feet, supersedes, reason, program";
// The columns of a record, in the order rows are read; the sheet file comes last, when asked.
inline constexpr const char* RecordColumns =
    "id, signed_at, aircraft, instrument_part, instrument_serial, kind, test_date, technician, "
    "certificate, verdict, max_altitude_feet, supersedes, reason, program, content_hash, "
    "previous_hash, chain_hash, test_set_overdue_reason";
inline constexpr int SheetFileColumn = 18;

// The WHERE clause of a listing: one condition per filter given, its value the next parameter
// (placeholder(n) spells the nth); values returns the texts to bind, in order.
template <typename Placeholder>
std::string Where(const Filter& filter, Placeholder placeholder, std::vector<std::string>& values)
{
    std::string where;
    const auto condition = [&](const std::string& value, const char* test) {
        if (value.empty()) {
            return;
        }
        values.push_back(value);
        where += (where.empty() ? " WHERE " : " AND ") + std::string(test) +
                 placeholder(static_cast<int>(values.size()));
    };
    condition(filter.aircraft, "aircraft = ");
    condition(filter.serial, "instrument_serial = ");
    condition(filter.kind, "kind = ");
    condition(filter.since, "test_date >= ");
    condition(filter.until, "test_date <= ");
    return where;
}

} // namespace records::tables
