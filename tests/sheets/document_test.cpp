// The sheet document's applied pressures: kept beside the readings without touching a verdict,
// carried over to a new pressure unit, dropped with the rows a change of setting takes off the
// sheet, and recorded only where the sheet sets a pressure.
#include "sheets/calculator_figures.h"
#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using sheets::AppliedPressure;
using sheets::SheetDocument;
using T = sheets::Test;

// The four readings cover what the tests below need: a failing scale row, a second scale row at
// the maximum altitude, a hysteresis point at half that maximum, which moves when the maximum
// does, and a friction row, which holds two readings.
SheetDocument Altimeter()
{
    SheetDocument document;
    document.altimeter.maxAltitudeFeet = 23000;
    document.readings = {{{T::Scale, "0"}, {25, {}}}, // fails by 5 ft
                         {{T::Scale, "23000"}, {23010, {}}},
                         {{T::Hysteresis, "11500"}, {11600, {}}},
                         {{T::Friction, "1000"}, {1000, 1030}}};
    return document;
}

// Only 100 knots has a reading. The 150 knot row stays unread, so the tests can give it an applied
// pressure on its own.
SheetDocument Airspeed()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed = {{100, 150}, 5000, {{0, 2}}};
    document.readings = {{{T::Airspeed, "100"}, {101.5, {}}}};
    return document;
}

TEST(AppliedPressures, GradeNothing)
{
    // Far off their pressures to set, so that any use of them in grading would show.
    SheetDocument altimeter = Altimeter();
    // The 0 ft point stands at about 29.92 inHg, so 28.0 there is well over a thousand feet off,
    // and 31.0 lies on the wrong side of the 1000 ft point. Mistaken for a reading, either would
    // swamp the 5 ft miss.
    altimeter.applied = {{{T::Scale, "0"}, {28.0, {}}}, {{T::Friction, "1000"}, {31.0, {}}}};
    SheetDocument airspeed = Airspeed();
    airspeed.applied = {{{T::Airspeed, "100"}, {20.0, 30.0}}};
    for (const SheetDocument& driven : {altimeter, airspeed}) {
        // The copy differs in the applied pressures alone, so a difference between the two graded
        // sheets can come from nothing else.
        SheetDocument plain = driven;
        plain.applied.clear();
        const sheets::Sheet before = sheets::GradedSheet(plain);
        const sheets::Sheet after = sheets::GradedSheet(driven);
        EXPECT_EQ(after.overall, before.overall);
        // The sizes are asserted, not just expected, because one index runs over both sheets below
        // and a shorter one would be read past its end.
        ASSERT_EQ(after.sections.size(), before.sections.size());
        for (std::size_t s = 0; s < after.sections.size(); ++s) {
            // Points repeat from section to section, 1000 for one, so a failing row is told apart
            // by its section's title.
            SCOPED_TRACE(sheets::SectionTitle(after.sections[s].test));
            EXPECT_EQ(after.sections[s].overall, before.sections[s].overall);
            ASSERT_EQ(after.sections[s].rows.size(), before.sections[s].rows.size());
            for (std::size_t r = 0; r < after.sections[s].rows.size(); ++r) {
                const sheets::Row& row = after.sections[s].rows[r];
                const sheets::Row& old = before.sections[s].rows[r];
                // A result can shift and still be within tolerance, so the figure is compared as
                // well as the verdict.
                EXPECT_EQ(row.result, old.result) << row.point;
                EXPECT_EQ(row.verdict, old.verdict) << row.point;
            }
        }
    }
}

TEST(AppliedPressures, GoOverToANewPressureUnit)
{
    // By the units' definitions: 30 inHg = 30 * 33.8638866667 hPa = 1015.9166 hPa; and
    // 1015.9166 / 68.9475729318 hPa per psi = 14.734625 psi.
    SheetDocument document = Airspeed();
    // The second entry has no total pressure, to show that a missing one stays missing and does
    // not turn into a converted zero.
    document.applied = {{{T::Airspeed, "100"}, {30.0, 31.0}}, {{T::Airspeed, "150"}, {29.5, {}}}};
    // The set-up's figures in the pressure unit go along.
    document.setup.setUncertainty = 0.003;
    // A leak figure on an airspeed document: the conversion covers the fields of all kinds of
    // sheet, not just those of the kind chosen.
    document.leak.fieldPressure = 29.0;
    const sheets::PressureUnit hPa = sheets::PressureUnitNamed("hPa").value();
    const sheets::PressureUnit psi = sheets::PressureUnitNamed("psi").value();
    sheets::ChangePressureUnit(document, hPa);
    EXPECT_EQ(document.setup.pressureUnit, hPa);
    const AppliedPressure& first = document.applied.at({T::Airspeed, "100"});
    EXPECT_NEAR(first.staticPressure, 1015.9166, 1e-6);
    ASSERT_TRUE(first.totalPressure);
    EXPECT_NEAR(*first.totalPressure, 31 * 33.8638866667, 1e-6);
    EXPECT_NEAR(document.applied.at({T::Airspeed, "150"}).staticPressure, 29.5 * 33.8638866667,
                1e-6);
    EXPECT_FALSE(document.applied.at({T::Airspeed, "150"}).totalPressure);
    // About 0.1016 hPa, so the margin is tighter here than for the pressures near 1000 hPa.
    EXPECT_NEAR(*document.setup.setUncertainty, 0.003 * 33.8638866667, 1e-9);
    EXPECT_NEAR(*document.leak.fieldPressure, 29 * 33.8638866667, 1e-6);

    sheets::ChangePressureUnit(document, psi);
    // This step starts from the hPa figures, not from the inches first entered, so it also shows
    // that one conversion can follow another.
    EXPECT_NEAR(document.applied.at({T::Airspeed, "100"}).staticPressure, 14.734625, 1e-6);
    // The same unit again changes nothing.
    const SheetDocument kept = document;
    // Equality is exact here: multiplying out and back could disturb the last digits, which the
    // whole-document comparison would catch.
    sheets::ChangePressureUnit(document, psi);
    EXPECT_EQ(document, kept);
    // And shown so beside the pressures to set the sheet builds in psi.
    const sheets::LaidSheet laid = sheets::LayOutForm(sheets::GradedSheet(document));
    const sheets::LaidSection& section = laid.sections.front();
    // The column is looked up by its id, so the test holds wherever the layout places it.
    const auto column = std::find_if(
        section.columns.begin(), section.columns.end(),
        [](const sheets::LaidColumn& each) { return each.id == sheets::ColumnId::Applied; });
    ASSERT_NE(column, section.columns.end());
    EXPECT_EQ(column->unit, "P.S.I.");
    // Cells stand in the order of the section's columns, so the column's distance from the first
    // is the index of its cell. The first row is the 100 knot one, whose 14.734625 is shown to
    // four decimals.
    EXPECT_EQ(
        section.rows.front().cells[static_cast<std::size_t>(column - section.columns.begin())],
        "14.7346");
}

TEST(AppliedPressures, GoWithTheRowsAChangeOfSettingTakesOff)
{
    SheetDocument document = Altimeter();
    document.applied = {{{T::Scale, "23000"}, {12.5, {}}},  // read as well
                        {{T::Scale, "20000"}, {13.75, {}}}, // set, not read yet
                        {{T::Scale, "16000"}, {16.2, {}}}}; // stays
    SheetDocument lower = document;
    lower.altimeter.maxAltitudeFeet = 18000;
    // 23000 and 20000 ft leave; 11500 ft (hysteresis 50 %) becomes 9000 ft.
    const std::vector<sheets::ReadingKey> off =
        sheets::ReadingsOffSheet(lower, sheets::BuildSheet(lower));
    // Keys come in test order and then by point, scale before hysteresis. 23000 has both a reading
    // and an applied pressure but is listed once, and 20000 is listed though it has only an
    // applied pressure.
    const std::vector<sheets::ReadingKey> expected = {
        {T::Scale, "20000"}, {T::Scale, "23000"}, {T::Hysteresis, "11500"}};
    EXPECT_EQ(off, expected);
    sheets::DropReadings(lower, off);
    EXPECT_EQ(lower.applied, (sheets::AppliedPressures{{{T::Scale, "16000"}, {16.2, {}}}}));
    // Of the four readings, scale 23000 and hysteresis 11500 are gone, and scale 0 and friction
    // 1000 remain. Dropping 20000 took only an applied pressure.
    EXPECT_EQ(lower.readings.size(), 2u);
    EXPECT_TRUE(sheets::ReadingsOffSheet(lower, sheets::BuildSheet(lower)).empty());
}

TEST(AppliedPressures, AreRecordedOnlyWhereTheSheetSetsAPressure)
{
    SheetDocument document = Airspeed();
    sheets::Sheet built = sheets::BuildSheet(document);
    sheets::RecordApplied(document, built, {T::Airspeed, "100"}, {24.8951, 25.378});
    // A second recording for the same key replaces the first, so the map still holds one entry.
    sheets::RecordApplied(document, built, {T::Airspeed, "100"}, {24.8958, 25.3772}); // again
    const sheets::AppliedPressures expected = {{{T::Airspeed, "100"}, {24.8958, 25.3772}}};
    EXPECT_EQ(document.applied, expected);
    // The pressure goes into the built sheet as well as the document, which keeps the two in step
    // without building the sheet again.
    EXPECT_EQ(built.applied, expected);

    SheetDocument altimeter = Altimeter();
    sheets::Sheet altimeterSheet = sheets::BuildSheet(altimeter);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Document and sheet are held by reference, so each row acts on the real pair and the checks
    // after the call see whatever it left behind.
    const struct
    {
        const char* name;
        SheetDocument& document;
        sheets::Sheet& sheet;
        sheets::ReadingKey key;
        AppliedPressure applied;
        std::string message;
    } rows[] = {
        {"a point off the sheet",
         document,
         built,
         {T::Airspeed, "120"},
         {24.9, 25.4},
         "the applied pressure is for a point that is not on the sheet"},
        {"a test that sets no pressure",
         altimeter,
         altimeterSheet,
         {T::Baro, "29.92"},
         {29.92, {}},
         "the applied pressure is for a row that sets no pressure"},
        {"a total where none is set",
         altimeter,
         altimeterSheet,
         {T::Scale, "0"},
         {29.92, 29.92},
         "the applied pressure gives a total pressure to a row that sets none"},
        {"not a number",
         document,
         built,
         {T::Airspeed, "150"},
         {nan, {}},
         "the applied pressure holds a pressure that is not a number of at most 1000000 in "
         "size"},
        {"a total too large",
         document,
         built,
         {T::Airspeed, "150"},
         {24.9, 2e6},
         "the applied pressure holds a pressure that is not a number of at most 1000000 in "
         "size"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken before the call, so a refusal that had already written part of its change would
        // show.
        const SheetDocument before = row.document;
        try {
            sheets::RecordApplied(row.document, row.sheet, row.key, row.applied);
            ADD_FAILURE() << "recorded";
        } catch (const sheets::InputError& e) {
            EXPECT_EQ(e.what(), row.message);
        }
        EXPECT_EQ(row.document, before);
        // The document's earlier map can stand for the sheet's because both start alike: one entry
        // each for the airspeed pair, none for the altimeter pair.
        EXPECT_EQ(row.sheet.applied, before.applied);
    }
}

} // namespace
