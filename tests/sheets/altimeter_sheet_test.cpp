// The altimeter sheet's rows for a maximum altitude: which points, in which order, with which
// tolerance, and the settings it refuses.
#include "sheets/altimeter_sheet.h"
#include "sheets/set_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests build an altimeter sheet from a maximum altitude, then compare its rows, section by
// section, with the expected points. SheetTo makes the sheet, PointsOf cuts a section down to this
// struct's three fields, and Names reduces those to the point texts, so that a whole section can
// be compared in one expectation. Tests that need a baro range or a pressure unit fill the
// document themselves. Nothing is shared between tests.
struct Point
{
    std::string point;
    double tolerance;
    std::string note;
};

// The result of FindSection is dereferenced unchecked, so ask only for a test the sheet has a
// section for. The points are copied out, which lets callers pass a temporary sheet. Row order is
// kept, because the expectations check it.
std::vector<Point> PointsOf(const sheets::Sheet& sheet, sheets::Test test)
{
    std::vector<Point> points;
    for (const sheets::Row& row : sheets::FindSection(sheet, test)->rows) {
        points.push_back({row.point, row.tolerance, row.note});
    }
    return points;
}

std::vector<std::string> Names(const std::vector<Point>& points)
{
    std::vector<std::string> names;
    for (const Point& point : points) {
        names.push_back(point.point);
    }
    return names;
}

// Only the kind and the maximum are set; everything else stays at the document's defaults.
sheets::Sheet SheetTo(double maxAltitudeFeet)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = maxAltitudeFeet;
    return sheets::BuildSheet(document);
}

TEST(AltimeterSheet, SectionsComeInTheirOrder)
{
    const sheets::Sheet sheet = SheetTo(25000);
    std::vector<sheets::Test> tests;
    for (const sheets::Section& section : sheet.sections) {
        tests.push_back(section.test);
    }
    using T = sheets::Test;
    // Comparing whole vectors pins both the order and the set of sections, so a section added to
    // the sheet fails here until it is listed.
    EXPECT_EQ(tests, (std::vector<T>{T::Scale, T::Hysteresis, T::AfterEffect, T::Friction,
                                     T::CaseLeak, T::Baro, T::Encoder}));
    EXPECT_EQ(sheet.maxAltitudeFeet, 25000);
    // An encoder row to write in at every scale-error altitude.
    EXPECT_EQ(sheets::FindSection(sheet, T::Encoder)->rows.size(),
              sheets::FindSection(sheet, T::Scale)->rows.size());
    // Nothing has been written into the sheet yet, so it can be neither passed nor failed.
    EXPECT_EQ(sheet.overall, sheets::Overall::Incomplete);
}

TEST(AltimeterSheet, MaximumAndHysteresisAltitudesBetweenPointsAddRowsWithTheStricterTolerance)
{
    const sheets::Sheet sheet = SheetTo(41000);
    const std::vector<Point> scale = PointsOf(sheet, sheets::Test::Scale);
    // Three of these rows come from the maximum: 41000 itself, half of it (20500) and 40 % of it
    // (16400). They are merged in ascending order among the table points, not appended.
    EXPECT_EQ(Names(scale),
              (std::vector<std::string>{"-1000", "0",     "500",   "1000",  "1500",  "2000",
                                        "3000",  "4000",  "6000",  "8000",  "10000", "12000",
                                        "14000", "16000", "16400", "18000", "20000", "20500",
                                        "22000", "25000", "30000", "35000", "40000", "41000"}));
    // Looks a row up by its text. A missing point gives an empty Point with tolerance 0, so the
    // expectations below fail instead of reading a wrong row.
    const auto at = [&](const std::string& point) {
        for (const Point& row : scale) {
            if (row.point == point) {
                return row;
            }
        }
        return Point{};
    };
    // Each added row takes the tolerance of the table point below it.
    EXPECT_EQ(at("16400").tolerance, 110); // between 16000 (110) and 18000 (120)
    EXPECT_EQ(at("20500").tolerance, 130); // between 20000 (130) and 22000 (140)
    EXPECT_EQ(at("41000").tolerance, 230); // between 40000 (230) and 45000 (255)
    EXPECT_EQ(at("41000").note, "maximum altitude (added)");
    EXPECT_EQ(at("16400").note, "hysteresis 40 % (added)");

    // Highest first, 50 % before 40 %, the reverse of the scale-error order.
    EXPECT_EQ(Names(PointsOf(sheet, sheets::Test::Hysteresis)),
              (std::vector<std::string>{"20500", "16400"}));
    // Friction stops at the last point below the maximum.
    EXPECT_EQ(Names(PointsOf(sheet, sheets::Test::Friction)).back(), "40000");
    EXPECT_EQ(Names(PointsOf(sheet, sheets::Test::CaseLeak)), std::vector<std::string>{"18000"});
}

TEST(AltimeterSheet, TablePointsAreNotRepeated)
{
    // 20000 ft: the maximum and its hysteresis altitudes 10000 and 8000 ft are table points.
    const std::vector<Point> scale = PointsOf(SheetTo(20000), sheets::Test::Scale);
    // The count shows that nothing was duplicated: the table has 16 points from -1000 to 20000,
    // and three added rows would have made 19.
    EXPECT_EQ(scale.size(), 16u);
    EXPECT_EQ(scale.back().point, "20000");
    // A maximum that is already a table point gets the note without "(added)", on the existing
    // row.
    EXPECT_EQ(scale.back().note, "maximum altitude");
}

TEST(AltimeterSheet, HysteresisAltitudesKeepTheirFraction)
{
    const std::vector<Point> hysteresis = PointsOf(SheetTo(41234), sheets::Test::Hysteresis);
    // 41234 × 0.5 = 20617 and 41234 × 0.4 = 16493.6; rounding to whole feet would lose the .6, and
    // a whole number is written without decimals.
    EXPECT_EQ(Names(hysteresis), (std::vector<std::string>{"20617", "16493.6"}));
}

TEST(AltimeterSheet, LowMaximumLeavesNoFrictionPoint)
{
    const sheets::Sheet sheet = SheetTo(800);
    // The section is still there, only without rows, so FindSection can be dereferenced.
    EXPECT_TRUE(sheets::FindSection(sheet, sheets::Test::Friction)->rows.empty());
    // 320 and 400 are 40 % and 50 % of 800, placed between the table points 0 and 500.
    EXPECT_EQ(Names(PointsOf(sheet, sheets::Test::Scale)),
              (std::vector<std::string>{"-1000", "0", "320", "400", "500", "800"}));
}

TEST(AltimeterSheet, BaroRangeKeepsTheSettingsWithinIt)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 10000;
    // 28.50 and 30.90 are themselves settings, so an exclusive comparison at either end would drop
    // a row.
    document.altimeter.baroRange = sheets::BaroRange{28.5, 30.9}; // both ends included
    EXPECT_EQ(Names(PointsOf(sheets::BuildSheet(document), sheets::Test::Baro)),
              (std::vector<std::string>{"28.50", "29.00", "29.50", "29.92", "30.50", "30.90"}));
}

TEST(AltimeterSheet, RefusesSettingsOutOfBounds)
{
    // Each row spoils one setting and keeps the others valid, so the error can come only from that
    // one. The range 29.6 to 29.9 is the right way up but falls between the settings 29.50 and
    // 29.92, which would leave the baro section empty.
    const struct
    {
        const char* name;
        double maxAltitudeFeet;
        std::optional<sheets::BaroRange> baroRange;
        sheets::PressureUnit pressureUnit;
    } rows[] = {
        {"maximum of 0", 0, std::nullopt, sheets::PressureUnit::InHg},
        {"maximum above the last table point", 50001, std::nullopt, sheets::PressureUnit::InHg},
        {"baro range upside down", 10000, sheets::BaroRange{30.9, 28.5},
         sheets::PressureUnit::InHg},
        {"baro range between settings", 10000, sheets::BaroRange{29.6, 29.9},
         sheets::PressureUnit::InHg},
        // only a damaged value: no name reads as one
        {"pressure unit beyond the calculator's", 10000, std::nullopt,
         static_cast<sheets::PressureUnit>(4)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Altimeter;
        document.altimeter.maxAltitudeFeet = row.maxAltitudeFeet;
        document.altimeter.baroRange = row.baroRange;
        document.setup.pressureUnit = row.pressureUnit;
        EXPECT_THROW(sheets::BuildSheet(document), sheets::SettingError);
    }
}

} // namespace
