// The sheet laid out for reading: a blank sheet is the form the window shows, with a place for
// every reading, and a graded sheet keeps only the encoder rows that were read.
#include "sheets/document.h"
#include "sheets/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using sheets::ColumnId;
using T = sheets::Test;

const sheets::LaidSection& SectionOf(const sheets::LaidSheet& laid, T test)
{
    const auto found = std::find_if(laid.sections.begin(), laid.sections.end(),
                                    [&](const sheets::LaidSection& s) { return s.test == test; });
    if (found == laid.sections.end()) {
        throw std::runtime_error("no section");
    }
    return *found;
}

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

sheets::SheetDocument Altimeter(double maxAltitudeFeet)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = maxAltitudeFeet;
    return document;
}

TEST(LayOut, BlankAltimeterSheetHasAnEncoderRowPerScaleAltitude)
{
    const sheets::Sheet sheet = sheets::GradedSheet(Altimeter(2000));
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    const sheets::LaidSection& scale = SectionOf(laid, T::Scale);
    const sheets::LaidSection& encoder = SectionOf(laid, T::Encoder);
    ASSERT_EQ(encoder.rows.size(), scale.rows.size());
    for (std::size_t r = 0; r < encoder.rows.size(); ++r) {
        EXPECT_EQ(encoder.rows[r].point, scale.rows[r].point);
        EXPECT_EQ(encoder.rows[r].cells.front(), scale.rows[r].point);
        EXPECT_EQ(encoder.rows[r].verdict, sheets::Verdict::None);
    }
    EXPECT_FALSE(encoder.hasVerdict); // nobody has read the encoder
    EXPECT_TRUE(scale.hasVerdict);
    EXPECT_TRUE(Has(Ids(encoder), ColumnId::FirstReading));
    EXPECT_TRUE(Has(Ids(encoder), ColumnId::SecondReading));
}

TEST(LayOut, GradedSheetKeepsOnlyTheEncoderRowsReadAndTheFormKeepsThemAll)
{
    sheets::SheetDocument document = Altimeter(2000);
    document.readings[{T::Encoder, "1000"}] = {1010.0, 1050.0};
    const sheets::Sheet sheet = sheets::GradedSheet(document);

    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    const sheets::LaidSection& graded = SectionOf(laid, T::Encoder);
    ASSERT_EQ(graded.rows.size(), 1u);
    EXPECT_EQ(graded.rows[0].point, "1000");

    const sheets::LaidSheet form = sheets::LayOutForm(sheet);
    const sheets::LaidSection& encoder = SectionOf(form, T::Encoder);
    EXPECT_EQ(encoder.rows.size(), SectionOf(form, T::Scale).rows.size());
    const auto read = std::find_if(encoder.rows.begin(), encoder.rows.end(),
                                   [](const sheets::LaidRow& row) { return row.point == "1000"; });
    ASSERT_NE(read, encoder.rows.end());
    EXPECT_EQ(read->cells, graded.rows[0].cells); // same columns, the graded figures
    EXPECT_EQ(read->verdict, sheets::Verdict::Pass);
    EXPECT_TRUE(encoder.hasVerdict);
}

TEST(LayOut, LeakFormShowsTheReadingsUnlessTheLossIsGiven)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    const std::vector<ColumnId> read =
        Ids(SectionOf(sheets::LayOutForm(sheets::GradedSheet(document)), T::Leak));
    EXPECT_TRUE(Has(read, ColumnId::FirstReading));
    EXPECT_TRUE(Has(read, ColumnId::SecondReading));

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
    for (const sheets::SheetDocument& document : {Altimeter(50000), airspeed}) {
        for (const sheets::LaidSection& section :
             sheets::LayOutForm(sheets::GradedSheet(document)).sections) {
            SCOPED_TRACE(section.title);
            const std::vector<ColumnId> ids = Ids(section);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), ColumnId::Verdict), 1);
            EXPECT_TRUE(Has(ids, ColumnId::FirstReading));
            EXPECT_EQ(Has(ids, ColumnId::SecondReading), sheets::HasSecondReading(section.test));
        }
    }
}

} // namespace
