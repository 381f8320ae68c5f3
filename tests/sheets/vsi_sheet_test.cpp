// The vertical speed indicator sheet: a climb and a descent of the same size take the same
// tolerance, the error is the reading less the rate, and the published table's example files
// give the bulletin's limits.
#include "sheets/readings.h"
#include "sheets/set_points.h"
#include "sheets/vsi_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

using sheets::SheetDocument;

// Sets only the kind, the rates and the tolerance steps; every other setting keeps its default and
// no reading is entered.
SheetDocument Vsi(std::vector<double> rates, std::vector<sheets::ToleranceStep> tolerances)
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Vsi;
    document.vsi.ratesFeetPerMinute = std::move(rates);
    document.vsi.tolerances = std::move(tolerances);
    return document;
}

// Finds the row by exact comparison, so the rate must be the same double the sheet was built from.
// NAN equals nothing, itself included, so a missing row fails the caller's EXPECT_EQ instead of
// passing for a tolerance.
double ToleranceAt(const sheets::Sheet& sheet, double rate)
{
    for (const sheets::Row& row : sheet.sections.front().rows) {
        if (row.pointValue == rate) {
            return row.tolerance;
        }
    }
    return NAN;
}

TEST(VsiSheet, TheErrorIsReadingLessRateWithinTheToleranceOfTheRatesSize)
{
    // A step covers rates from its own size up to the next: 500 and -500 take 100, 1000 and -1000
    // take 200. An error equal to the tolerance still passes, as 600 - 500 = 100 does, while -601
    // - (-500) = -101 fails.
    SheetDocument document = Vsi({500, -500, 1000, -1000}, {{500, 100}, {1000, 200}});
    const struct
    {
        double rate;
        double reading;
        double error;
        sheets::Verdict verdict;
    } rows[] = {
        {500, 600, 100, sheets::Verdict::Pass},
        {-500, -601, -101, sheets::Verdict::Fail},
        {1000, 800, -200, sheets::Verdict::Pass},
        {-1000, -1200.5, -200.5, sheets::Verdict::Fail},
    };
    for (const auto& row : rows) {
        // The key needs the point text the sheet gives its row, so PointText writes it here too.
        document.readings[{sheets::Test::Vsi, sheets::PointText(row.rate)}].first = row.reading;
    }
    const sheets::Sheet sheet = sheets::GradedSheet(document);
    // The loop below indexes rows and expectations together, so the count must hold first and the
    // rows must keep the order of the rates.
    ASSERT_EQ(sheet.sections.front().rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const sheets::Row& row = sheet.sections.front().rows[i];
        SCOPED_TRACE(row.point);
        EXPECT_DOUBLE_EQ(*row.result, rows[i].error);
        EXPECT_EQ(row.verdict, rows[i].verdict);
    }
    // Two of the four rows fail, and the passing ones do not outweigh them.
    EXPECT_EQ(sheet.overall, sheets::Overall::Fail);
}

TEST(VsiSheet, RefusesSettingsOutOfBounds)
{
    const auto refused = [](SheetDocument document) {
        EXPECT_THROW(sheets::BuildSheet(document), sheets::SettingError);
    };
    // The step from 0 covers every rate in these first cases, which leaves the rates themselves as
    // the ground for refusal.
    refused(Vsi({}, {{0, 100}}));
    refused(Vsi({0}, {{0, 100}}));
    // Both literals are the same double, so this is one rate given twice.
    refused(Vsi({500, 500.0}, {{0, 100}}));
    refused(Vsi({30000}, {{0, 100}}));
    refused(Vsi({500}, {}));
    // Below the first step no tolerance is given.
    refused(Vsi({-250}, {{500, 100}}));
}

// The bulletin's table, one file per indicator code.
TEST(VsiSheet, TheExampleFilesGiveTheBulletinsLimits)
{
    const struct
    {
        std::string code;
        std::vector<std::pair<double, double>> published; // rate, tolerance
    } rows[] = {
        {"2", {{500, 35}, {-1000, 75}, {1500, 150}}},
        {"3", {{-1500, 150}, {2000, 250}}},
        {"4", {{-500, 100}, {1000, 200}, {3000, 300}}},
        {"6", {{2000, 300}, {-4000, 400}, {5000, 500}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string name =
            std::string(VELMORA_EXAMPLES_DIR) + "/vsi-tolerances-code-" + row.code + ".csv";
        std::ifstream in(name);
        // ASSERT ends the whole test at the first file that does not open, so later codes are then
        // not checked.
        ASSERT_TRUE(in) << name;
        std::vector<double> rates;
        for (const auto& point : row.published) {
            rates.push_back(point.first);
        }
        const sheets::Sheet sheet =
            sheets::BuildSheet(Vsi(rates, sheets::ReadTolerances(in, name, "rate")));
        for (const auto& point : row.published) {
            EXPECT_EQ(ToleranceAt(sheet, point.first), point.second) << point.first;
        }
    }
}

} // namespace
