// The sheet laid out for reading: a blank sheet is the form the window shows, with a place for
// every reading, a graded sheet keeps only the encoder rows that were read, and a section a
// controller drove shows what it applied beside the pressure to set.
#include "core/number_text.h"
#include "sheets/calculator_figures.h"
#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using sheets::ColumnId;
using T = sheets::Test;

// Looks the section up by its test rather than by position, and hands back the first match. The
// reference points into laid, so a caller either keeps the laid sheet alive or copies what it
// needs within the same statement.
const sheets::LaidSection& SectionOf(const sheets::LaidSheet& laid, T test)
{
    const auto found = std::find_if(laid.sections.begin(), laid.sections.end(),
                                    [&](const sheets::LaidSection& s) { return s.test == test; });
    if (found == laid.sections.end()) {
        // A missing section ends the running test with an exception, because dereferencing the end
        // iterator would be undefined behaviour.
        throw std::runtime_error("no section");
    }
    return *found;
}

// Keeps the order of the columns, so an index found in the result is also the index into
// section.columns and into the cells of each row.
std::vector<ColumnId> Ids(const sheets::LaidSection& section)
{
    std::vector<ColumnId> ids;
    for (const sheets::LaidColumn& column : section.columns) {
        ids.push_back(column.id);
    }
    return ids;
}

bool Has(const std::vector<ColumnId>& ids, ColumnId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Leaves kind at its default, under which the tests below find the scale, encoder, hysteresis and
// baro sections. Setup and readings stay empty for the caller to fill in.
sheets::SheetDocument Altimeter(double maxAltitudeFeet)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = maxAltitudeFeet;
    return document;
}

TEST(LayOut, BlankAltimeterSheetHasAnEncoderRowPerScaleAltitude)
{
    // The document holds no readings, so grading has nothing to judge and the encoder section must
    // come out as an empty form.
    const sheets::Sheet sheet = sheets::GradedSheet(Altimeter(2000));
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    const sheets::LaidSection& scale = SectionOf(laid, T::Scale);
    const sheets::LaidSection& encoder = SectionOf(laid, T::Encoder);
    // Fatal on a mismatch, because the loop indexes the scale rows with the encoder's row number.
    ASSERT_EQ(encoder.rows.size(), scale.rows.size());
    for (std::size_t r = 0; r < encoder.rows.size(); ++r) {
        EXPECT_EQ(encoder.rows[r].point, scale.rows[r].point);
        // The point also has to be printed as the first cell of the row, not just carried in its
        // point field.
        EXPECT_EQ(encoder.rows[r].cells.front(), scale.rows[r].point);
        EXPECT_EQ(encoder.rows[r].verdict, sheets::Verdict::None);
    }
    EXPECT_EQ(encoder.overall, sheets::Overall::Incomplete);
    EXPECT_TRUE(Has(Ids(encoder), ColumnId::FirstReading));
    EXPECT_TRUE(Has(Ids(encoder), ColumnId::SecondReading));
    EXPECT_FALSE(Has(Ids(encoder), ColumnId::Note)); // nothing to say "not read" of yet
}

TEST(LayOut, GradedEncoderRowsNotReadSaySo)
{
    sheets::SheetDocument document = Altimeter(2000);
    // One encoder row out of several is read, with both of its readings. That is enough to make
    // the other rows count as not read instead of merely blank.
    document.readings[{T::Encoder, "1000"}] = {1010.0, 1050.0};
    const sheets::Sheet sheet = sheets::GradedSheet(document);
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    const sheets::LaidSection& encoder = SectionOf(laid, T::Encoder);
    // The unread rows stay in the laid section: it still has as many rows as the scale table
    // although just 1000 ft has a reading.
    EXPECT_EQ(encoder.rows.size(), SectionOf(laid, T::Scale).rows.size());
    const std::vector<ColumnId> ids = Ids(encoder);
    // If the note column is absent, std::find gives the end and note equals ids.size(). The
    // assertion below then stops the test before note is used to index the cells.
    const auto note =
        static_cast<std::size_t>(std::find(ids.begin(), ids.end(), ColumnId::Note) - ids.begin());
    ASSERT_LT(note, ids.size());
    for (const sheets::LaidRow& row : encoder.rows) {
        SCOPED_TRACE(row.point);
        EXPECT_EQ(row.cells[note], row.point == "1000" ? "" : "not read");
        EXPECT_EQ(row.verdict, row.point == "1000" ? sheets::Verdict::Pass : sheets::Verdict::None);
    }
    // Rows without a reading do not hold the section back: one passing row gives Pass, whereas the
    // same section with no reading at all is Incomplete.
    EXPECT_EQ(encoder.overall, sheets::Overall::Pass);
}

TEST(LayOut, LeakFormShowsTheReadingsUnlessTheLossIsGiven)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    // The laid sheet is a temporary that lives until the end of this statement. Ids copies the
    // column ids out in time; a reference to the section would dangle.
    const std::vector<ColumnId> read =
        Ids(SectionOf(sheets::LayOutForm(sheets::GradedSheet(document)), T::Leak));
    EXPECT_TRUE(Has(read, ColumnId::FirstReading));
    EXPECT_TRUE(Has(read, ColumnId::SecondReading));

    // With the loss entered directly there is nothing left to work out from two readings, so the
    // form laid out from the same document must drop both reading columns.
    document.leak.lossFeet = 40;
    const std::vector<ColumnId> given =
        Ids(SectionOf(sheets::LayOutForm(sheets::GradedSheet(document)), T::Leak));
    EXPECT_FALSE(Has(given, ColumnId::FirstReading));
    EXPECT_FALSE(Has(given, ColumnId::SecondReading));
}

TEST(LayOut, EverySectionHasOneVerdictColumnAndItsReadingColumns)
{
    sheets::SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed.pointsKnots = {100};
    airspeed.airspeed.tolerances = {{0, 3}};
    // Together the two documents put altimeter and airspeed sections through the same checks. The
    // airspeed one needs a point and a tolerance of its own, set above.
    for (const sheets::SheetDocument& document : {Altimeter(50000), airspeed}) {
        for (const sheets::LaidSection& section :
             sheets::LayOutForm(sheets::GradedSheet(document)).sections) {
            SCOPED_TRACE(section.title);
            const std::vector<ColumnId> ids = Ids(section);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), ColumnId::Verdict), 1);
            EXPECT_TRUE(Has(ids, ColumnId::FirstReading));
            // Compares two truth values, so it fails both when a test with two readings lacks the
            // column and when a test with one reading has it.
            EXPECT_EQ(Has(ids, ColumnId::SecondReading), sheets::HasSecondReading(section.test));
        }
    }
}

// The columns of point's row from the pressure to set on, as (caption, cell).
std::vector<std::pair<std::string, std::string>> FromToSet(const sheets::LaidSection& section,
                                                           const std::string& point)
{
    const auto row = std::find_if(section.rows.begin(), section.rows.end(),
                                  [&](const sheets::LaidRow& each) { return each.point == point; });
    const std::vector<ColumnId> ids = Ids(section);
    const auto first = std::find(ids.begin(), ids.end(), ColumnId::ToSet);
    std::vector<std::pair<std::string, std::string>> cells;
    // An unknown point or a section without a pressure to set gives an empty list. The expected
    // lists in the table below are not empty, so this shows up as a failed comparison and not as a
    // bad access.
    if (row == section.rows.end() || first == ids.end()) {
        return cells;
    }
    // Runs to the last column of the section, so the result also holds columns after the ones a
    // caller is interested in.
    for (auto c = static_cast<std::size_t>(first - ids.begin()); c < ids.size(); ++c) {
        cells.emplace_back(section.columns[c].name, row->cells[c]);
    }
    return cells;
}

TEST(LayOut, AppliedPressuresShowBesideThePressureToSetToItsDigits)
{
    // hPa with the port 100 ft above the set: 1013.25 hPa at 0 ft is set as 1013.25 / (1 -
    // 9.80665 * 30.48 / (287.05287 * 288.15)) = 1016.924887 (shown 1016.92), 977.17 at 1000 ft
    // as 980.714031. The difference is taken from those, not from the shown figures: 1016.9296
    // applied shows 1016.93 but lies 0.0047 above, so 0.00, where 1016.93 - 1016.92 would say 0.01.
    sheets::SheetDocument altimeter = Altimeter(2000);
    // value() throws on a unit name the lookup does not know, so a misspelt unit stops the test
    // here.
    altimeter.setup.pressureUnit = sheets::PressureUnitNamed("hPa").value();
    altimeter.setup.headHeightFeet = 100;
    // Each applied entry is keyed by test and point, with the second value left empty where there
    // is no total pressure. At 1000 ft the difference is 980.70 - 980.714031 = -0.014031, shown as
    // -0.01.
    altimeter.applied = {{{T::Scale, "0"}, {1016.9296, {}}},
                         {{T::Hysteresis, "1000"}, {980.70, {}}}};
    // inHg without a head height: 24.8959 static at 5000 ft, 25.3773 total at 100 kt.
    sheets::SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed = {{100, 150}, 5000, {{0, 2}}};
    // At 100 kt the static line is 24.89512 - 24.8959, about -0.0008, and the total 25.37801 -
    // 25.3773, about 0.0007. The 150 kt entry has no total, so its two total cells must stay
    // blank.
    airspeed.applied = {{{T::Airspeed, "100"}, {24.89512, 25.37801}},
                        {{T::Airspeed, "150"}, {24.8962, {}}}};
    // The captions use the typographic minus sign U+2212, while negative figures in the cells,
    // such as -0.01, are written with a plain hyphen.
    const auto m = std::string("\u2212");
    const struct
    {
        const char* name;
        // A reference, so altimeter and airspeed must be declared before this table and outlive
        // it.
        const sheets::SheetDocument& document;
        T test;
        std::string point;
        std::vector<std::pair<std::string, std::string>> cells;
    } rows[] = {
        {"rounded once, from the unrounded pressure to set",
         altimeter,
         T::Scale,
         "0",
         {{"Pressure to set", "1016.92"},
          {"Applied", "1016.93"},
          {"Applied " + m + " to set", "0.00"},
          {"Tolerance \u00b1", "20"}}},
        {"a row of the section without one",
         altimeter,
         T::Scale,
         "500",
         {{"Pressure to set", "998.69"},
          {"Applied", ""},
          {"Applied " + m + " to set", ""},
          {"Tolerance \u00b1", "20"}}},
        {"below the pressure to set",
         altimeter,
         T::Hysteresis,
         "1000",
         {{"Pressure to set", "980.71"},
          {"Applied", "980.70"},
          {"Applied " + m + " to set", "-0.01"},
          {"Reading down", ""}}},
        {"airspeed: the static line and the total",
         airspeed,
         T::Airspeed,
         "100",
         {{"Impact pressure to set", "0.4814"},
          {"Total pressure to set", "25.3773"},
          {"Applied static", "24.8951"},
          {"Applied static " + m + " to set", "-0.0008"},
          {"Applied total", "25.3780"},
          {"Applied total " + m + " to set", "0.0007"},
          {"Tolerance \u00b1", "2"}}},
        {"airspeed: the static line only",
         airspeed,
         T::Airspeed,
         "150",
         {{"Impact pressure to set", "1.0910"},
          {"Total pressure to set", "25.9869"},
          {"Applied static", "24.8962"},
          {"Applied static " + m + " to set", "0.0003"},
          {"Applied total", ""},
          {"Applied total " + m + " to set", ""},
          {"Tolerance \u00b1", "2"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const sheets::LaidSheet laid = sheets::LayOutForm(sheets::GradedSheet(row.document));
        std::vector<std::pair<std::string, std::string>> cells =
            FromToSet(SectionOf(laid, row.test), row.point);
        // Compares just the leading columns named in the table; what follows them is not looked
        // at. Taking the smaller size keeps resize from padding a short result with empty pairs,
        // so a missing column still fails by length.
        cells.resize(std::min(cells.size(), row.cells.size()));
        EXPECT_EQ(cells, row.cells);
    }
}

// Every section a controller did not drive is laid out as it always was, read or not, and one it
// did only gains the applied columns.
TEST(LayOut, OnlySectionsWithAnAppliedPressureGainColumns)
{
    sheets::SheetDocument plain = Altimeter(5000);
    plain.readings = {{{T::Scale, "0"}, {5, {}}}, {{T::Friction, "1000"}, {1000, 1020}}};
    // Copied from plain before the applied pressure is added, so any difference between the two
    // layouts can come from that one entry alone. It sits at 1000 ft, a row without a scale
    // reading, so the columns do not depend on the row having been read.
    sheets::SheetDocument driven = plain;
    driven.applied = {{{T::Scale, "1000"}, {28.85, {}}}};
    for (const bool graded : {false, true}) {
        SCOPED_TRACE(graded ? "graded" : "form");
        const auto lay = [&](const sheets::SheetDocument& document) {
            const sheets::Sheet sheet = sheets::GradedSheet(document);
            return graded ? sheets::LayOut(sheet) : sheets::LayOutForm(sheet);
        };
        const sheets::LaidSheet before = lay(plain);
        // Not const, because the loop below cuts the applied columns out again before comparing
        // with the layout of the undriven sheet.
        sheets::LaidSheet after = lay(driven);
        ASSERT_EQ(after.sections.size(), before.sections.size());
        for (std::size_t s = 0; s < after.sections.size(); ++s) {
            sheets::LaidSection& section = after.sections[s];
            SCOPED_TRACE(section.title);
            const std::vector<ColumnId> ids = Ids(section);
            const bool applied = section.test == T::Scale;
            EXPECT_EQ(Has(ids, ColumnId::Applied), applied);
            EXPECT_EQ(Has(ids, ColumnId::AppliedDifference), applied);
            // The total pressure column belongs to airspeed sections, so no section of this
            // altimeter sheet may have it, driven or not.
            EXPECT_FALSE(Has(ids, ColumnId::AppliedTotal));
            if (applied) {
                // Right after the pressure to set; taken out, the section is as before.
                const auto at = std::find(ids.begin(), ids.end(), ColumnId::Applied) - ids.begin();
                ASSERT_GT(at, 0);
                EXPECT_EQ(ids[static_cast<std::size_t>(at - 1)], ColumnId::ToSet);
                EXPECT_EQ(ids[static_cast<std::size_t>(at + 1)], ColumnId::AppliedDifference);
                // Removes the two neighbouring applied columns at positions at and at + 1. The ids
                // list was taken earlier and is not affected by the erase.
                section.columns.erase(section.columns.begin() + at,
                                      section.columns.begin() + at + 2);
                // The cells run parallel to the columns, so the same two positions have to go from
                // each row, or the comparison below would be shifted by two.
                for (sheets::LaidRow& row : section.rows) {
                    row.cells.erase(row.cells.begin() + at, row.cells.begin() + at + 2);
                }
            }
            const sheets::LaidSection& old = before.sections[s];
            EXPECT_EQ(Ids(section), Ids(old));
            ASSERT_EQ(section.rows.size(), old.rows.size());
            for (std::size_t r = 0; r < section.rows.size(); ++r) {
                EXPECT_EQ(section.rows[r].cells, old.rows[r].cells);
            }
        }
    }
}

} // namespace

namespace {

// A metric altimeter's window is set in hPa: on a sheet in another unit than inHg each setting
// shows converted beside the published one, and the published differences stay as published.
TEST(LayOut, BaroSettingsShowInTheSheetsUnitBesideThePublishedInHg)
{
    // Held by value: the laid sheet it comes from is a temporary that is gone after this
    // statement, while the copy serves as the baseline for all the units below.
    const sheets::LaidSection inHg =
        SectionOf(sheets::LayOut(sheets::BuildSheet(Altimeter(20000))), T::Baro);
    EXPECT_FALSE(Has(Ids(inHg), ColumnId::SettingInUnit));
    // 29.92 inHg by the units' definitions: 1 inHg = 33.8638866667 hPa = 25.4 mmHg, and
    // 1 psi = 68.9475729318 hPa.
    const struct
    {
        const char* unit;
        double settingAt2992;
    } rows[] = {
        {"hPa", 1013.20748},
        {"mbar", 1013.20748}, // another name of hPa
        {"mmHg", 759.968},
        {"psi", 14.69533},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        sheets::SheetDocument document = Altimeter(20000);
        document.setup.pressureUnit = sheets::PressureUnitNamed(row.unit).value();
        const sheets::Sheet sheet = sheets::BuildSheet(document);
        const sheets::LaidSheet laid = sheets::LayOut(sheet);
        const sheets::LaidSection& baro = SectionOf(laid, T::Baro);
        // Exactly one column more than in inHg, inserted at index 1. This moves the published
        // difference from cell 1 to cell 2, which is why the indexes differ in the loop below.
        ASSERT_EQ(Ids(baro).size(), Ids(inHg).size() + 1);
        EXPECT_EQ(Ids(baro)[0], ColumnId::Point);
        EXPECT_EQ(baro.columns[0].unit, "inHg");
        EXPECT_EQ(Ids(baro)[1], ColumnId::SettingInUnit);
        // Checked against the name the sheet itself carries and not against row.unit, since a unit
        // can be asked for by another name, as mbar is for hPa.
        EXPECT_EQ(baro.columns[1].unit, sheet.pressureUnitName);
        ASSERT_EQ(baro.rows.size(), inHg.rows.size());
        // To the places of the sheet's pressures to set.
        const int decimals = sheets::DecimalsOf(SectionOf(laid, T::Scale).rows[0].cells[1]);
        for (std::size_t r = 0; r < baro.rows.size(); ++r) {
            EXPECT_EQ(baro.rows[r].cells[0], inHg.rows[r].cells[0]);
            EXPECT_EQ(sheets::DecimalsOf(baro.rows[r].cells[1]), decimals);
            // the published difference, unchanged
            EXPECT_EQ(baro.rows[r].cells[2], inHg.rows[r].cells[1]);
            if (baro.rows[r].point == "29.92") {
                // Allows half a unit of the last place shown, which is the most that rounding can
                // add. With two decimals that is 0.005: 1013.20748 hPa shown as 1013.21 is off by
                // about 0.0025.
                EXPECT_NEAR(core::StrictNumber(baro.rows[r].cells[1]).value(), row.settingAt2992,
                            0.5 * std::pow(10.0, -decimals));
            }
        }
    }
}

} // namespace

namespace {

// The rate a controller moved a row at shows beside the row's other figures once a row has one:
// the ramp as the technician set it, the measured vertical rate to the foot per minute.
TEST(LayOut, AnAppliedRateGainsItsColumnOnlyOnceARowHasOne)
{
    sheets::SheetDocument overspeed;
    overspeed.kind = sheets::SheetKind::Overspeed;
    overspeed.overspeed.altitudesFeet = {10000, 20000};
    sheets::SheetDocument vsi;
    vsi.kind = sheets::SheetKind::Vsi;
    vsi.vsi.ratesFeetPerMinute = {1000, -500};
    vsi.vsi.tolerances = {{500, 100}};
    const struct
    {
        const char* name;
        sheets::SheetDocument document;
        // Names the one row that gets a rate. The point is its text as laid out, sign included,
        // and is compared with the row's point further down.
        sheets::ReadingKey key;
        double rate;
        const char* column;
        const char* unit;
        const char* shown;
    } rows[] = {
        {"a ramp", overspeed, {T::Overspeed, "20000"}, 2.5, "Ramp rate", "kts/min", "2.5"},
        {"a measured descent", vsi, {T::Vsi, "-500"}, -503.62, "Applied rate", "feet/min", "-504"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Copies the section out of a temporary laid sheet, as a baseline without any rate.
        const sheets::LaidSection before =
            sheets::LayOut(sheets::GradedSheet(row.document)).sections.front();
        EXPECT_FALSE(Has(Ids(before), ColumnId::AppliedRate));
        // Works on a copy because the table is const; the rate is then the sole difference from
        // the baseline document.
        sheets::SheetDocument rated = row.document;
        rated.appliedRates[row.key] = row.rate;
        const sheets::LaidSection after =
            sheets::LayOut(sheets::GradedSheet(rated)).sections.front();
        const std::vector<ColumnId> ids = Ids(after);
        // The rate adds a single column and replaces none.
        ASSERT_EQ(ids.size(), Ids(before).size() + 1);
        const auto c = static_cast<std::size_t>(
            std::find(ids.begin(), ids.end(), ColumnId::AppliedRate) - ids.begin());
        ASSERT_LT(c, ids.size());
        EXPECT_EQ(after.columns[c].name, row.column);
        EXPECT_EQ(after.columns[c].unit, row.unit);
        for (const sheets::LaidRow& laid : after.rows) {
            // The other row of the section gets the column too but leaves its cell blank. The
            // shown texts differ in rounding: the ramp keeps its 2.5, while -503.62 becomes -504.
            EXPECT_EQ(laid.cells[c], laid.point == row.key.point ? row.shown : "");
        }
    }
}

} // namespace
