#include "sheets/grading.h"

#include "sheets/published_tables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// The reading is the airspeed the warning sounded at: it passes at or below the warning limit
// and, when the sheet gives one, at or above the lowest trip. Without one, a warning within the
// normal envelope is noted, for it may be a nuisance to the crew, but the rule sets no floor.
void JudgeWarning(Row& row, double knots)
{
    const SpeedLimit& limit = *row.speedLimit;
    row.result = Shown(knots);
    const bool high = *row.result > row.tolerance;
    const bool low = limit.lowestKnots && *row.result < *limit.lowestKnots;
    row.verdict = high || low ? Verdict::Fail : Verdict::Pass;
    row.note = limit.note;
    const auto add = [&](const std::string& text) {
        row.note += (row.note.empty() ? "" : "; ") + text;
    };
    if (low) {
        add("below the lowest trip");
    } else if (!limit.lowestKnots && *row.result <= Shown(limit.envelopeKnots)) {
        add("a warning inside the normal envelope");
    }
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
    case Test::Vsi:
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
    case Test::Overspeed:
        row.note = row.speedLimit->note;
        if (reading != nullptr) {
            JudgeWarning(row, reading->first);
        }
        break;
    case Test::Leak: {
        const LeakFigures& leak = sheet.leak;
        row.note.clear(); // a leak row's notes are all grading's
        std::optional<double> lossPerMinute = leak.givenLossFeet;
        if (!lossPerMinute && reading != nullptr && reading->second) {
            lossPerMinute = (reading->first - *reading->second) / leak.minutes;
        }
        if (lossPerMinute) {
            Judge(row, *lossPerMinute - leak.setLeakFeetPerMinute, true);
            row.pressureRate = *row.result * leak.pressurePerFoot;
            // Either passes, and either says the readings or the set need a look.
            if (*lossPerMinute < 0.0) {
                row.note = "the reading rose: check the readings and the hose";
            } else if (leak.setLeakFeetPerMinute > *lossPerMinute) {
                row.note = "the test set's own leak is more than the loss measured";
            }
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

// One row per scale-error altitude, and one per other altitude an encoder reading names, in
// altitude order; a row nobody has read says so once the encoder has been read anywhere.
std::vector<Row> EncoderRows(const Sheet& sheet)
{
    std::vector<Row> rows;
    const auto add = [&](const std::string& point, double value) {
        Row row;
        row.point = point;
        row.pointValue = value;
        row.tolerance = EncoderLimitFeet;
        rows.push_back(std::move(row));
    };
    if (const Section* scale = FindSection(sheet, Test::Scale)) {
        for (const Row& row : scale->rows) {
            add(row.point, row.pointValue);
        }
    }
    bool anyRead = false;
    for (const auto& entry : sheet.readings) {
        const std::string& point = entry.first.point;
        if (entry.first.test != Test::Encoder) {
            continue;
        }
        anyRead = true;
        const bool listed = std::any_of(rows.begin(), rows.end(),
                                        [&](const Row& row) { return row.point == point; });
        if (const std::optional<double> value = EncoderPointValue(point); value && !listed) {
            add(point, *value);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.pointValue < b.pointValue; });
    for (Row& row : rows) {
        if (anyRead && Find(sheet.readings, Test::Encoder, row.point) == nullptr) {
            row.note = "not read";
        }
    }
    return rows;
}

// The encoder is read at as many altitudes as show it works: the rows left unread hold nothing
// back, but a section without a single reading is not done.
Overall EncoderOverall(const std::vector<Verdict>& verdicts)
{
    std::vector<Verdict> read;
    std::copy_if(verdicts.begin(), verdicts.end(), std::back_inserter(read),
                 [](Verdict verdict) { return verdict != Verdict::None; });
    return read.empty() ? Overall::Incomplete : OverallOf(read);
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
    std::vector<Overall> overalls;
    for (Section& section : sheet.sections) {
        const bool encoder = section.test == Test::Encoder;
        if (encoder) {
            section.rows = EncoderRows(sheet);
        }
        std::vector<Verdict> verdicts;
        for (Row& row : section.rows) {
            Clear(row);
            GradeRow(row, section.test, sheet);
            verdicts.push_back(row.verdict);
        }
        section.overall = encoder ? EncoderOverall(verdicts) : OverallOf(verdicts);
        overalls.push_back(section.overall);
    }
    const auto any = [&](Overall overall) {
        return std::find(overalls.begin(), overalls.end(), overall) != overalls.end();
    };
    sheet.overall = any(Overall::Fail)         ? Overall::Fail
                    : any(Overall::Incomplete) ? Overall::Incomplete
                                               : Overall::Pass;
}

} // namespace sheets
