// What every table command shares: the formats read back alike, the file written only whole,
// one message and status 2 for each bad argument, and the help of each command.
#include "cli/records_parts.h"
#include "cli_run.h"
#include "parsed_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace cli_tables;

// The JSON output is the yardstick. Its shape is checked directly, then the CSV, Markdown and text
// outputs must parse to the same headings and cells. Cells are compared as strings, so a figure
// printed as 5000 in one format and 5000.0 in another fails even though the values agree.
TEST(Output, EveryFormatReadsBackToTheSameTable)
{
    const std::vector<std::string> args = {"table", "airspeed",   "100",  "700",
                                           "200",   "--altitude", "5000", "--reference"};
    // Runs the same arguments with one format added and hands back standard output. It uses EXPECT
    // because ASSERT returns without a value, which a lambda returning a string can't do.
    const auto rendered = [&](const std::string& format) {
        std::vector<std::string> withFormat = args;
        withFormat.insert(withFormat.end(), {"--format", format});
        const CliRun run = Cli(withFormat);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    const Parsed json = ParseJson(rendered("json"));
    // FROM 100 TO 700 STEP 200 gives 100, 300, 500 and 700: both ends are included. These two
    // checks are ASSERTs because the headings are indexed up to 10 just below.
    ASSERT_EQ(json.rows.size(), 4u);
    ASSERT_EQ(json.headings.size(), 11u);
    // ParseJson builds a heading from a key and its unit: "Pdin ref" with inHg becomes "Pdin ref
    // (inHg)", while "Mach diff" has a null unit and stays bare.
    EXPECT_EQ(json.headings[3], "Pdin ref (inHg)");
    EXPECT_EQ(json.headings[10], "Mach diff");
    // The last entry runs without --format, which also pins text as the default format.
    const Parsed others[] = {ParseCsv(rendered("csv")), ParseMarkdown(rendered("markdown")),
                             ParseText(rendered("text")), ParseText(Cli(args).out)};
    for (const Parsed& other : others) {
        EXPECT_EQ(other.headings, json.headings);
        EXPECT_EQ(other.rows, json.rows);
    }
}

// Looks at the JSON in two ways: parsed, for the type and value of each figure, and as raw text,
// for the digits that parsing drops.
TEST(Output, JsonFiguresAreNumbersWithTheDigitsShown)
{
    const CliRun run =
        Cli({"convert", "--altitude", "10000", "--airspeed", "250", "--format", "json"});
    // Parsing throws on text that is not JSON, so a refused command stops here and shows its own
    // error instead.
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    const nlohmann::json& first = document.at("rows").at(0);
    // The README's figures at 10000 ft and 250 kt.
    EXPECT_TRUE(first.at("Pstat").is_number_float());
    EXPECT_DOUBLE_EQ(first.at("Pstat").get<double>(), 20.577);
    EXPECT_DOUBLE_EQ(first.at("Airspeed").get<double>(), 250.0);
    EXPECT_DOUBLE_EQ(first.at("Mach").get<double>(), 0.4522);
    EXPECT_EQ(document.at("units").at("Pstat"), "inHg");
    // A column without a unit must still be listed under "units", with null: at() throws if the
    // key is absent.
    EXPECT_TRUE(document.at("units").at("Mach").is_null());
    // The trailing zeros a double drops are in the text.
    for (const char* digits :
         {"\"Pstat\": 20.5770,", "\"Altitude\": 10000.0,", "\"Airspeed\": 250.00,"}) {
        // The comma in each search string closes the number, so "20.5770," does not match a figure
        // with further digits such as 20.57701.
        EXPECT_NE(run.out.find(digits), std::string::npos) << digits;
    }

    // A typed delta keeps its digits in JSON's spelling.
    const CliRun delta = Cli({"delta", "altitude", "0", "+5", "--format", "json"});
    // JSON allows no leading plus sign, so "+5" must become 5, and the comma rules out an added
    // ".0".
    EXPECT_NE(delta.out.find("\"Delta\": 5,"), std::string::npos) << delta.out;

    // This table goes straight to Render, without a command, so its cells can hold whatever
    // spelling the JSON number grammar has to decide on.
    cli::Table table;
    table.columns = {{"Signed", ""}, {"Empty", "u"}, {"Word", ""}, {"Zeros", ""}, {"Exp", ""}};
    table.rows = {{"+.50", "", "n/a", "007", "-1E-05"}, {"5.", "1e+3", "1.2.3", "-0.0000", "e5"}};
    const std::string text = cli::Render(table, cli::Format::Json);
    const nlohmann::json rendered = nlohmann::json::parse(text);
    // Where the search for each row starts: row 0 at "rows", row 1 at the first "}," after it,
    // which closes row 0. Without the second start, an entry meant for row 1 could be found in row
    // 0.
    const std::size_t rowsAt[] = {text.find("\"rows\""), text.find("},", text.find("\"rows\""))};
    struct Row
    {
        // Indexes both rowsAt and the parsed "rows" array, so the two must stay in the same order.
        std::size_t row;
        const char* column;
        const char* raw; // as it stands in the JSON text
    };
    // Cells that already are JSON numbers, such as 1e+3 and -0.0000, come through untouched. Those
    // that only need mending lose a plus sign, leading zeros or a bare point: 007 becomes 7 and
    // "5." becomes 5. What can't be a number turns into a string: 1.2.3 has two points and e5 has
    // no digit before its exponent.
    const Row rows[] = {
        {0, "Signed", "0.50"},                            // no plus sign, no bare point in JSON
        {0, "Empty", "null"},     {0, "Word", "\"n/a\""}, // not a number: a string
        {0, "Zeros", "7"},                                // no leading zeros in JSON
        {0, "Exp", "-1E-05"},     {1, "Signed", "5"},      {1, "Empty", "1e+3"},
        {1, "Word", "\"1.2.3\""}, {1, "Zeros", "-0.0000"}, {1, "Exp", "\"e5\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.column) + " " + row.raw);
        const std::string entry = "\"" + std::string(row.column) + "\": " + row.raw;
        const std::size_t at = text.find(entry, rowsAt[row.row]);
        // Must stop the test here, since the next check indexes the text from this position.
        ASSERT_NE(at, std::string::npos);
        // The entry ends there, so no digit of it was left out.
        EXPECT_TRUE(text[at + entry.size()] == ',' || text[at + entry.size()] == '\n');
        // Both sides are parsed and dumped again, which compares type and value: the string "7" or
        // the float 7.0 would not match the integer 7. The spelling itself is settled by the
        // search above.
        EXPECT_EQ(rendered.at("rows").at(row.row).at(row.column).dump(),
                  nlohmann::json::parse(row.raw).dump());
    }
}

// The cells hold what each format uses as its own marks: quotes, a comma and a line end for CSV, a
// bar for Markdown. The unit "a,b" puts a comma into a heading as well.
TEST(Output, CsvAndMarkdownQuoteWhatWouldBreakThem)
{
    cli::Table table;
    table.columns = {{"Note", ""}, {"Value", "a,b"}};
    table.rows = {{"say \"x\", then y", "1|2"}, {"two\nlines", ""}};
    // ParseCsv undoes the quoting, so getting the original rows back shows that no field was split
    // or merged. The empty last cell must come back as an empty field, not go missing.
    const Parsed csv = ParseCsv(cli::Render(table, cli::Format::Csv));
    EXPECT_EQ(csv.headings, (std::vector<std::string>{"Note", "Value (a,b)"}));
    EXPECT_EQ(csv.rows, table.rows);
    // Checked by searching the text, because ParseMarkdown cuts at every bar, an escaped one
    // included, and would read this cell as two.
    EXPECT_NE(cli::Render(table, cli::Format::Markdown).find("1\\|2"), std::string::npos);
}

// A long listing's rows packed into one text give every format byte for byte as the table of
// strings does: the widest cell wherever it is, a row shorter than the columns, and the cells a
// format must quote or a spreadsheet would take for a formula.
TEST(Output, PackedRowsRenderAsTheTableTheyHold)
{
    cli::Table table;
    table.columns = {{"ID", "", false}, {"Note", "", true}, {"Place", "\u00b0", true}};
    // The row "333" has one cell for three columns, and "=1+1" and "-5" begin as a formula could.
    // The widest Place cell comes last and is made of characters that take two bytes each in
    // UTF-8, so a width counted differently in the two paths would show.
    table.rows = {{"1", "say \"x\", then y", "12\u00b0"},
                  {"22", "=1+1", ""},
                  {"333"},
                  {"-5", "two\nlines", "a|b"},
                  {"4", "", "\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1"}};
    // Filled from the same rows, the short one unpadded, so that storage is the only difference
    // between the two listings.
    cli::PackedRows packed;
    for (const std::vector<std::string>& row : table.rows) {
        packed.Add(row);
    }
    for (const cli::Format format :
         {cli::Format::Text, cli::Format::Csv, cli::Format::Json, cli::Format::Markdown}) {
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_EQ(cli::RenderListing(table.columns, packed, format),
                  cli::RenderListing(table, format));
    }
    // With no rows at all, the packed form must still print what an empty table prints in JSON.
    EXPECT_EQ(cli::RenderListing(table.columns, cli::PackedRows(), cli::Format::Json),
              cli::RenderListing(cli::Table{table.columns, {}, {}}, cli::Format::Json));
}

TEST(Output, FileGetsExactlyWhatStandardOutputWouldAndNothingOnAFault)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-cli-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "out.txt").string();
    // Reads the file afresh on each call, in binary so that line ends are compared byte for byte.
    // A missing file reads as an empty string, which the comparisons below would then report.
    const auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    const CliRun toFile = Cli({"table", "altitude", "0", "2000", "1000", "-o", file});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    // The expected text comes from a second run of the same command without -o, so this test does
    // not depend on the table's layout.
    EXPECT_EQ(read(), Cli({"table", "altitude", "0", "2000", "1000"}).out);

    // A bad argument leaves an existing file as it was.
    const CliRun bad = Cli({"table", "altitude", "0", "2000", "0", "-o", file});
    // STEP 0 is refused, and the file must still hold the first run's table: opening it for
    // writing before the arguments are checked would have emptied it.
    EXPECT_EQ(bad.status, cli::UsageStatus);
    EXPECT_EQ(read(), Cli({"table", "altitude", "0", "2000", "1000"}).out);

    // The folders "no" and "such" don't exist, so the file can't be created. The arguments
    // themselves are good, hence a status of its own instead of the usage one.
    const CliRun unwritable = Cli({"convert", "-o", (dir / "no" / "such" / "dir").string()});
    EXPECT_EQ(unwritable.status, cli::WriteFailureStatus);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
    // The test uses no ASSERT that could return before this clean-up.
    std::filesystem::remove_all(dir);
}

// Each row runs twice: once as written, for its message, and once with an output file added, to
// show that a refused command creates none.
TEST(Arguments, EachBadOneGivesOneMessageStatus2AndNoFile)
{
    struct Row
    {
        std::vector<std::string> args;
        const char* message;
    };
    // Several rows sit just past a limit. From -15000 to 85000 by 10 is 100000 / 10 + 1 = 10001
    // rows, one too many, and 1e300 / 1e-300 is beyond what a double holds, yet must get the same
    // message. The altitude delta ends at 10000 ft, which is 3048 m, so 3048.0001 with unit m is
    // refused: the limit holds in feet whatever the unit typed.
    const Row rows[] = {
        {{"convert", "--altitude", "abc"},
         "velmora-cli convert: --altitude: \"abc\" is not a number"},
        {{"convert", "--altitude", "1,000"}, "\"1,000\" is not a number"},
        {{"convert", "--airspeed", "0x10"}, "\"0x10\" is not a number"},
        {{"convert", "--mach", "nan"}, "\"nan\" is not a number"},
        {{"convert", "--pstat", ""}, "\"\" is not a number"},
        {{"convert", "--pressure-unit", "bar"},
         "--pressure-unit: \"bar\" is not one of inHg|psi|hPa|mbar|mmHg"},
        {{"convert", "--altitude-unit", "km"}, "--altitude-unit: \"km\" is not one of"},
        {{"convert", "--airspeed-unit", "knots"}, "--airspeed-unit: \"knots\" is not one of"},
        {{"convert", "--mach-mode", "x"}, "--mach-mode: \"x\" is not one of kn|ft"},
        {{"convert", "-o", ""}, "--output: the file name is empty"},
        {{"convert", "--format", "xml"}, "--format: \"xml\" is not one of text|csv|json|markdown"},
        {{"convert", "--pstat", "20", "--mach", "2"}, "--pstat and --mach can't be given together"},
        {{"table", "altitude", "0", "1000", "0"}, "STEP must not be 0"},
        {{"table", "altitude", "0", "1000", "-10"}, "STEP must be positive when TO is above FROM"},
        {{"table", "airspeed", "100", "0", "10"}, "STEP must be negative when TO is below FROM"},
        {{"table", "altitude", "-15000", "85000", "10"}, "more than 10000 rows"},
        {{"table", "altitude", "0", "1e300", "1e-300"}, "more than 10000 rows"},
        {{"table", "altitude", "0", "1000", "x"}, "STEP: \"x\" is not a number"},
        {{"table", "altitude", "0", "1000"}, "give FROM TO STEP, or --points"},
        {{"table", "altitude", "0", "1000", "10", "--points", "5"}, "not both"},
        {{"table", "altitude", "--points", "0,,5"}, "--points: \"\" is not a number"},
        {{"table", "altitude", "--points", "0, 5"}, "--points: \" 5\" is not a number"},
        {{"table", "airspeed", "--points", "altimeter"}, "use them with table altitude"},
        {{"table"}, "velmora-cli table: give a command: altitude or airspeed"},
        {{"delta", "altitude", "0", "-5"}, "Not Correct Value"},
        {{"delta", "altitude", "0", "10000.5"}, "Not Correct Value"},
        {{"delta", "altitude", "0", "3048.0001", "--altitude-unit", "m"}, "Not Correct Value"},
        {{"delta", "airspeed", "100", "100.1"}, "Not Correct Value"},
        {{"delta", "airspeed", "0", "1"}, "takes no airspeed delta"},
        {{"delta", "airspeed", "100"}, "DELTA is required: a number"},
        {{"leak", "--rate", "5"}, "give one of --altitude or --airspeed"},
        {{"leak", "--altitude", "0", "--airspeed", "5", "--rate", "1"}, "can't be given together"},
        {{"leak", "--altitude", "0", "--rate", "-100"}, "Not Correct Value: the altitude rate"},
        {{"leak", "--altitude", "0"}, "--rate is required"},
        {{"bogus"}, "unknown command \"bogus\""},
        {{},
         "give a command: replay, convert, table, delta, leak, crossover, sheet, records, "
         "controller or encoder"},
    };
    // One path serves all rows. Nothing deletes it between them, so a file created by one row
    // would make the later ones fail too; the first failure is the one to look at.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("velmora-cli-bad-" + std::to_string(::getpid()) + ".txt");
    for (const Row& row : rows) {
        const std::string joined = [&] {
            std::string text;
            for (const std::string& arg : row.args) {
                text += arg + ' ';
            }
            return text;
        }();
        SCOPED_TRACE(joined);
        ExpectRefused(row.args, row.message);

        // Left out are the rows without a command that could take -o: no arguments, an unknown
        // command, or a command name alone. The empty check must come before args[0] is read, and
        // a size above 1 keeps the insert position below within the vector.
        if (!row.args.empty() && row.args[0] != "bogus" && row.args.size() > 1) {
            // The option goes right behind the command it belongs to: after two words for table
            // and delta, after one for the others. So "table altitude 0 1000" becomes "table
            // altitude -o FILE 0 1000", with the output file named ahead of the fault.
            std::vector<std::string> withFile = row.args;
            withFile.insert(withFile.begin() +
                                (row.args[0] == "table" || row.args[0] == "delta" ? 2 : 1),
                            {"-o", file.string()});
            EXPECT_EQ(Cli(withFile).status, cli::UsageStatus);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

// Compares the beginning of each message, so the command path and the option named must be exact,
// while the wording after that may change freely.
TEST(Arguments, MessagesNameTheOptionAndWhatItTakes)
{
    struct Row
    {
        std::vector<std::string> args;
        const char* start; // the message's first words
    };
    // Some rows pin choices that are easy to upset. With --mach typed before --pdin the message
    // still names --pdin first, in the order of the command's own list. "--bogus=5" is reported
    // without its value, and "-3" after REF and DELTA counts as an extra argument, not as an
    // unknown option.
    const Row rows[] = {
        {{"convert", "--pstat", "20", "--mach", "2"},
         "velmora-cli convert: --pstat and --mach can't be given together; give one of --pstat, "
         "--pdin, --ptot or --mach"},
        {{"convert", "--mach", "2", "--pdin", "1"},
         "velmora-cli convert: --pdin and --mach can't be given together"},
        {{"leak", "--altitude", "0", "--airspeed", "5", "--rate", "1"},
         "velmora-cli leak: --altitude and --airspeed can't be given together; give one of "
         "--altitude or --airspeed"},
        {{"convert", "--pstat", "1", "--pstat", "2"},
         "velmora-cli convert: --pstat is given more than once"},
        {{"table", "altitude", "--points", "1", "--points", "2"},
         "velmora-cli table altitude: --points is given more than once"},
        {{"convert", "--altitude"}, "velmora-cli convert: --altitude needs a value: a number"},
        {{"convert", "--format"},
         "velmora-cli convert: --format needs a value: one of text|csv|json|markdown"},
        {{"convert", "-o"}, "velmora-cli convert: --output needs a value: a file name"},
        {{"table", "airspeed", "--points"},
         "velmora-cli table airspeed: --points needs a value: numbers separated by commas"},
        {{"convert", "extra"},
         "velmora-cli convert: unexpected argument \"extra\"; convert takes options only"},
        {{"convert", "--altitude", "1", "--", "5"},
         "velmora-cli convert: unexpected argument \"5\""},
        {{"table", "altitude", "0", "100", "10", "20"},
         "velmora-cli table altitude: unexpected argument \"20\"; table altitude takes FROM TO "
         "STEP and options"},
        {{"delta", "altitude", "1", "2", "-3"},
         "velmora-cli delta altitude: unexpected argument \"-3\"; delta altitude takes REF DELTA"},
        {{"replay", "steps.txt"},
         "velmora-cli replay: unexpected argument \"steps.txt\"; replay takes no arguments"},
        {{"convert", "--bogus", "5"}, "velmora-cli convert: unknown option \"--bogus\"; see"},
        {{"convert", "--bogus=5"}, "velmora-cli convert: unknown option \"--bogus\""},
        {{"--bogus", "convert"}, "velmora-cli convert: unknown option \"--bogus\""},
        {{"convert", "--reference=abc"},
         "velmora-cli convert: --reference is a switch; give it without a value"},
        {{"leak", "--altitude", "0"},
         "velmora-cli leak: --rate is required: a number, the altitude or airspeed change"},
        {{"delta", "airspeed"}, "velmora-cli delta airspeed: REF is required: a number"},
        {{"delta", "altitude", "0"},
         "velmora-cli delta altitude: DELTA is required: a number, the altitude step, 0 to"},
        {{"convert", "--altitude", "x"}, "velmora-cli convert: --altitude: \"x\" is not a number"},
        {{"table"}, "velmora-cli table: give a command: altitude or airspeed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, cli::UsageStatus);
        EXPECT_EQ(run.out, "");
        // If the message is shorter than the expected start, substr gives all of it and the
        // comparison fails without throwing.
        EXPECT_EQ(run.err.substr(0, std::string(row.start).size()), row.start) << run.err;
        // Exactly one line end, and that at the very end, means the message is a single whole
        // line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
}

// Each command's options are added only once the command line reaches it, so its help must
// still list them.
TEST(Help, EveryCommandExplainsItselfWithAnExample)
{
    struct Case
    {
        // Empty for the program's own help.
        std::vector<std::string> command;
        const char* listed; // an option or a command the help must name
    };
    // A command that only groups others must name one of them; one that does the work must name an
    // option or argument of its own.
    const std::vector<Case> cases = {
        {{}, "sheet"},
        {{"convert"}, "--mach-mode"},
        {{"table"}, "airspeed"},
        {{"table", "altitude"}, "--points"},
        {{"table", "airspeed"}, "--altitude"},
        {{"delta"}, "airspeed"},
        {{"delta", "altitude"}, "DELTA"},
        {{"delta", "airspeed"}, "--pressure-unit"},
        {{"leak"}, "--rate"},
        {{"replay"}, "--help"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.command;
        args.push_back("--help");
        // The --help just added means args[0] exists even for the empty command, whose label is
        // then "--help".
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        const CliRun run = Cli(args);
        // Help that was asked for is a success: status 0, on standard output, with nothing on the
        // error stream.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("Example"), std::string::npos);
        EXPECT_NE(run.out.find("velmora-cli"), std::string::npos);
        EXPECT_NE(run.out.find(c.listed), std::string::npos) << run.out;
    }
}

// The version the window's caption shows, as one line on standard output, even without a command.
TEST(Help, VersionNamesTheProgramAndTheWindowsVersion)
{
    const CliRun run = Cli({"--version"});
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so this text has to change together with the version.
    EXPECT_EQ(run.out, "velmora-cli 1.10\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
