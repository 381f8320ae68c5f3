// An encoder's output read as its code's lines: read from the readings file, graded as the
// altitude of the code's band, shown beside that altitude in the reports, kept in the sheet file,
// and refused, naming why, when no altitude uses it.
#include "sheets/altimeter_sheet.h"
#include "sheets/grading.h"
#include "sheets/layout.h"
#include "sheets/readings.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace {

using T = sheets::Test;

// The ICAO table's codes: 18000 ft is 000 110 101 010, 18100 ft 000 110 101 110.
const core::AltitudeCode Code18000{0b000'110'101'010};

// The encoder points used below, 2000, 16000 and 18000 ft, all lie under this maximum and so have
// rows on the sheet.
sheets::SheetDocument Document()
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 20000;
    return document;
}

sheets::Readings Read(const std::string& text)
{
    std::istringstream in("test,point,reading,second\n" + text);
    return sheets::ReadReadings(in, "r.csv", sheets::BuildSheet(Document()));
}

// An accepted line gives "no fault", which then fails the comparison with the expected message.
// Only a ReadError is caught; another exception would end the test.
std::string FaultOf(const std::string& text)
{
    try {
        Read(text);
    } catch (const sheets::ReadError& e) {
        return e.what();
    }
    return "no fault";
}

TEST(EncoderCode, ReadingsFileTakesTheOutputAsACode)
{
    const sheets::Readings readings = Read("encoder,18000,18040,000 110 101 010\n"
                                           "encoder,16000,16020,000110101110\n" // 18100 ft
                                           "friction,1000,1010,000000011010\n"  // a number there
                                           "encoder,2000,2010,2000\n");
    // The altitude is filled in from the code: 000 110 101 010 becomes 18000 in the second
    // reading, and the code is kept with it.
    EXPECT_EQ(readings.at({T::Encoder, "18000"}), (sheets::Reading{18040, 18000, Code18000}));
    // An output of 18100 ft at the 16000 ft point is far off, but reading the file does not judge
    // it. That is left to grading.
    const sheets::Reading& coded = readings.at({T::Encoder, "16000"});
    EXPECT_EQ(coded.second, 18100);
    EXPECT_EQ(coded.code, core::AltitudeCode{0b000'110'101'110});
    // Twelve binary digits are a code only in the encoder's output. For friction they are the
    // number 11010 with leading zeros, and no code is kept.
    EXPECT_EQ(readings.at({T::Friction, "1000"}), (sheets::Reading{1010, 11010}));
    EXPECT_EQ(readings.at({T::Encoder, "2000"}), (sheets::Reading{2010, 2000}));
}

TEST(EncoderCode, ACodeNeverSentStopsTheFileNamingWhy)
{
    // The first two outputs have twelve binary digits, so they are taken as codes and refused with
    // the reason from the code table. The third has eleven and is reported as a bad number
    // instead.
    const struct
    {
        const char* line;
        const char* fault;
    } rows[] = {
        {"encoder,18000,18040,000 000 000 000\n",
         "r.csv line 2: the encoder output is refused: the code 000 000 000 000 is never sent: "
         "C1 C2 C4 are 000, which no altitude uses (only 001, 011, 010, 110 and 100)"},
        {"encoder,18000,18040,100110101010\n",
         "r.csv line 2: the encoder output is refused: the code 100 110 101 010 is never sent: "
         "D1 is on, and no altitude uses D1"},
        // Not 12 digits, so no code, and no number either.
        {"encoder,18000,18040,000 110 101 01\n",
         "r.csv line 2: the encoder output \"000 110 101 01\" is not a number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(FaultOf(row.line), row.fault);
    }
}

// The row returned belongs to the sheet passed in, which must outlive it. The sheet must also have
// an encoder section, since the lookup's result is used directly.
const sheets::Row& EncoderRow(const sheets::Sheet& sheet, const std::string& point)
{
    for (const sheets::Row& row : sheets::FindSection(sheet, T::Encoder)->rows) {
        if (row.point == point) {
            return row;
        }
    }
    // A missing row throws, so a mistyped point ends the test with its name in the message.
    throw std::logic_error("no encoder row at " + point);
}

TEST(EncoderCode, ACodeIsGradedAsItsAltitudeTyped)
{
    // Within 125 ft of the altimeter's reading, and beyond it.
    for (const double altimeter : {18040.0, 17875.0, 18126.0}) {
        // The encoder's 18000 less each reading gives -40, then 125, which is just within, then
        // -126, which is just beyond.
        SCOPED_TRACE(altimeter);
        sheets::Sheet typed = sheets::BuildSheet(Document());
        // Both start from the same blank sheet, so the code in the reading is all that sets them
        // apart.
        sheets::Sheet coded = typed;
        sheets::Grade(typed, {{{T::Encoder, "18000"}, {altimeter, 18000}}});
        sheets::Grade(coded, {{{T::Encoder, "18000"}, {altimeter, 18000, Code18000}}});
        const sheets::Row& typedRow = EncoderRow(typed, "18000");
        const sheets::Row& codedRow = EncoderRow(coded, "18000");
        // Two empty results would compare equal, so this makes sure that the row was graded at
        // all.
        ASSERT_TRUE(codedRow.result);
        EXPECT_EQ(codedRow.result, typedRow.result);
        EXPECT_EQ(codedRow.verdict, typedRow.verdict);
        EXPECT_EQ(coded.overall, typed.overall);
    }
}

TEST(EncoderCode, ReportsShowTheCodeBesideItsAltitude)
{
    // Grades the readings on a fresh sheet and returns a copy of the encoder section, because the
    // laid-out sheet lasts only as long as the loop.
    const auto encoderSection = [](const sheets::Readings& readings) {
        sheets::Sheet sheet = sheets::BuildSheet(Document());
        sheets::Grade(sheet, readings);
        for (const sheets::LaidSection& section : sheets::LayOut(sheet).sections) {
            if (section.test == T::Encoder) {
                return section;
            }
        }
        // An empty section has no columns, so the column search below fails if no encoder section
        // was laid out.
        return sheets::LaidSection{};
    };
    // One reading has a code and the other does not: a single code is enough to bring in the
    // column, which then stays blank for the rest.
    const sheets::LaidSection coded = encoderSection(
        {{{T::Encoder, "18000"}, {18040, 18000, Code18000}}, {{T::Encoder, "2000"}, {2010, 2000}}});
    std::vector<std::string> names;
    for (const sheets::LaidColumn& column : coded.columns) {
        names.push_back(column.name);
    }
    const auto at = std::find(names.begin(), names.end(), "Encoder code");
    ASSERT_NE(at, names.end());
    ASSERT_EQ(*(at - 1), "Encoder output");
    // Names were gathered in column order, so this position is also the index of the code's cell
    // in each row, with the altitude's cell just before it.
    const auto column = static_cast<std::size_t>(at - names.begin());
    for (const sheets::LaidRow& row : coded.rows) {
        if (row.point == "18000") {
            EXPECT_EQ(row.cells[column - 1], "18000");
            EXPECT_EQ(row.cells[column], "000 110 101 010");
        } else {
            EXPECT_EQ(row.cells[column], ""); // typed as an altitude, or not read
        }
    }
    // Without a code the section is laid out as it always was.
    const sheets::LaidSection typed = encoderSection({{{T::Encoder, "2000"}, {2010, 2000}}});
    // The code column is the only difference between the two layouts, so one column fewer is
    // expected, and the loop below checks that it is that one.
    EXPECT_EQ(typed.columns.size(), coded.columns.size() - 1);
    for (const sheets::LaidColumn& each : typed.columns) {
        EXPECT_NE(each.id, sheets::ColumnId::SecondCode);
    }
}

TEST(EncoderCode, SheetFileKeepsTheCodeAsWritten)
{
    sheets::SheetDocument document = Document();
    document.readings = {{{T::Encoder, "18000"}, {18040, 18000, Code18000}},
                         {{T::Scale, "2000"}, {2010, {}}}};
    const std::string text = sheets::WriteSheetFile(document);
    const nlohmann::json file = nlohmann::json::parse(text);
    // A Velmora that would drop the code refuses the file rather than keep the altitude alone.
    EXPECT_EQ(file["version"], 4);
    const nlohmann::json& scale = file["readings"][0]; // in key order: scale, then encoder
    const nlohmann::json& encoder = file["readings"][1];
    EXPECT_EQ(encoder["code"], "000 110 101 010");
    // The altitude is written along with the code, though the code alone would give it. The reader
    // can therefore check one against the other.
    EXPECT_EQ(encoder["second"], 18000);
    EXPECT_FALSE(scale.contains("code"));
    EXPECT_EQ(sheets::ReadSheetFile(text), document);
    // Writing again what was read gives the same text, so opening and saving a sheet leaves its
    // file unchanged.
    EXPECT_EQ(sheets::WriteSheetFile(sheets::ReadSheetFile(text)), text);

    // Without a code: version 2 and no trace of codes, as before.
    document.readings.erase({T::Encoder, "18000"});
    const std::string plain = sheets::WriteSheetFile(document);
    // The version follows what the document holds: 4 while a reading has a code, and 2 once the
    // only such reading is erased.
    EXPECT_EQ(nlohmann::json::parse(plain)["version"], 2);
    // The quotes are part of the search, so only a key or value that is exactly this word would
    // match.
    EXPECT_EQ(plain.find("\"code\""), std::string::npos);
    EXPECT_FALSE(nlohmann::json::parse(plain).contains("applied"));
}

TEST(EncoderCode, SheetFileRefusesACodeThatDisagrees)
{
    sheets::SheetDocument document = Document();
    document.readings = {{{T::Encoder, "18000"}, {18040, 18000, Code18000}}};
    const nlohmann::json good = nlohmann::json::parse(sheets::WriteSheetFile(document));
    // Each edit is made to a copy of a valid file, so it alone accounts for the refusal. A null
    // altitude is refused too: unlike the readings file, the sheet file does not have it filled in
    // from the code.
    const struct
    {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    } rows[] = {
        {"another altitude", [](nlohmann::json& f) { f["readings"][0]["second"] = 18100; },
         "\"readings[0].second\" must be the altitude of its code, 18000"},
        {"no altitude", [](nlohmann::json& f) { f["readings"][0]["second"] = nullptr; },
         "\"readings[0].second\" must be the altitude of its code, 18000"},
        {"never sent", [](nlohmann::json& f) { f["readings"][0]["code"] = "000 110 101 111"; },
         "\"readings[0].code\" holds no code that is sent: the code 000 110 101 111 is never "
         "sent: C1 C2 C4 are 111"},
        {"no code", [](nlohmann::json& f) { f["readings"][0]["code"] = "18000"; },
         "\"readings[0].code\" holds no code that is sent: \"18000\" is not an altitude code"},
        {"a number", [](nlohmann::json& f) { f["readings"][0]["code"] = 18000; },
         "\"readings[0].code\" must be a text"},
        {"another test",
         [](nlohmann::json& f) {
             // Test and point change together, so the reading names a friction point and only its
             // code is out of place.
             f["readings"][0]["test"] = "friction";
             f["readings"][0]["point"] = "1000";
         },
         "\"readings[0].code\" is for a test that takes no code"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json edited = good;
        row.edit(edited);
        try {
            sheets::ReadSheetFile(edited.dump());
            ADD_FAILURE() << "read";
        } catch (const sheets::SheetFileError& e) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The expected texts may then stop early, as "C1 C2 C4 are 111" does
            // before the rest of the reason.
            EXPECT_EQ(std::string(e.what()).rfind("the sheet file is damaged: " + row.message, 0),
                      0u)
                << e.what();
        }
    }
}

TEST(EncoderCode, TypedTextIsACodeOnlyWhereTheOutputGoes)
{
    // The second argument tells which of the row's two readings is meant, 1 or 2.
    EXPECT_TRUE(sheets::TakesCode(T::Encoder, 2));
    EXPECT_FALSE(sheets::TakesCode(T::Encoder, 1)); // the altimeter's reading
    EXPECT_FALSE(sheets::TakesCode(T::Friction, 2));

    // The flag says whether the field takes a code. Spaces around and inside the twelve digits are
    // ignored.
    const sheets::TypedReading code = sheets::ReadingFromText(" 000 110 101 010 ", true);
    EXPECT_EQ(code.fault, sheets::ReadingFault::None);
    EXPECT_EQ(code.value, 18000);
    EXPECT_EQ(code.code, Code18000);
    const sheets::TypedReading number = sheets::ReadingFromText("000000011010", false);
    EXPECT_EQ(number.value, 11010);
    EXPECT_FALSE(number.code);
    const sheets::TypedReading never = sheets::ReadingFromText("000000000000", true);
    EXPECT_EQ(never.fault, sheets::ReadingFault::NeverSentCode);
    // A refused code leaves the value empty, so it cannot be taken for an altitude of 0 ft.
    EXPECT_FALSE(never.value);
    EXPECT_EQ(never.codeFault.rfind("the code 000 000 000 000 is never sent: C1 C2 C4 are 000", 0),
              0u);
    // Where a code is allowed, other digits still read as a plain number.
    EXPECT_EQ(sheets::ReadingFromText("18000", true).value, 18000);
}

} // namespace
