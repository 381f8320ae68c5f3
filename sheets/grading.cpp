#include "sheets/grading.h"

#include "sheets/published_tables.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// Figures are shown to a thousandth and graded as shown, so a row never shows an error equal
// to its tolerance with the verdict FAIL.
double Shown(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

const Reading* Find(const Readings& readings, Test test, const std::string& point)
{
    const auto found = readings.find({test, point});
    return found == readings.end() ? nullptr : &found->second;
}

void Judge(Row& row, double figure, bool lossOnly = false)
{
    row.result = Shown(figure);
    const bool within =
        lossOnly ? *row.result <= row.tolerance : std::fabs(*row.result) <= row.tolerance;
    row.verdict = within ? Verdict::Pass : Verdict::Fail;
}

void Clear(Row& row)
{
    row.reading.reset();
    row.compared.reset();
    row.result.reset();
    row.pressureRate.reset();
    row.verdict = Verdict::None;
}

void GradeRow(Row& row, Test test, const Sheet& sheet)
{
    const Reading* reading = Find(sheet.readings, test, row.point);
    if (reading != nullptr) {
        row.reading = *reading;
    }
    switch (test) {
    case Test::Scale:
    case Test::Airspeed:
        if (reading != nullptr) {
            Judge(row, reading->first - row.pointValue);
        }
        break;
    case Test::Hysteresis: {
        const Reading* up = Find(sheet.readings, Test::Scale, row.point);
        if (up != nullptr) {
            row.compared = up->first;
        }
        if (reading != nullptr && up != nullptr) {
            Judge(row, reading->first - up->first);
        }
        break;
    }
    case Test::Baro:
        if (reading != nullptr) {
            Judge(row, reading->first - row.published.value_or(0.0));
        }
        break;
    case Test::Leak: {
        const LeakFigures& leak = sheet.leak;
        std::optional<double> lossPerMinute = leak.givenLossFeet;
        if (!lossPerMinute && reading != nullptr && reading->second) {
            lossPerMinute = (reading->first - *reading->second) / leak.minutes;
        }
        if (lossPerMinute) {
            Judge(row, *lossPerMinute - leak.setLeakFeetPerMinute, true);
            row.pressureRate = *row.result * leak.pressurePerFoot;
        }
        break;
    }
    default: // the tests of two readings: the change from the first to the second
        if (reading != nullptr && reading->second) {
            Judge(row, *reading->second - reading->first);
        }
        break;
    }
}

// One row per scale-error altitude that has an encoder reading.
std::vector<Row> EncoderRows(const Sheet& sheet)
{
    std::vector<Row> rows;
    for (const Row* point : PointsFor(sheet, Test::Encoder)) {
        if (Find(sheet.readings, Test::Encoder, point->point) == nullptr) {
            continue;
        }
        Row row;
        row.point = point->point;
        row.pointValue = point->pointValue;
        row.tolerance = EncoderLimitFeet;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

Overall OverallOf(const std::vector<Verdict>& verdicts)
{
    if (std::find(verdicts.begin(), verdicts.end(), Verdict::Fail) != verdicts.end()) {
        return Overall::Fail;
    }
    if (std::find(verdicts.begin(), verdicts.end(), Verdict::None) != verdicts.end()) {
        return Overall::Incomplete;
    }
    return Overall::Pass;
}

void Grade(Sheet& sheet, Readings readings)
{
    sheet.readings = std::move(readings);
    std::vector<Verdict> all;
    for (Section& section : sheet.sections) {
        if (section.test == Test::Encoder) {
            section.rows = EncoderRows(sheet);
        }
        std::vector<Verdict> verdicts;
        for (Row& row : section.rows) {
            Clear(row);
            GradeRow(row, section.test, sheet);
            verdicts.push_back(row.verdict);
        }
        section.overall = OverallOf(verdicts);
        all.insert(all.end(), verdicts.begin(), verdicts.end());
    }
    sheet.overall = OverallOf(all);
}

} // namespace sheets
