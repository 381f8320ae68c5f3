// The sheet file: every field comes back as written, a sheet without applied pressures is the
// version 2 file it always was, and a damaged, foreign or newer file is refused with one clear
// line.
#include "sheets/grading.h"
#include "sheets/html_report.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using sheets::SheetDocument;
using T = sheets::Test;

// Checks the sheet file from both sides: what WriteSheetFile puts down and what ReadSheetFile
// accepts or refuses. The functions at the top make one sample document for each kind or feature,
// and the tests send them through a write and a read, comparing documents, JSON members or whole
// texts. For the refusals, Edited writes a good document, changes its JSON and hands the text to
// the reader, whose message must match word for word. The samples therefore have to be valid
// themselves: each reading, applied pressure and rate must belong to a row that the sample's own
// settings put on the sheet.
SheetDocument FullAltimeter()
{
    SheetDocument document;
    // Quotation marks must be escaped in JSON, angle brackets and the ampersand in HTML, and the
    // accented letter takes two bytes in UTF-8. The dates must be real ones in the form
    // YYYY-MM-DD, or the reader refuses the file.
    document.record = {"N123AB",     "101-2 \"B\"",     "s/n 42",      "Set 7 <a&b>", "7/1",
                       "2024-04-30", "J. Smith \u00e9", "A&P 1234567", "2024-05-02"};
    document.setup = {sheets::PressureUnit::Hpa, -2.5, 21.25, 0.03};
    // The last value turns the encoder test off, so this sheet has no encoder rows and a reading
    // for one would be refused unless a test first turns it on.
    document.altimeter = {23000, sheets::BaroRange{28.5, 30.9}, false};
    // The other kinds' settings are kept as typed even where they would not build.
    document.leak = {500, 1500.5, 8.6, 29.8, 2, 20, 40};
    document.airspeed = {{60, 80.5}, 5000, {{0, 3}, {100, 4.5}}};
    // The point texts are keys and must match the sheet's rows exactly: \"-1000\" is found,
    // \"-1000.0\" is not. They follow from the settings above: 23000 is the maximum altitude,
    // 11500 its half for hysteresis, and 28.50 the low end of the baro range. There are seven
    // entries, so one appended to the file's list gets the index 7.
    document.readings = {
        {{T::Scale, "-1000"}, {-1005, {}}},      {{T::Scale, "23000"}, {23010.125, {}}},
        {{T::Hysteresis, "11500"}, {11600, {}}}, {{T::AfterEffect, ""}, {480, 495}},
        {{T::Friction, "1000"}, {{}, 1030}}, // the second typed first
        {{T::CaseLeak, "18000"}, {18090, {}}},   {{T::Baro, "28.50"}, {-1250, {}}},
    };
    document.current = sheets::ReadingPlace{{T::Friction, "1000"}, 1};
    return document;
}

SheetDocument FullLeak()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.setup.pressureUnit = sheets::PressureUnit::Psi;
    // With no test altitude given, the row's point follows from the cabin differential. The
    // standard pressure at 500 ft is about 99508 Pa; less 8.6 psi, or 59295 Pa, it leaves 40213
    // Pa, which is the pressure at 23451 ft. A change of the elevation or the differential moves
    // the point, and the key of the reading below has to move with it.
    document.leak = {500, {}, 8.6, {}, 2, 20, {}};
    document.readings = {{{T::Leak, "23451"}, {23180, 22900}}};
    return document;
}

SheetDocument FullAirspeed()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.setup.pressureUnit = sheets::PressureUnit::MmHg;
    // A small fraction, to show that the number's written form loses nothing.
    document.setup.headHeightFeet = 1e-3;
    document.airspeed = {{60, 80, 100.25}, 5000, {{0, 3}, {90, 4}}};
    // The key is the text of the third speed above, so the two must be changed together.
    document.readings = {{{T::Airspeed, "100.25"}, {101, {}}}};
    return document;
}

// Pressures a controller applied, in the sheet's hPa; one row set and read, one only set.
SheetDocument AppliedAltimeter()
{
    SheetDocument document = FullAltimeter();
    // The second value of each pair is the total pressure. It stays empty here because altimeter
    // rows set a static pressure alone, and the reader refuses a total for them.
    document.applied = {{{T::Scale, "23000"}, {406.19, {}}}, {{T::Friction, "1000"}, {977.0, {}}}};
    return document;
}

// An overspeed row's warning heard on a ramp: the pressures applied then and the ramp's rate;
// and a vertical speed row's rate as measured, which sets no pressure.
SheetDocument RatedOverspeed()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Overspeed;
    document.overspeed.altitudesFeet = {10000, 30000};
    document.readings = {{{T::Overspeed, "10000"}, {303.125, {}}}};
    // Static first, then total: an overspeed row sets both lines, unlike an altimeter row.
    document.applied = {{{T::Overspeed, "10000"}, {20.5773, 22.2511}}};
    // The rate of an overspeed ramp must be above 0, since a ramp that does not raise the airspeed
    // is refused on reading.
    document.appliedRates = {{{T::Overspeed, "10000"}, 2.5}};
    return document;
}

SheetDocument RatedVsi()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Vsi;
    document.vsi.ratesFeetPerMinute = {1000, -500};
    document.vsi.tolerances = {{500, 100}, {1000, 200}};
    document.readings = {{{T::Vsi, "-500"}, {-540, {}}}};
    // A vertical speed rate may be negative, as for the descent at -500. The long fraction shows
    // that the digits of a double are kept, and the row at 1000 has a rate but no reading, which
    // the file allows.
    document.appliedRates = {{{T::Vsi, "-500"}, -503.3750000000001}, {{T::Vsi, "1000"}, 1012}};
    return document;
}

// Reading a file builds its sheet to check the readings; the sheet it hands on is the one
// BuildSheet makes of the document, applied pressures and all, so nothing builds it again.
TEST(SheetFile, TheSheetBuiltWhileReadingIsTheDocumentsSheet)
{
    // The list covers the five kinds, and the altimeter both with and without applied pressures.
    for (const SheetDocument& written : {FullAltimeter(), FullLeak(), FullAirspeed(),
                                         AppliedAltimeter(), RatedOverspeed(), RatedVsi()}) {
        const std::string bytes = sheets::WriteSheetFile(written);
        const sheets::SheetFileContents read = sheets::ReadSheetFileBuilt(bytes);
        EXPECT_EQ(read.document, sheets::ReadSheetFile(bytes));
        // The pressures and rates are compared on the built sheet itself, before grading, so a
        // reader that filled in only the document would be caught here.
        EXPECT_EQ(read.built.applied, read.document.applied);
        EXPECT_EQ(read.built.appliedRates, read.document.appliedRates);
        // Grade writes results and verdicts into the sheet it is given, so it works on a copy and
        // leaves what was read as it came.
        sheets::Sheet graded = read.built;
        sheets::Grade(graded, sheets::ReadingsToGrade(read.document.readings));
        // The two reports are compared as text: one from the sheet built during the read, the
        // other from a sheet that GradedSheet makes from the document. A difference in anything
        // the report prints shows up here.
        EXPECT_EQ(sheets::HtmlReport(graded),
                  sheets::HtmlReport(sheets::GradedSheet(read.document)));
    }
}

TEST(SheetFile, ReadsBackEveryFieldAsWritten)
{
    const struct
    {
        const char* name;
        SheetDocument document;
    } rows[] = {
        {"new document", SheetDocument{}},
        {"altimeter, every field", FullAltimeter()},
        {"leak with a cabin differential", FullLeak()},
        {"airspeed in mmHg", FullAirspeed()},
        {"altimeter with applied pressures", AppliedAltimeter()},
        {"airspeed with applied totals",
         [] {
             // Built in place by a lambda called at once, as the applied pressures are needed in
             // this one row only. The point at 60 has both pressures and the one at 100.25 no
             // total, so both forms are read back.
             SheetDocument document = FullAirspeed();
             // Digits beyond any a controller gives come back exactly.
             document.applied = {{{T::Airspeed, "60"}, {632.3450000000001, 644.6}},
                                 {{T::Airspeed, "100.25"}, {-0.25, {}}}};
             return document;
         }()},
        {"overspeed with a ramp's rate", RatedOverspeed()},
        {"vertical speed with measured rates", RatedVsi()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = sheets::WriteSheetFile(row.document);
        // Equal documents show that no field was lost or altered in the file. Equal texts, checked
        // next, show that opening and saving a sheet again leaves its bytes as they were.
        EXPECT_EQ(sheets::ReadSheetFile(text), row.document);
        EXPECT_EQ(sheets::WriteSheetFile(sheets::ReadSheetFile(text)), text);
    }
}

TEST(SheetFile, NamesItsFormatAndVersion)
{
    const nlohmann::json file = nlohmann::json::parse(sheets::WriteSheetFile(SheetDocument{}));
    EXPECT_EQ(file.at("format"), "velmora-sheet");
    // The reader takes versions up to 5, but a sheet that uses none of the later additions is
    // still written as version 2.
    EXPECT_EQ(file.at("version"), 2);
    EXPECT_EQ(file.at("setup").at("pressureUnit"), "inHg");
}

TEST(SheetFile, OnlyASheetWithAppliedPressuresIsWrittenAsVersion3)
{
    const SheetDocument applied = AppliedAltimeter();
    SheetDocument plain = applied;
    // With the applied pressures gone the two documents differ in nothing else, so any other
    // difference between their files comes from the writer.
    plain.applied.clear();
    const std::string before = sheets::WriteSheetFile(plain);
    // The ordered form keeps the members in the order of the file. The plain json type sorts them
    // by name, and the comparison of bytes at the end would then fail.
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(sheets::WriteSheetFile(applied));
    EXPECT_EQ(file.at("version"), 3);
    // A total that was not applied is written as null, not left out; the reader refuses an entry
    // without the member.
    EXPECT_EQ(file.at("applied"), nlohmann::ordered_json::parse(R"([
        {"test": "scale", "point": "23000", "static": 406.19, "total": null},
        {"test": "friction", "point": "1000", "static": 977.0, "total": null}])"));
    // Without them, byte for byte the version 2 file: no member more, none moved.
    EXPECT_EQ(nlohmann::json::parse(before).at("version"), 2);
    EXPECT_FALSE(nlohmann::json::parse(before).contains("applied"));
    // Taking out the list and setting the version back must undo the whole difference between the
    // two files. The dump with an indent of 2 and a closing line break repeats the writer's own
    // layout.
    file.erase("applied");
    file["version"] = 2;
    EXPECT_EQ(file.dump(2) + '\n', before);
}

TEST(SheetFile, OnlyTheOverspeedAndVerticalSpeedKindsAreWrittenAsVersion5)
{
    // A file of an older kind holds no part of the newer ones.
    const nlohmann::json older = nlohmann::json::parse(sheets::WriteSheetFile(SheetDocument{}));
    // The parts are absent altogether, not present with default values, so a default document's
    // file names neither of the newer kinds.
    EXPECT_FALSE(older.contains("overspeed"));
    EXPECT_FALSE(older.contains("vsi"));

    SheetDocument overspeed;
    overspeed.kind = sheets::SheetKind::Overspeed;
    overspeed.overspeed.altitudesFeet = {30000, 35000};
    overspeed.overspeed.lowestTripMach = 0.7;
    // Indexing the readings adds the entry, and its second value stays empty. The point has to be
    // one of the altitudes set above, or the file would not read back.
    overspeed.readings[{T::Overspeed, "35000"}].first = 236;
    SheetDocument vsi;
    vsi.kind = sheets::SheetKind::Vsi;
    vsi.vsi.ratesFeetPerMinute = {500, -500};
    vsi.vsi.tolerances = {{500, 100}, {1000, 200}};
    // The key is the text of the second rate above, with its sign.
    vsi.readings[{T::Vsi, "-500"}].first = -550;
    for (const SheetDocument& document : {overspeed, vsi}) {
        const std::string text = sheets::WriteSheetFile(document);
        nlohmann::json file = nlohmann::json::parse(text);
        EXPECT_EQ(file.at("version"), 5);
        EXPECT_EQ(sheets::ReadSheetFile(text), document);
        // A Velmora before these kinds would not know them: such a file is refused.
        file["version"] = 4;
        // The same file was read without complaint just before, so the changed version number
        // alone causes the refusal.
        EXPECT_THROW(sheets::ReadSheetFile(file.dump()), sheets::SheetFileError);
    }
}

TEST(SheetFile, AppliedRatesAreWrittenOnlyOnceThereAreAny)
{
    for (const SheetDocument& rated : {RatedOverspeed(), RatedVsi()}) {
        SheetDocument plain = rated;
        // Only the rates go. The applied pressures of the overspeed sample stay, so the test tells
        // the two lists apart.
        plain.appliedRates.clear();
        const std::string before = sheets::WriteSheetFile(plain);
        nlohmann::ordered_json file = nlohmann::ordered_json::parse(sheets::WriteSheetFile(rated));
        EXPECT_EQ(file.at("version"), 5);
        EXPECT_EQ(file.at("appliedRates").size(), rated.appliedRates.size());
        // Without them, byte for byte the file written before rates were kept.
        EXPECT_FALSE(nlohmann::json::parse(before).contains("appliedRates"));
        // Unlike the applied pressures, the rates do not change the version: both of these kinds
        // are written as version 5 with or without them, so removing the member is enough to get
        // the earlier text.
        file.erase("appliedRates");
        EXPECT_EQ(file.dump(2) + '\n', before);
        EXPECT_EQ(sheets::ReadSheetFile(before), plain);
    }
    // The entry has a single rate and no null beside it, whereas an applied pressure has a static
    // and a total member.
    EXPECT_EQ(
        nlohmann::ordered_json::parse(sheets::WriteSheetFile(RatedOverspeed())).at("appliedRates"),
        nlohmann::ordered_json::parse(R"([{"test": "overspeed", "point": "10000", "rate": 2.5}])"));
}

TEST(SheetFile, AVersion1FileStillOpensWithNothingLost)
{
    // As the program wrote it before the record had part and serial numbers.
    const std::string version1 = R"({
  "format": "velmora-sheet",
  "version": 1,
  "kind": "altimeter",
  "record": {"aircraft": "N123AB", "instrument": "Altimeter 101-2 s/n 42",
             "testSet": "Set 7, due 2025-01-31", "technician": "J. Smith", "date": "2 May 2024"},
  "setup": {"pressureUnit": "hPa", "headHeightFeet": 0, "hoseTemperatureCelsius": 15,
            "setUncertainty": null},
  "altimeter": {"maxAltitudeFeet": 20000, "baroRange": null},
  "leak": {"elevationFeet": 0, "testAltitudeFeet": null, "cabinDifferentialPsi": null,
           "minutes": 1, "setLeakFeetPerMinute": 0, "lossFeet": null},
  "airspeed": {"pointsKnots": [], "altitudeFeet": 0, "tolerances": []},
  "readings": [{"test": "encoder", "point": "1000", "reading": 1010, "second": 1020}]
})";
    // Reading has to fill in what this file lacks, such as the altimeter's encoder flag and the
    // record's separate part and serial numbers.
    const SheetDocument document = sheets::ReadSheetFile(version1);
    EXPECT_EQ(document.record.aircraft, "N123AB");
    // The one text for the instrument goes whole into the part number; it is not split at the
    // serial number it happens to contain.
    EXPECT_EQ(document.record.instrumentPart, "Altimeter 101-2 s/n 42");
    EXPECT_EQ(document.record.testSet, "Set 7, due 2025-01-31");
    // A free text then, and no calendar date: left to be given anew rather than saved into a
    // file that would not open again.
    EXPECT_EQ(document.record.date, "");
    // The file has no such flag, so the test must come back turned on. Turned off, the sheet would
    // have no encoder rows and the file's only reading would be refused as off the sheet.
    EXPECT_TRUE(document.altimeter.encoder);
    EXPECT_EQ(document.setup.pressureUnit, sheets::PressureUnit::Hpa);
    EXPECT_EQ(document.readings.size(), 1u);
    // Written again, it is a file of this version that reads back the same.
    const std::string written = sheets::WriteSheetFile(document);
    // The version read is not kept: the document is written by what it holds, here an altimeter
    // without applied pressures, which makes version 2.
    EXPECT_EQ(nlohmann::json::parse(written).at("version"), 2);
    EXPECT_EQ(sheets::ReadSheetFile(written), document);
}

TEST(SheetFile, GradesTheReadingsThatHaveAFirstValue)
{
    SheetDocument document = FullAltimeter();
    // The sample leaves the encoder out, so its rows must be put on the sheet before a reading for
    // one of them can be graded.
    document.altimeter.encoder = true;
    document.readings[{T::Encoder, "18000"}] = {18090, 17900};
    const sheets::Sheet sheet = sheets::GradedSheet(document);
    EXPECT_EQ(sheet.overall, sheets::Overall::Fail); // the encoder differs by 190 ft
    const sheets::Section& scale = *sheets::FindSection(sheet, T::Scale);
    // The first scale row is the one at -1000 ft. It was read as -1005, so the result is the
    // reading less the point, -5.
    EXPECT_EQ(scale.rows.front().result, -5.0);
    EXPECT_EQ(scale.rows.front().verdict, sheets::Verdict::Pass);
    // The sample holds only the second friction reading, typed before the first. Without a first
    // value the row is not graded, so its verdict is None, neither Pass nor Fail.
    for (const sheets::Row& row : sheets::FindSection(sheet, T::Friction)->rows) {
        EXPECT_EQ(row.verdict, sheets::Verdict::None) << row.point;
    }
}

TEST(SheetFile, FindsTheReadingsALowerMaximumWouldDrop)
{
    // Lowering the maximum touches no reading, so the document now holds keys that its own sheet
    // lacks. The readings are compared with a freshly built sheet to find them.
    SheetDocument lower = FullAltimeter();
    lower.altimeter.maxAltitudeFeet = 20000;
    // 23000 ft leaves; 11500 ft (hysteresis 50 %) becomes 10000 ft.
    const std::vector<sheets::ReadingKey> off =
        sheets::ReadingsOffSheet(lower.readings, sheets::BuildSheet(lower));
    // The other readings stay because their rows do: the scale point at -1000, friction at 1000,
    // the case leak at 18000, the after effect and the baro setting do not hang on the lower
    // maximum.
    const std::vector<sheets::ReadingKey> expected = {{T::Scale, "23000"},
                                                      {T::Hysteresis, "11500"}};
    EXPECT_EQ(off, expected);
}

std::string Edited(const std::function<void(nlohmann::json&)>& edit,
                   const SheetDocument& document = FullAltimeter())
{
    // The edit gets the parsed file by reference and changes it in place. Indexing a member that
    // does not exist adds it, so a misspelt name in an edit leaves the meant member as it was.
    nlohmann::json file = nlohmann::json::parse(sheets::WriteSheetFile(document));
    edit(file);
    return file.dump();
}

// The version 3 file of AppliedAltimeter, edited.
std::string EditedApplied(const std::function<void(nlohmann::json&)>& edit)
{
    // The list has two entries in a fixed order, the scale row at 23000 as 0 and the friction row
    // at 1000 as 1. The indices in the edits and in the expected messages rely on it.
    return Edited(edit, AppliedAltimeter());
}

// The version 5 file of RatedOverspeed, edited.
std::string EditedRates(const std::function<void(nlohmann::json&)>& edit)
{
    // This sample has a single rate, so a copy appended to the list is reported as entry 1.
    return Edited(edit, RatedOverspeed());
}

TEST(SheetFile, RefusesWhatIsNotAWholeSheetOfThisVersion)
{
    using J = nlohmann::json;
    const std::string good = sheets::WriteSheetFile(FullAltimeter());
    // The messages fall into three groups: no sheet file at all, a damaged one, and settings that
    // the sheet cannot be built from. A damaged file's message gives the path to the member, with
    // list entries counted from 0. Most rows change one thing, so that no other check can refuse
    // the file first.
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } rows[] = {
        {"empty", "", "the file is not JSON, so not a Velmora sheet file"},
        {"cut short", good.substr(0, good.size() / 2),
         "the file is not JSON, so not a Velmora sheet file"},
        {"bad UTF-8", "{\"format\": \"velmora-sheet\xff\"}",
         "the file is not JSON, so not a Velmora sheet file"},
        {"a number beyond double", "[1e999]", "the file is not JSON, so not a Velmora sheet file"},
        {"a list", "[]", "the file is not a Velmora sheet file"},
        {"another format", Edited([](J& f) { f["format"] = "velmora-readings"; }),
         "the file is not a Velmora sheet file"},
        {"newer version", Edited([](J& f) { f["version"] = 6; }),
         "the sheet file was written by a newer Velmora (file version 6); this one reads "
         "version 5"},
        {"version 0", Edited([](J& f) { f["version"] = 0; }),
         "the sheet file is damaged: \"version\" must be 1 or more"},
        {"version as text", Edited([](J& f) { f["version"] = "1"; }),
         "the sheet file is damaged: \"version\" must be a whole number"},
        {"unknown kind", Edited([](J& f) { f["kind"] = "compass"; }),
         "the sheet file is damaged: \"kind\" must be altimeter, leak, airspeed, overspeed or "
         "vsi"},
        {"record missing", Edited([](J& f) { f.erase("record"); }),
         "the sheet file is damaged: \"record\" is missing"},
        {"a text as a number", Edited([](J& f) { f["record"]["aircraft"] = 5; }),
         "the sheet file is damaged: \"record.aircraft\" must be a text"},
        {"a text too long", Edited([](J& f) { f["record"]["date"] = std::string(1001, 'x'); }),
         "the sheet file is damaged: \"record.date\" is longer than 1000 bytes"},
        {"a date that is none", Edited([](J& f) { f["record"]["date"] = "2025-13-45"; }),
         "the sheet file is damaged: \"record.date\" must be a date YYYY-MM-DD or empty"},
        {"a due date that is none", Edited([](J& f) { f["record"]["testSetDue"] = "soon"; }),
         "the sheet file is damaged: \"record.testSetDue\" must be a date YYYY-MM-DD or empty"},
        {"encoder not a flag", Edited([](J& f) { f["altimeter"]["encoder"] = 1; }),
         "the sheet file is damaged: \"altimeter.encoder\" must be true or false"},
        {"current reading off the sheet", Edited([](J& f) { f["current"]["point"] = "7"; }),
         "the sheet file is damaged: \"current\" is for a point that is not on the sheet"},
        {"current second reading of a one-reading test", Edited([](J& f) {
             // The point 0 is on the scale test, so the place itself is found and the refusal must
             // come from asking for a second reading.
             f["current"] = {{"test", "scale"}, {"point", "0"}, {"which", 2}};
         }),
         "the sheet file is damaged: \"current.which\" must be 1, or 2 for a test of two "
         "readings"},
        {"unknown unit", Edited([](J& f) { f["setup"]["pressureUnit"] = "bar"; }),
         "the sheet file is damaged: \"setup.pressureUnit\" must be one of inHg, psi, hPa, "
         "mmHg"},
        {"a number as text", Edited([](J& f) { f["setup"]["headHeightFeet"] = "2"; }),
         "the sheet file is damaged: \"setup.headHeightFeet\" must be a number"},
        {"a huge number", Edited([](J& f) { f["leak"]["minutes"] = 1e300; }),
         "the sheet file is damaged: \"leak.minutes\" must be a number of at most 10000000 in "
         "size"},
        {"too many points",
         Edited([](J& f) { f["airspeed"]["pointsKnots"] = std::vector<double>(201, 1.0); }),
         "the sheet file is damaged: \"airspeed.pointsKnots\" holds more than 200 entries"},
        {"a step not an object", Edited([](J& f) { f["airspeed"]["tolerances"][1] = 3; }),
         "the sheet file is damaged: \"airspeed.tolerances[1]\" must be an object"},
        {"setting refused", Edited([](J& f) { f["altimeter"]["maxAltitudeFeet"] = 60000; }),
         "the sheet file's settings are refused: the maximum altitude must be above 0 ft and at "
         "most 50000 ft, the last scale-error test point"},
        {"head height refused", Edited([](J& f) { f["setup"]["headHeightFeet"] = 2000; }),
         "the sheet file's settings are refused: the head height must lie within 1000 ft of the "
         "test set's reference"},
        {"a reading too large", Edited([](J& f) { f["readings"][0]["reading"] = 1e7; }),
         "the sheet file is damaged: \"readings[0].reading\" must be a number of at most "
         "1000000 in size"},
        {"no reading", Edited([](J& f) { f["readings"][0]["reading"] = nullptr; }),
         "the sheet file is damaged: \"readings[0]\" holds no reading"},
        {"second of a one-reading test", Edited([](J& f) { f["readings"][0]["second"] = 5; }),
         "the sheet file is damaged: \"readings[0]\" gives a second reading to a test of one "
         "reading"},
        {"unknown test", Edited([](J& f) { f["readings"][0]["test"] = "scael"; }),
         "the sheet file is damaged: \"readings[0].test\" is not a test of any sheet"},
        {"point off the sheet", Edited([](J& f) { f["readings"][0]["point"] = "-1000.0"; }),
         "the sheet file is damaged: \"readings[0]\" is for a point that is not on the sheet"},
        {"test off the sheet", Edited([](J& f) { f["readings"][0]["test"] = "leak"; }),
         "the sheet file is damaged: \"readings[0]\" is for a point that is not on the sheet"},
        {"a reading twice", Edited([](J& f) { f["readings"].push_back(J(f["readings"][0])); }),
         "the sheet file is damaged: \"readings[7]\" gives a reading of the same test and point "
         "again"},
        {"too many readings",
         Edited([](J& f) { f["readings"] = std::vector<J>(2001, f["readings"][0]); }),
         "the sheet file is damaged: \"readings\" holds more than 2000 entries"},
        {"version 3 without applied pressures", EditedApplied([](J& f) { f.erase("applied"); }),
         "the sheet file is damaged: \"applied\" is missing"},
        {"applied not a list", EditedApplied([](J& f) { f["applied"] = 5; }),
         "the sheet file is damaged: \"applied\" must be a list"},
        {"applied not an object", EditedApplied([](J& f) { f["applied"][1] = 977; }),
         "the sheet file is damaged: \"applied[1]\" must be an object"},
        {"applied cut short", EditedApplied([](J& f) { f["applied"][0].erase("total"); }),
         "the sheet file is damaged: \"applied[0].total\" is missing"},
        {"applied as text", EditedApplied([](J& f) { f["applied"][0]["static"] = "406.19"; }),
         "the sheet file is damaged: \"applied[0].static\" must be a number"},
        {"applied too large", EditedApplied([](J& f) { f["applied"][0]["static"] = 1.5e6; }),
         "the sheet file is damaged: \"applied[0].static\" must be a number of at most "
         "1000000 in size"},
        {"applied total too large", EditedApplied([](J& f) { f["applied"][0]["total"] = -2e6; }),
         "the sheet file is damaged: \"applied[0].total\" must be a number of at most "
         "1000000 in size"},
        {"applied total to a static row", EditedApplied([](J& f) { f["applied"][0]["total"] = 9; }),
         "the sheet file is damaged: \"applied[0]\" gives a total pressure to a row that sets "
         "none"},
        {"applied unknown test", EditedApplied([](J& f) { f["applied"][0]["test"] = "scael"; }),
         "the sheet file is damaged: \"applied[0].test\" is not a test of any sheet"},
        {"applied point off the sheet",
         EditedApplied([](J& f) { f["applied"][0]["point"] = "23000.0"; }),
         "the sheet file is damaged: \"applied[0]\" is for a point that is not on the sheet"},
        {"applied to a row that sets none", EditedApplied([](J& f) {
             // The baro row at 28.50 is on the sheet, being the low end of the sample's range. The
             // entry thus passes the check of its point and is refused because the row sets no
             // pressure.
             f["applied"][0]["test"] = "baro";
             f["applied"][0]["point"] = "28.50";
         }),
         "the sheet file is damaged: \"applied[0]\" is for a row that sets no pressure"},
        {"applied twice", EditedApplied([](J& f) { f["applied"].push_back(J(f["applied"][0])); }),
         "the sheet file is damaged: \"applied[2]\" gives an applied pressure of the same test "
         "and point again"},
        {"too many applied",
         EditedApplied([](J& f) { f["applied"] = std::vector<J>(2001, f["applied"][0]); }),
         "the sheet file is damaged: \"applied\" holds more than 2000 entries"},
        {"applied rates not a list", EditedRates([](J& f) { f["appliedRates"] = 5; }),
         "the sheet file is damaged: \"appliedRates\" must be a list"},
        {"applied rate cut short", EditedRates([](J& f) { f["appliedRates"][0].erase("rate"); }),
         "the sheet file is damaged: \"appliedRates[0].rate\" is missing"},
        {"applied rate as text", EditedRates([](J& f) { f["appliedRates"][0]["rate"] = "2.5"; }),
         "the sheet file is damaged: \"appliedRates[0].rate\" must be a number"},
        {"applied rate too large", EditedRates([](J& f) { f["appliedRates"][0]["rate"] = -2e5; }),
         "the sheet file is damaged: \"appliedRates[0].rate\" must be a number of at most "
         "100000 in size"},
        {"a ramp that does not rise", EditedRates([](J& f) { f["appliedRates"][0]["rate"] = 0; }),
         "the sheet file is damaged: \"appliedRates[0]\" holds a ramp that does not raise the "
         "airspeed"},
        {"applied rate off the sheet",
         EditedRates([](J& f) { f["appliedRates"][0]["point"] = "20000"; }),
         "the sheet file is damaged: \"appliedRates[0]\" is for a point that is not on the "
         "sheet"},
        {"applied rate twice",
         EditedRates([](J& f) { f["appliedRates"].push_back(J(f["appliedRates"][0])); }),
         "the sheet file is damaged: \"appliedRates[1]\" gives an applied rate of the same test "
         "and point again"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The exception is caught by hand because its text is compared, not just its type. An
        // exception of another type would leave the loop and fail the test with the remaining rows
        // unchecked.
        try {
            sheets::ReadSheetFile(row.text);
            // Reached only when the read did not throw. It records a failure without ending the
            // test, so the rows after it are still tried.
            ADD_FAILURE() << "read without complaint";
        } catch (const sheets::SheetFileError& e) {
            // The expected message is a std::string, so this compares the characters; between two
            // plain character pointers it would compare addresses.
            EXPECT_EQ(e.what(), row.message);
        }
    }
}

TEST(SheetFile, RefusesAFileBeyondTheLargestSheet)
{
    // One byte more than the limit, the smallest size that the reader must refuse for its length.
    const std::string text(sheets::LargestSheetFileBytes + 1, ' ');
    EXPECT_THROW(sheets::ReadSheetFile(text), sheets::SheetFileError);
}

} // namespace
