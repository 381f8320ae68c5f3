#include "sheets/document.h"

#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/grading.h"
#include "sheets/leak_sheet.h"

#include <algorithm>

namespace sheets {

Sheet BuildSheet(const SheetDocument& document)
{
    switch (document.kind) {
    case SheetKind::Leak:
        return LeakSheet(document);
    case SheetKind::Airspeed:
        return AirspeedSheet(document);
    case SheetKind::Altimeter:
        break;
    }
    return AltimeterSheet(document);
}

Sheet GradedSheet(const SheetDocument& document)
{
    Sheet sheet = BuildSheet(document);
    Grade(sheet, ReadingsToGrade(document.readings));
    return sheet;
}

Readings ReadingsToGrade(const EnteredReadings& readings)
{
    Readings graded;
    for (const auto& [key, entered] : readings) {
        if (entered.first) {
            graded[key] = Reading{*entered.first, entered.second};
        }
    }
    return graded;
}

EnteredReadings EnteredFrom(const Readings& readings)
{
    EnteredReadings entered;
    for (const auto& [key, reading] : readings) {
        entered[key] = EnteredReading{reading.first, reading.second};
    }
    return entered;
}

bool OnSheet(const ReadingKey& key, const Sheet& sheet)
{
    const std::vector<const Row*> rows = PointsFor(sheet, key.test);
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Row* row) { return row->point == key.point; });
}

std::vector<ReadingKey> ReadingsOffSheet(const EnteredReadings& readings, const Sheet& sheet)
{
    std::vector<ReadingKey> off;
    for (const auto& entry : readings) {
        if (!OnSheet(entry.first, sheet)) {
            off.push_back(entry.first);
        }
    }
    return off;
}

} // namespace sheets
