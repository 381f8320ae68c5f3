// The sheet commands run in process: the pressures to set are the table command's texts, every
// format carries the same sheet, and the exit statuses tell a script what happened.
#include "cli/app.h"
#include "cli/output.h"
#include "cli_run.h"
#include "sheets/setting_fields.h"
#include "sheets/sheet_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <variant>

namespace {

// Merges several lambdas into one visitor: inheriting from each and pulling in every operator()
// lets std::visit choose by overload resolution. A lambda taking the exact type wins over a
// generic `const auto&` one, so the generic lambda serves as the fallback. Building it as
// Overloaded{...} without a deduction guide relies on C++20.
template <class... Ways> struct Overloaded : Ways...
{
    using Ways::operator()...;
};

// A folder of its own for the files a test writes, removed afterwards.
class SheetFiles : public ::testing::Test
{
protected:
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // the tests within one process apart, so no two share a folder.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("velmora-sheet-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(m_dir);
    }
    // Runs after a failed ASSERT too, so an early return from a test leaves no folder behind.
    // Links made in the folder are removed as links; their targets are not followed.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Writes the text as given and returns the full path in the form a command line takes.
    std::string File(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_dir / name;
        // Binary mode keeps the bytes as written. The stream is a temporary, closed at the end of
        // this statement, so the file is complete before a command reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Only composes the name and creates nothing, so it also serves for outputs still to be
    // written and for inputs that must be missing.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

nlohmann::json Json(const CliRun& run)
{
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // If the command failed, the message is recorded first and the parse below then throws on text
    // that isn't JSON.
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

// Returns a reference into the given sheet, so the caller must keep that document in a variable
// for as long as it uses the section; a temporary would leave it dangling.
const nlohmann::json& Section(const nlohmann::json& sheet, const std::string& test)
{
    for (const nlohmann::json& section : sheet["sections"]) {
        if (section["test"] == test) {
            return section;
        }
    }
    // An absent section ends the calling test with its name instead of yielding some empty value
    // that later checks might accept.
    throw std::runtime_error("no section " + test);
}

TEST(SheetCommand, PressuresToSetAreTheTableCommandsPstatInEveryUnit)
{
    for (const std::string unit : {"inHg", "psi", "hPa", "mmHg"}) {
        SCOPED_TRACE(unit);
        // The whole run is kept, not just its JSON, because the written digits are looked up in
        // the raw text further down.
        const CliRun sheetRun =
            Cli({"sheet", "altimeter", "--max-altitude", "50000", "--pressure-unit", unit, "--date",
                 "2024-05-02", "--format", "json"});
        const nlohmann::json sheet = Json(sheetRun);
        const nlohmann::json table = Json(Cli({"table", "altitude", "--points", "altimeter",
                                               "--pressure-unit", unit, "--format", "json"}));
        // Both write their figures as JSON numbers with the digits the window shows.
        const CliRun csv = Cli({"table", "altitude", "--points", "altimeter", "--pressure-unit",
                                unit, "--format", "csv"});
        std::istringstream lines(csv.out);
        std::string line;
        std::getline(lines, line); // headings
        const nlohmann::json& rows = Section(sheet, "scale")["rows"];
        // Must stop the test on a mismatch: the loop indexes both arrays with the same i.
        ASSERT_EQ(rows.size(), table["rows"].size());
        // Advances the row index and the CSV line together, which holds only because the heading
        // line was read off before. The getline condition also ends the loop if the CSV is shorter
        // than the JSON.
        for (std::size_t i = 0; i < rows.size() && std::getline(lines, line); ++i) {
            // Altitude, Airspeed, Pstat, Ptot
            const std::size_t first = line.find(',');
            const std::size_t second = line.find(',', first + 1);
            const std::size_t third = line.find(',', second + 1);
            // Cuts out the third field. For the line "a,b,c,d" the commas are at 1, 3 and 5, so
            // this takes 5 - 3 - 1 = 1 character from position 4, which is "c".
            const std::string shown = line.substr(second + 1, third - second - 1);
            EXPECT_EQ(rows[i]["Pressure to set"], table["rows"][i]["Pstat"]);
            // Parsed numbers can't show a difference in digits, since 29.90 and 29.9 compare
            // equal, so the figure is searched for as text. The closing comma stops 29.9 from
            // matching the start of 29.92, and it means the pressure can't be the last member of
            // its row.
            EXPECT_NE(sheetRun.out.find("\"Pressure to set\": " + shown + ","), std::string::npos)
                << shown;
        }
        EXPECT_EQ(Section(sheet, "scale")["units"]["Pressure to set"], table["units"]["Pstat"]);
    }
}

TEST_F(SheetFiles, StatusTellsFailFromIncompleteAndTheOutputIsWrittenEither)
{
    // One reading 100 ft off its point is enough for FAIL, although the other points have no
    // readings: a failure outweighs what is still blank.
    const std::string failing = File("r.csv", "test,point,reading,second\nscale,1000,1100\n");
    const std::string report = Path("report.html");
    const CliRun failed = Cli({"sheet", "altimeter", "--max-altitude", "2000", "--readings",
                               failing, "--format", "html", "-o", report, "--date", "2024-05-02"});
    EXPECT_EQ(failed.status, 3);
    // The verdict goes to the error stream as the only line there, so it doesn't mix with a report
    // on standard output.
    EXPECT_EQ(failed.err, "velmora-cli sheet altimeter: the verdict is FAIL\n");
    EXPECT_TRUE(std::filesystem::exists(report));

    // With no readings nothing can fail, so the sheet to fill in counts as a success with a silent
    // error stream. Only the text of the report tells INCOMPLETE from PASS.
    const CliRun blank = Cli({"sheet", "altimeter", "--max-altitude", "2000"});
    EXPECT_EQ(blank.status, 0);
    EXPECT_EQ(blank.err, "");
    EXPECT_NE(blank.out.find("Verdict: INCOMPLETE"), std::string::npos);
}

TEST_F(SheetFiles, EachFaultGivesOneMessageStatus2AndNoFile)
{
    const std::string broken =
        File("broken.csv", "test,point,reading,second\nscale,1000,1010\nscale,1000,1011\n");
    const std::string falling = File("t.csv", "100,3\n40,4\n");
    // Never created here. The last row names it as both input and output, and expects the clash to
    // be reported rather than a file that can't be read.
    const std::string report = Path("out.txt");
    const struct
    {
        // What follows "sheet" on the command line, starting with the kind.
        std::vector<std::string> args;
        // A part of the expected message, searched for anywhere in the error output; some rows
        // give it with the command's prefix and some without.
        std::string message;
    } rows[] = {
        {{"altimeter", "--max-altitude", "2000", "--readings", broken},
         "velmora-cli sheet altimeter: " + broken +
             " line 3: the scale test at 1000 is already given on line 2"},
        {{"altimeter", "--max-altitude", "2000", "--readings", Path("none.csv")},
         "velmora-cli sheet altimeter: cannot read \"" + Path("none.csv") + "\""},
        {{"altimeter", "--max-altitude", "60000"},
         "velmora-cli sheet altimeter: the maximum altitude must be above 0 ft and at most "
         "50000 ft, the last scale-error test point"},
        {{"altimeter"}, "--max-altitude is required"},
        {{"altimeter", "--max-altitude", "2000", "--baro-range", "28.5"},
         "--baro-range: give LOW,HIGH"},
        {{"altimeter", "--max-altitude", "2000", "--baro-range", "28.5,x"},
         "--baro-range: \"x\" is not a number"},
        {{"altimeter", "--max-altitude", "2000", "--head-height", "3 ft"},
         "--head-height: \"3 ft\" is not a number"},
        {{"altimeter", "--max-altitude", "2000", "--format", "pdf"},
         "--format: \"pdf\" is not one of text|csv|json|markdown|html|sheet"},
        {{"leak", "--pressurized"}, "--pressurized needs --cabin-differential too"},
        {{"leak", "--loss", "40", "--readings", broken},
         "--loss and --readings can't be given together"},
        {{"leak", "--minutes", "0", "--loss", "40"},
         "the minutes between readings must be above 0"},
        {{"airspeed", "--points", "100"}, "give --tolerance KT or --tolerances FILE"},
        {{"airspeed", "--points", "100,abc", "--tolerance", "3"},
         "--points: \"abc\" is not a number"},
        {{"airspeed", "--points", "100", "--tolerances", falling},
         falling + " line 2: the speeds must rise"},
        {{"airspeed", "--points", "50", "--tolerance", "3", "--tolerances", falling},
         "--tolerance and --tolerances can't be given together"},
        {{}, "velmora-cli sheet: give a command: altimeter, leak, airspeed, overspeed or vsi"},
        {{"overspeed", "--vmo", "305", "--mmo", "0.77", "--altitudes", "10000", "--lowest-trip",
          "300", "--lowest-trip-mach", "0.7"},
         "--lowest-trip and --lowest-trip-mach can't be given together"},
        {{"overspeed", "--vmo", "305", "--altitudes", "10000"}, "--mmo is required"},
        {{"overspeed", "--vmo", "305", "--mmo", "0", "--altitudes", "10000"},
         "MMO must be above 0 and at most"},
        {{"overspeed", "--vmo", "305", "--mmo", "0.77", "--altitudes", "10000,x"},
         "--altitudes: \"x\" is not a number"},
        {{"overspeed", "--vmo", "305", "--mmo", "0.77", "--altitudes", "35000", "--lowest-trip",
          "280"},
         "the lowest trip at 35000 ft, 280 kt, is not below the warning limit 264.42 kt there"},
        {{"vsi", "--rates", "500"}, "give --tolerance FT_PER_MIN or --tolerances FILE"},
        {{"vsi", "--rates", "500,0", "--tolerance", "100"},
         "a rate must be a climb or a descent of at most 20000 ft/min, not 0"},
        {{"altimeter", "--max-altitude", "2000", "--date", "2025-13-45"},
         "--date: \"2025-13-45\" is not a date; give a calendar date as YYYY-MM-DD"},
        {{"altimeter", "--max-altitude", "2000.0000001"},
         "the maximum altitude must be in whole feet, not 2000.0000001"},
        {{"airspeed", "--points", "100,100.0000001", "--tolerance", "3"},
         "the airspeed points 100 and 100.0000001 kt are too close for a reading to tell them "
         "apart"},
        {{"altimeter", "--max-altitude", "2000", "--readings", report, "-o", report},
         "-o " + report + " is the file of --readings; give another output file"},
    };
    // Each row runs as written to check the message, then, if it has a kind, once more with an
    // output file to check that none is left.
    for (const auto& row : rows) {
        std::vector<std::string> args = {"sheet"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        SCOPED_TRACE(row.message);
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, cli::UsageStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        // One newline means one line: a second message or a usage text after the first would fail
        // here.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The row without arguments leaves only "sheet" in the list, so an insertion at begin() +
        // 2 would be past its end.
        if (!row.args.empty()) {
            // Index 2 comes after "sheet" and the kind, so the options land where the kind's own
            // options are read.
            args.insert(args.begin() + 2, {"-o", report});
            EXPECT_EQ(Cli(args).status, cli::UsageStatus);
            // The same path serves for every row, so a file left by one row makes the following
            // ones fail as well; look at the first failure.
            EXPECT_FALSE(std::filesystem::exists(report));
        }
    }
}

TEST_F(SheetFiles, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    const std::string text = "test,point,reading,second\nscale,1000,1010\n";
    const std::string readings = File("r.csv", text);
    const std::string tolerances = File("t.csv", "0,3\n");
    // A hard link is the same file under an unrelated name, so comparing paths as text, even
    // normalised ones, would not notice that the output overwrites the input.
    std::filesystem::create_hard_link(readings, Path("linked.csv"));
    std::filesystem::create_symlink(tolerances, Path("symlinked.csv"));
    const struct
    {
        std::vector<std::string> args;
        // The output as typed. The rows name the input directly, through a detour by "..", through
        // a hard link and through a symbolic link.
        std::string output;
        // The option that names the same file as input, which the refusal must mention.
        std::string option;
    } rows[] = {
        {{"altimeter", "--max-altitude", "30000", "--readings", readings}, readings, "--readings"},
        {{"altimeter", "--max-altitude", "30000", "--readings", readings},
         Path("sub/../r.csv"),
         "--readings"},
        {{"altimeter", "--max-altitude", "30000", "--readings", readings},
         Path("linked.csv"),
         "--readings"},
        {{"airspeed", "--points", "100", "--tolerances", tolerances},
         Path("symlinked.csv"),
         "--tolerances"},
    };
    // The detour "sub/../r.csv" reaches the readings file only if "sub" exists. The rows above
    // hold just text, so creating it at this point is early enough.
    std::filesystem::create_directories(Path("sub"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.output);
        std::vector<std::string> args = {"sheet"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.insert(args.end(), {"--format", "csv", "-o", row.output});
        // The message must repeat the output as the user typed it, not the resolved path.
        ExpectRefused(args, "-o " + row.output + " is the file of " + row.option +
                                "; give another output file");
    }
    // A refusal that came after the output was opened would already have emptied the file, so the
    // contents are compared as well as the message.
    std::ifstream in(readings, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(SheetFiles, ASheetFileForTheBenchCarriesTheOptionsAndReadings)
{
    const std::string readings = File("r.csv", "test,point,reading,second\nscale,1000,1010\n");
    const std::string path = Path("prepared.velmora-sheet");
    const CliRun run = Cli({"sheet", "altimeter", "--max-altitude", "30000", "--aircraft", "N123AB",
                            "--instrument-serial", "4471", "--date", "2024-05-02", "--no-encoder",
                            "--readings", readings, "--format", "sheet", "-o", path});
    // Without a successful run there is no sheet file worth parsing, so the test stops here.
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(path, std::ios::binary);
    // The file is read back with the library's own reader, so this checks the round trip and not
    // the layout of the file.
    const sheets::SheetDocument document =
        sheets::ReadSheetFile(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(document.kind, sheets::SheetKind::Altimeter);
    EXPECT_EQ(document.altimeter.maxAltitudeFeet, 30000);
    EXPECT_FALSE(document.altimeter.encoder);
    EXPECT_EQ(document.record.aircraft, "N123AB");
    EXPECT_EQ(document.record.instrumentSerial, "4471");
    EXPECT_EQ(document.record.date, "2024-05-02");
    // A reading is found by its test and its point, the point being text: "1000", not a number.
    const sheets::ReadingKey key{sheets::Test::Scale, "1000"};
    // Checked before the lookup below, because at() throws when the key is absent.
    ASSERT_EQ(document.readings.count(key), 1u);
    EXPECT_EQ(document.readings.at(key).first, 1010);
}

// An encoder output read off the lines: graded as its band's altitude, the code beside it in the
// report and kept in the sheet file; a code no altitude uses stops the command at its line.
TEST_F(SheetFiles, EncoderCodesAreGradedShownAndKept)
{
    // The code stands in the last column, once in groups of three and once without spaces; both
    // spellings must be accepted.
    const std::string readings = File("r.csv", "test,point,reading,second\n"
                                               "encoder,18000,18040,000 110 101 010\n"
                                               "encoder,2000,2010,000000110001\n"); // 800 ft
    // The readings path is element 5 of this list. The refusal at the end of the test replaces
    // that element by index, so the order matters.
    const std::vector<std::string> sheet = {"sheet",  "altimeter",  "--max-altitude",
                                            "20000",  "--readings", readings,
                                            "--date", "2024-05-02"};
    std::vector<std::string> json = sheet;
    json.insert(json.end(), {"--format", "json"});
    const CliRun run = Cli(json);
    EXPECT_EQ(run.status, 3) << run.err; // 2000 ft read as 800 ft fails
    const nlohmann::json graded = nlohmann::json::parse(run.out);
    const nlohmann::json& rows = Section(graded, "encoder")["rows"];
    std::map<std::string, nlohmann::json> byPoint;
    for (const nlohmann::json& row : rows) {
        // Keyed by the altitude as text, so the checks don't depend on the order of the rows. An
        // altitude that is missing gives a null value, which fails the comparisons instead of
        // throwing.
        byPoint[std::to_string(row["Altitude"].get<int>())] = row;
    }
    EXPECT_EQ(byPoint["18000"]["Encoder output"], 18000);
    EXPECT_EQ(byPoint["18000"]["Encoder code"], "000 110 101 010");
    EXPECT_EQ(byPoint["18000"]["Verdict"], "PASS");
    EXPECT_EQ(byPoint["2000"]["Encoder output"], 800);
    // Typed as twelve digits in a row, but shown in groups of three.
    EXPECT_EQ(byPoint["2000"]["Encoder code"], "000 000 110 001");
    EXPECT_EQ(byPoint["2000"]["Verdict"], "FAIL");

    std::vector<std::string> toFile = sheet;
    toFile.insert(toFile.end(), {"--format", "sheet", "-o", Path("s.velmora-sheet")});
    // The file is written although the verdict is FAIL; it is read back just below.
    EXPECT_EQ(Cli(toFile).status, 3);
    std::ifstream in(Path("s.velmora-sheet"), std::ios::binary);
    const sheets::SheetDocument document =
        sheets::ReadSheetFile(std::string(std::istreambuf_iterator<char>(in), {}));
    // A reference into the document, which has to stay in scope. A reading that wasn't kept makes
    // at() throw and the test fail.
    const sheets::EnteredReading& kept = document.readings.at({sheets::Test::Encoder, "18000"});
    // The same twelve bits as in the readings file, with the digit separators placed at its
    // spaces.
    EXPECT_EQ(kept.code, core::AltitudeCode{0b000'110'101'010});
    // No number was typed for the output; 18000 comes from the code and is stored beside it.
    EXPECT_EQ(kept.second, 18000);

    // Differs from the accepted 18000 ft code only in the last three digits, 101 instead of 010,
    // so those alone cause the refusal.
    const std::string never =
        File("never.csv", "test,point,reading,second\nencoder,18000,18040,000 110 101 101\n");
    std::vector<std::string> refused = sheet;
    refused[5] = never;
    refused.insert(refused.end(), {"-o", Path("never.txt")});
    ExpectRefused(refused, "velmora-cli sheet altimeter: " + never +
                               " line 2: the encoder output is refused: the code 000 110 101 101 "
                               "is never sent: C1 C2 C4 are 101");
    // A code refused while reading must stop the command before any output is made.
    EXPECT_FALSE(std::filesystem::exists(Path("never.txt")));
}

TEST_F(SheetFiles, EveryFormatCarriesTheSameSheet)
{
    // The scale reading, 30 ft off, makes the verdict FAIL. The after-effect test takes an empty
    // point, and its two readings give the difference 20 - 10 = 10 checked below.
    const std::string readings = File("r.csv", "test,point,reading,second\n"
                                               "scale,1000,1030\n"
                                               "after-effect,,10,20\n");
    // The aircraft holds markup characters on purpose: JSON must carry them unchanged, while
    // Markdown and HTML must escape them each in its own way.
    const std::vector<std::string> args = {"sheet",      "altimeter", "--max-altitude", "2000",
                                           "--readings", readings,    "--aircraft",     "<b>x</b>",
                                           "--date",     "2024-05-02"};
    // Runs the same sheet in one format and returns its output. The status has to be 3 each time,
    // since the verdict can't depend on the format.
    const auto run = [&](const std::string& format) {
        std::vector<std::string> withFormat = args;
        withFormat.insert(withFormat.end(), {"--format", format});
        const CliRun result = Cli(withFormat);
        EXPECT_EQ(result.status, 3) << format;
        return result.out;
    };

    const nlohmann::json json = nlohmann::json::parse(run("json"));
    EXPECT_EQ(json["verdict"], "FAIL");
    EXPECT_EQ(json["record"]["Aircraft"], "<b>x</b>");
    EXPECT_EQ(json["record"]["Maximum altitude tested"], "2000 feet");
    // Sections without any reading are listed too, so the count doesn't depend on what was
    // entered.
    EXPECT_EQ(json["sections"].size(), 7u);
    EXPECT_EQ(Section(json, "scale")["verdict"], "FAIL");
    EXPECT_EQ(Section(json, "encoder")["verdict"], "INCOMPLETE"); // not read at all
    const nlohmann::json& afterEffect = Section(json, "after-effect")["rows"][0];
    EXPECT_EQ(afterEffect["Difference"], 10);                      // a figure is a number
    EXPECT_EQ(afterEffect["Verdict"], "PASS");                     // a verdict a word
    EXPECT_EQ(Section(json, "scale")["rows"][0]["Note"], nullptr); // an empty cell null

    const std::string csv = run("csv");
    // Searching backwards from position 0 can match only at position 0, so this tests for a
    // prefix.
    EXPECT_EQ(csv.rfind("Field,Value\nSheet,Altimeter system test\n", 0), 0u);
    EXPECT_NE(csv.find("\nSection,Verdict\nScale error,FAIL\nAltitude (feet),"), std::string::npos);
    EXPECT_NE(csv.find("Verdict,FAIL\n"), std::string::npos);

    const std::string markdown = run("markdown");
    EXPECT_NE(markdown.find("- **Aircraft:** \\<b\\>x\\</b\\>\n"), std::string::npos);
    EXPECT_NE(markdown.find("## Scale error: FAIL\n"), std::string::npos);

    // Columns holding a dash or a plus-minus sign stay aligned: every line of a table has as
    // many characters as its heading line.
    const std::string text = run("text");
    std::istringstream lines(text);
    // The width of the table being read, or 0 outside a table. A heading line sets it, a blank
    // line clears it, and lines in between are compared with it. Only tables whose heading starts
    // with "Altitude (feet)" are checked.
    std::size_t width = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes, which have the form
        // 10xxxxxx. A long dash is the bytes E2 80 94: only E2 is counted, so it adds one and not
        // three.
        const auto characters = static_cast<std::size_t>(
            std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        if (line.find("Altitude (feet)") == 0) {
            width = characters;
        } else if (line.empty()) {
            width = 0;
        } else if (width > 0) {
            EXPECT_EQ(characters, width) << line;
        }
    }
    // Makes sure the output holds at least one such multi-byte character.
    EXPECT_NE(text.find("\u2014"), std::string::npos);

    EXPECT_NE(run("html").find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
}

TEST(SheetCommand, DateDefaultsToToday)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The date takes 10 characters and a terminating null, so 16 is enough.
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    const CliRun run = Cli({"sheet", "leak", "--loss", "20"});
    const std::size_t date = run.out.find("\nDate:");
    // Has to stop the test: with npos the position arithmetic below would be meaningless.
    ASSERT_NE(date, std::string::npos) << run.out;
    // The searched text "\nDate:" is 6 characters long, so date + 6 is just after the colon. From
    // there the padding is skipped and the 10 characters of YYYY-MM-DD are compared.
    EXPECT_EQ(run.out.substr(run.out.find_first_not_of(' ', date + 6), 10), today);
}

TEST(SheetCommand, EveryKindExplainsItselfWithAnExample)
{
    for (const char* kind : {"altimeter", "leak", "airspeed"}) {
        SCOPED_TRACE(kind);
        // Help must work without the options a kind otherwise insists on; "altimeter" alone is
        // refused for lack of --max-altitude.
        const CliRun run = Cli({"sheet", kind, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("velmora-cli sheet " + std::string(kind)), std::string::npos);
        EXPECT_NE(run.out.find("Exit status: 0 done (PASS or INCOMPLETE); 3"), std::string::npos);
    }
}

// Every setting's option is offered by the sheets that take it, and a number given to it is the
// setting the sheet is built and written with.
TEST(SheetCommand, EverySettingHasItsOptionAndItsNumberReachesTheSheet)
{
    using namespace sheets;
    // What each kind needs besides, to build.
    const std::map<SheetKind, std::vector<std::string>> needs = {
        {SheetKind::Altimeter, {"--max-altitude", "20000"}},
        {SheetKind::Leak, {}},
        {SheetKind::Airspeed, {"--points", "100", "--tolerance", "3"}},
        {SheetKind::Overspeed, {"--vmo", "305", "--mmo", "0.77", "--altitudes", "10000"}},
        {SheetKind::Vsi, {"--rates", "500", "--tolerance", "100"}},
    };
    // Each number setting as typed, with the options it needs, and the figure it must give.
    const struct
    {
        // Matches the name of a setting field, which is how the loop below finds the row.
        std::string_view name;
        std::string typed;
        // The value expected after parsing, so a row may type it in another notation: "3e-3" must
        // arrive as 0.003.
        double figure;
        // Set for settings that are given only together with --pressurized.
        bool needsPressurized = false;
    } numbers[] = {
        {"headHeight", "2.5", 2.5},
        {"hoseTemperature", "-20", -20},
        {"setUncertainty", "3e-3", 0.003},
        {"maxAltitude", "25000", 25000},
        {"elevation", "500", 500},
        {"testAltitude", "3000", 3000},
        {"cabinDifferential", "7.5", 7.5, true},
        {"fieldPressure", "29.5", 29.5, true},
        {"minutes", "2", 2},
        {"setLeak", "10", 10},
        {"loss", "40", 40},
        {"airspeedAltitude", "10000", 10000},
        {"tolerances", "3.5", 3.5},
        {"vmo", "320", 320},
        {"mmo", "0.8", 0.8},
        {"lowestTrip", "250", 250},
        {"lowestTripMach", "0.5", 0.5},
        {"vsiAltitude", "3000", 3000},
        {"rateTolerances", "150", 150},
    };
    for (const SettingField& field : SettingFields()) {
        SCOPED_TRACE(std::string(field.name));
        // A setting that belongs to no single kind is tried on the altimeter sheet.
        const SheetKind kind = KindOf(field.part).value_or(SheetKind::Altimeter);
        for (const SheetKindFacts& facts : SheetKinds) {
            const CliRun help = Cli({"sheet", std::string(facts.name), "--help"});
            // The spaces on both sides match the whole option, so "--tolerance" isn't found in
            // "--tolerances", nor "--lowest-trip" in "--lowest-trip-mach".
            const bool offered =
                help.out.find("  " + std::string(field.option) + " ") != std::string::npos;
            // Two kinds may each have a setting of the same option (--altitude).
            const bool sameOption = std::any_of(
                SettingFields().begin(), SettingFields().end(), [&](const SettingField& other) {
                    return KindOf(other.part) == facts.kind && other.option == field.option;
                });
            // Checked in both directions: the option must be in the help of the kinds that take it
            // and absent from the others. A setting without a kind must be in all of them.
            EXPECT_EQ(offered, !KindOf(field.part) || facts.kind == kind || sameOption)
                << facts.name;
        }
        const auto row = std::find_if(std::begin(numbers), std::end(numbers),
                                      [&](const auto& each) { return each.name == field.name; });
        // A setting counts as a number if its place holds a double, an optional double or a list
        // of tolerance steps.
        const bool number = PlaceOf<double>(field) || PlaceOf<std::optional<double>>(field) ||
                            PlaceOf<std::vector<ToleranceStep>>(field);
        // Works both ways: a new number setting without a row fails, and so does a row for a
        // setting that isn't a number. It also guards the use of row below, which is the end
        // iterator when nothing was found.
        ASSERT_EQ(row != std::end(numbers), number);
        if (!number) {
            continue;
        }
        std::vector<std::string> args = {"sheet", std::string(KindName(kind)), "--format", "sheet"};
        // Each need is an option and its value; the setting's own takes the place of one.
        const std::vector<std::string>& need = needs.at(kind);
        for (std::size_t i = 0; i < need.size(); i += 2) {
            // Leaves out the option under test so that it isn't given twice. For mmo the "--mmo
            // 0.77" needed otherwise is dropped, and "--mmo 0.8" is added further down.
            if (need[i] != field.option) {
                args.insert(args.end(), {need[i], need[i + 1]});
            }
        }
        if (row->needsPressurized) {
            args.push_back("--pressurized");
            // --pressurized is refused without a cabin differential, so a filler value is given
            // unless the differential is itself the setting under test and follows below.
            if (field.option != "--cabin-differential") {
                args.insert(args.end(), {"--cabin-differential", "8.6"});
            }
        }
        args.insert(args.end(), {std::string(field.option), row->typed});
        const CliRun run = Cli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // No output file was named, so the sheet file is on standard output and can be parsed from
        // there.
        const SheetDocument document = ReadSheetFile(run.out);
        // The variant tells which type the setting has, and its place reads that setting out of
        // the parsed document, so the figure has passed through the command line, the writer and
        // the reader.
        std::visit(
            Overloaded{
                [&](const SettingPlace<double>& place) {
                    EXPECT_EQ(place.of(document), row->figure);
                },
                [&](const SettingPlace<std::optional<double>>& place) {
                    EXPECT_EQ(place.of(document), std::optional<double>(row->figure));
                },
                [&](const SettingPlace<std::vector<ToleranceStep>>& place) {
                    // A single tolerance on the command line becomes one step that starts at 0:
                    // typing 3.5 must give {0.0, 3.5}.
                    EXPECT_EQ(place.of(document), (std::vector<ToleranceStep>{{0.0, row->figure}}));
                },
                [](const auto&) { FAIL(); },
            },
            field.value);
    }
}

// The overspeed and vertical speed sheets from the command line: readings graded, the note of
// a Mach trip point below the crossover carried to the report, the status of a failure.
TEST_F(SheetFiles, OverspeedAndVsiSheetsAreGradedFromTheirReadingsFiles)
{
    // The 35000 ft reading, 264.421, is 0.001 above the limit of 264.42 the report must show. The
    // 27700 ft reading, 310.518, is still under VMO + 6 = 311, which is where the expected note
    // about the Mach limit matters.
    const std::string overspeed = File("o.csv", "test,point,reading,second\n"
                                                "overspeed,27700,310.518\n"
                                                "overspeed,35000,264.421\n");
    const CliRun run = Cli({"sheet", "overspeed", "--vmo", "305", "--mmo", "0.77", "--altitudes",
                            "27700,35000", "--readings", overspeed, "--format", "csv"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.out.find("MMO + 0.01 comes before VMO + 6 kt here"), std::string::npos);
    EXPECT_NE(run.out.find("at most 264.42"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("27884"), std::string::npos) << run.out;

    // Both readings are exactly 40 ft/min from their rates, 540 - 500 and -460 - (-500), so with a
    // tolerance of 40 they show that the limit itself still passes.
    const std::string vsi = File("v.csv", "test,point,reading,second\n"
                                          "vsi,500,540\n"
                                          "vsi,-500,-460\n");
    const CliRun rates = Cli({"sheet", "vsi", "--rates", "500,-500", "--tolerance", "40",
                              "--readings", vsi, "--format", "json"});
    EXPECT_EQ(rates.status, 0) << rates.err;
    // Status 0 would also come from an incomplete sheet, so the word is looked for as well.
    EXPECT_NE(rates.out.find("PASS"), std::string::npos);
}

} // namespace
