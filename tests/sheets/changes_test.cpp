// What a correction changes against the record it replaces: each record field, condition,
// reading and verdict that differs, as either sheet shows it, and nothing else.
#include "read_through.h"
#include "sheets/changes.h"
#include "sheets/document.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace sheets {

void PrintTo(const SheetChange& change, std::ostream* out)
{
    *out << ChangeLine(change);
}

} // namespace sheets

namespace {

using sheets::SheetChange;

sheets::SheetDocument Leak(double lossFeet)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.record.aircraft = "N1";
    document.record.instrumentSerial = "4471";
    document.record.certificate = "A&P 3456789";
    document.record.date = "2025-01-10";
    document.leak.lossFeet = lossFeet;
    return document;
}

// A 2000 ft altimeter sheet read through, every reading 10 ft high.
sheets::SheetDocument Altimeter()
{
    sheets::SheetDocument document;
    document.record.aircraft = "N1";
    document.record.instrumentSerial = "4471";
    document.altimeter.maxAltitudeFeet = 2000;
    sheets_test::ReadThrough(document, 10);
    return document;
}

sheets::LaidSheet Laid(const sheets::SheetDocument& document)
{
    return sheets::LayOut(sheets::GradedSheet(document));
}

TEST(Changes, NameWhatACorrectionChangesAndNothingElse)
{
    const struct
    {
        const char* name;
        sheets::SheetDocument before;
        std::function<void(sheets::SheetDocument&)> change;
        std::vector<SheetChange> expected;
    } rows[] = {
        {"nothing changed", Leak(40), [](sheets::SheetDocument&) {}, {}},
        {"a record field retyped",
         Leak(40),
         [](sheets::SheetDocument& d) { d.record.instrumentSerial = "4417"; },
         {{"Instrument serial number", "4471", "4417"}}},
        // empty on one side reads as "(none)"
        {"a field filled in",
         Leak(40),
         [](sheets::SheetDocument& d) { d.record.instrumentPart = "101-2"; },
         {{"Instrument part number", "(none)", "101-2"}}},
        // 150 ft/min is past the 100 ft/min allowed at the 1000 ft test altitude: the row and the
        // sheet fail
        {"a loss misread, the verdict turned",
         Leak(40),
         [](sheets::SheetDocument& d) { d.leak.lossFeet = 150; },
         {{"Loss", "given as 40 feet in 1 minute", "given as 150 feet in 1 minute"},
          {"Static system leak, 1000: Verdict", "PASS", "FAIL"},
          {"Overall verdict", "PASS", "FAIL"}}},
        // 1015 ft is within the 20 ft allowed at 1000 ft: one reading, no verdict
        {"one reading of many",
         Altimeter(),
         [](sheets::SheetDocument& d) {
             d.readings[{sheets::Test::Scale, sheets::PointText(1000)}].first = 1015;
         },
         {{"Scale error, 1000: Reading (feet)", "1010", "1015"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument after = row.before;
        row.change(after);
        EXPECT_EQ(sheets::Changes(Laid(row.before), Laid(after)), row.expected);
    }
}

TEST(Changes, ARowReadInOneSheetOnlyIsAChange)
{
    sheets::SheetDocument before = Altimeter();
    const sheets::ReadingKey encoder{sheets::Test::Encoder, sheets::PointText(1000)};
    const sheets::SheetDocument after = before;
    before.readings.erase(encoder);
    const std::vector<SheetChange> changes = sheets::Changes(Laid(before), Laid(after));
    ASSERT_FALSE(changes.empty());
    const auto named = [&](const std::string& what) {
        return std::find_if(changes.begin(), changes.end(),
                            [&](const SheetChange& c) { return c.what == what; });
    };
    const auto reading = named("Encoder agreement, 1000: Altimeter reading (feet)");
    ASSERT_NE(reading, changes.end());
    EXPECT_EQ(reading->before, "(none)");
    EXPECT_EQ(reading->after, "1010");
    EXPECT_EQ(sheets::ChangeLine(*reading),
              "Encoder agreement, 1000: Altimeter reading (feet): (none) -> 1010");
}

} // namespace
