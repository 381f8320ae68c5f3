// sheet altimeter / leak / airspeed / overspeed / vsi: a test sheet built from the options, graded
// from a readings file, written as text, CSV, JSON, markdown or a printable HTML report.
#include "cli/command.h"
#include "core/number_text.h"
#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/leak_sheet.h"
#include "sheets/published_tables.h"
#include "sheets/readings.h"
#include "sheets/record_fields.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"
#include "sheets/sheet_file.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cassert>
#include <ctime>
#include <fstream>
#include <memory>
#include <ostream>

namespace cli {

namespace {

// A sheet whose verdict is FAIL is still written; the status tells a script.
constexpr int FailedStatus = 3;

// The numbers of the options go straight into the document, read once; the lists, the unit and
// the files are read once the whole command line is, to be refused in their own words.
struct SheetOptions
{
    // Carries the sheet's kind, set when the subcommand is built, and is filled through references
    // while the command line is parsed. DocumentOf works on a copy of it.
    sheets::SheetDocument document;
    // The unit's name as given; ReadListsAndFiles turns it into the document's own unit.
    std::string pressureUnit = "inHg";
    // A path; left empty, the sheet is built without readings as a blank form.
    std::string readings;
    std::string format = "text";
    std::string file;
    std::string baroRange;
    // Shared by --points, --altitudes and --rates. Each belongs to another kind of sheet, so a
    // single command fills it from one of them at most.
    std::string points;
    // Empty when not given, which is how ReadListsAndFiles knows that neither a tolerance nor a
    // file was named.
    std::optional<double> tolerance;
    std::string tolerances;
    bool pressurized = false;
};

} // namespace

const std::vector<std::string>& SheetFormatNames()
{
    // Put together on the first call and kept for the whole run, so the reference given out stays
    // valid. html and sheet go on a copy of the names FormatNames gives.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = FormatNames();
        all.push_back("html");
        all.push_back("sheet");
        return all;
    }();
    return names;
}

namespace {

// "A,B,C" as numbers; option names the list in messages.
std::vector<double> NumberList(const std::string& text, const std::string& option)
{
    // One item that is no number refuses the whole list and is quoted in the message: "60,x,100"
    // names x. Nothing of a refused list reaches the document.
    std::vector<double> numbers;
    for (std::string_view item : core::ListItems(text)) {
        const std::optional<double> number = NumberArgument(item);
        if (!number) {
            throw UsageError(option + ": \"" + std::string(item) +
                             "\" is not a number (give numbers separated by commas)");
        }
        numbers.push_back(*number);
    }
    return numbers;
}

std::ifstream Opened(const std::string& path)
{
    // Binary mode hands the file's bytes to the reader unchanged on every platform, carriage
    // returns of CR LF lines included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UsageError("cannot read \"" + path + "\"");
    }
    return in;
}

// The settings given as text, read into document.
void ReadListsAndFiles(const SheetOptions& options, sheets::SheetDocument& document)
{
    // The option's own check has taken only the unit table's names.
    const std::optional<sheets::PressureUnit> unit =
        sheets::PressureUnitNamed(options.pressureUnit);
    // Holds because the option accepts names of the unit table only and the default is one of
    // them. Another way of setting pressureUnit would have to check the name itself, since the
    // next line reads the value without a test.
    assert(unit);
    document.setup.pressureUnit = *unit;
    // The kind decides which of the shared option fields count and what they mean: options.points
    // holds knots, altitudes or rates.
    switch (document.kind) {
    case sheets::SheetKind::Altimeter:
        if (!options.baroRange.empty()) {
            const std::vector<double> range = NumberList(options.baroRange, "--baro-range");
            if (range.size() != 2) {
                throw UsageError("--baro-range: give LOW,HIGH");
            }
            // "28.5,30.9" becomes a range from 28.5 to 30.9; one number or three are refused
            // above. Without the option baroRange keeps what the document starts with.
            document.altimeter.baroRange = sheets::BaroRange{range[0], range[1]};
        }
        break;
    case sheets::SheetKind::Leak:
        break;
    case sheets::SheetKind::Airspeed:
        document.airspeed.pointsKnots = NumberList(options.points, "--points");
        // The file is looked at first, then the single tolerance. The command line lets only one
        // of them through, and with neither the sheet is refused, as the code has no default
        // tolerance to fall back on.
        if (!options.tolerances.empty()) {
            std::ifstream in = Opened(options.tolerances);
            document.airspeed.tolerances = sheets::ReadTolerances(in, options.tolerances);
        } else if (options.tolerance) {
            // A single tolerance is one step that starts at 0 and so holds for every speed: with
            // --tolerance 3 both 60 kt and 150 kt get 3 kt.
            document.airspeed.tolerances = {{0.0, *options.tolerance}};
        } else {
            throw UsageError("give --tolerance KT or --tolerances FILE, from the instrument's "
                             "manual");
        }
        break;
    case sheets::SheetKind::Overspeed:
        document.overspeed.altitudesFeet = NumberList(options.points, "--altitudes");
        break;
    case sheets::SheetKind::Vsi:
        document.vsi.ratesFeetPerMinute = NumberList(options.points, "--rates");
        if (!options.tolerances.empty()) {
            std::ifstream in = Opened(options.tolerances);
            // Passes "rate" along because the lines of this file are rate,tolerance, where those
            // of an airspeed file are speed,tolerance.
            document.vsi.tolerances = sheets::ReadTolerances(in, options.tolerances, "rate");
        } else if (options.tolerance) {
            // Steps go by the size of the rate, so the one from 0 covers descents as well: -500 is
            // looked up as 500.
            document.vsi.tolerances = {{0.0, *options.tolerance}};
        } else {
            throw UsageError("give --tolerance FT_PER_MIN or --tolerances FILE, from the "
                             "instrument's manual or the test set's calibration table");
        }
        break;
    }
}

// The document the options describe, with the readings of the readings file when one is given.
sheets::SheetDocument DocumentOf(const SheetOptions& options)
{
    // A copy, so the options stay as the command line left them while the date, lists and readings
    // are filled in.
    sheets::SheetDocument document = options.document;
    // Only an empty date is filled, so a date given on the command line stands.
    if (document.record.date.empty()) {
        document.record.date = Today();
    }
    // Has to come before BuildSheet below: the sheet's rows follow from the lists, the unit and
    // the tolerances read here.
    ReadListsAndFiles(options, document);
    if (!options.readings.empty()) {
        // The readings file names the points of the sheet the settings build.
        const sheets::Sheet blank = sheets::BuildSheet(document);
        std::ifstream in = Opened(options.readings);
        document.readings = sheets::EnteredFrom(sheets::ReadReadings(in, options.readings, blank));
    }
    return document;
}

// Works in a fixed order: everything that can be refused happens inside the try, before Deliver,
// so bad input ends with UsageStatus and no output. Warnings and the verdict follow once the sheet
// is delivered.
int RunSheet(const SheetOptions& options, const std::string& command, std::ostream& out,
             std::ostream& err)
{
    std::string text;
    bool failed = false;
    // Both kinds of error end in the same way, with one message that names the command. Another
    // type of exception is not caught here and leaves the function.
    const auto refuse = [&](const std::exception& e) {
        err << "velmora-cli " << command << ": " << e.what() << '\n';
        return UsageStatus;
    };
    std::vector<std::string> alerts;
    try {
        // Comes before any input is opened, so an output path that names the readings or the
        // tolerances is turned down while that file is still whole.
        RefuseOutputOverInput(
            options.file, {{"--readings", options.readings}, {"--tolerances", options.tolerances}});
        const sheets::SheetDocument document = DocumentOf(options);
        const sheets::Sheet sheet = sheets::GradedSheet(document);
        // Needed for the sheet format too, which does not print the layout: its alerts are given
        // as warnings whatever the format.
        const sheets::LaidSheet laid = sheets::LayOut(sheet);
        // A lead prepares the sheet; the technician opens it at the bench.
        text = options.format == "sheet" ? sheets::WriteSheetFile(document)
                                         : RenderSheet(sheet, laid, options.format);
        // An incomplete sheet is no failure, so a blank form ends with 0.
        failed = sheet.overall == sheets::Overall::Fail;
        alerts = laid.alerts;
    } catch (const UsageError& e) {
        return refuse(e);
    } catch (const sheets::InputError& e) {
        return refuse(e);
    }
    // A delivery that fails gives its own status and ends here, ahead of the verdict's 3, so a
    // script does not take an undelivered sheet for a graded one.
    const int status = Deliver(text, options.file, out, err);
    if (status != 0) {
        return status;
    }
    // Warnings go to the error stream, so a CSV or JSON sheet on standard output can be read by a
    // program as it is.
    for (const std::string& alert : alerts) {
        err << "velmora-cli " << command << ": warning: " << alert << '\n';
    }
    if (failed) {
        err << "velmora-cli " << command << ": the verdict is FAIL\n";
        return FailedStatus;
    }
    return 0;
}

// Figures of the help texts, as the sheets show them.
std::string Figure(double value)
{
    return sheets::FigureText(value);
}

// Takes a share of one and not a percentage: 0.02 is shown as 2. The sign is left to the help
// text.
std::string Percent(double share)
{
    return Figure(share * 100.0);
}

// The option's help, with what it ends with.
std::string HelpOf(const sheets::SettingField& field)
{
    std::string help(field.help);
    switch (field.helpEnd) {
    case sheets::SettingHelpEnd::Default:
        // The default is read from a freshly made document, so the help follows when the default
        // changes there. A setting whose place is not a plain double gets no default shown.
        if (const auto* place = sheets::PlaceOf<double>(field)) {
            help += " (default " + Figure(place->of(sheets::SheetDocument{})) + ")";
        }
        break;
    case sheets::SettingHelpEnd::Highest:
        // A setting with this ending must have limits, since they are read here without a test.
        help += ", up to " + Figure(field.limits->high);
        break;
    case sheets::SettingHelpEnd::None:
        break;
    }
    return help;
}

// The setting's option, taking its value into options.
CLI::Option* AddSetting(CLI::App& sub, const sheets::SettingField& field, SheetOptions& options)
{
    using namespace sheets;
    // Picks the kind of option by the type of the setting's place in the document. Numbers and
    // yes-or-no settings are written there directly; the unit, range, list and tolerance go to
    // fields of options that ReadListsAndFiles turns into document values later.
    const std::string name(field.option);
    const std::string help = HelpOf(field);
    // The options keep references to this document and write to it when the command line is
    // parsed, after this function has returned. The SheetOptions given must still be alive then.
    sheets::SheetDocument& document = options.document;
    CLI::Option* option = nullptr;
    if (const auto* number = PlaceOf<double>(field)) {
        option = AddNumberOption(sub, name, number->in(document), help);
    } else if (const auto* optional = PlaceOf<std::optional<double>>(field)) {
        // The place stays empty when the option is not given, so "not set" and 0 remain different
        // things.
        option = AddNumberOption(sub, name, optional->in(document), help);
    } else if (const auto* yes = PlaceOf<bool>(field)) {
        // Offered as the option that turns it from its default.
        option = sub.add_flag_callback(
            name, [yes, &document] { yes->in(document) = !yes->of(SheetDocument{}); }, help);
    } else if (PlaceOf<PressureUnit>(field) != nullptr) {
        option = AddUnitOption(sub, name, options.pressureUnit, core::PressureUnits, help);
    } else if (PlaceOf<std::optional<BaroRange>>(field) != nullptr) {
        option = sub.add_option(name, options.baroRange, help)->type_name("LOW,HIGH");
    } else if (PlaceOf<std::vector<double>>(field) != nullptr) {
        // Whatever the list is called, it lands in the same field, which works as long as a kind
        // has a single list setting.
        option = sub.add_option(name, options.points, help)->type_name("LIST");
    } else {
        // The tolerance steps: one tolerance for every point here, or the steps from a file.
        assert(PlaceOf<std::vector<ToleranceStep>>(field) != nullptr);
        option = AddNumberOption(sub, name, options.tolerance, help);
        // Only the unit tells the two tolerance settings apart here: kt is the airspeed sheet's,
        // anything else is taken as the rates in ft/min.
        const bool rates = field.unit != "kt";
        CLI::Option* file =
            sub.add_option("--tolerances", options.tolerances,
                           rates ? "Tolerances in ft/min by size of rate: lines rate,tolerance"
                                 : "Tolerances in kt by speed: lines speed,tolerance")
                ->type_name("FILE");
        // The exclusion works both ways, so giving both is refused whichever comes first. Giving
        // neither is left to ReadListsAndFiles, whose message can name both ways out.
        option->excludes(file);
    }
    if (field.required) {
        option->required();
    }
    return option;
}

// Called after the kind's own settings, so these options stand below them in the help. The caller
// also relies on --readings being there once this returns.
void AddCommonOptions(CLI::App& sub, SheetOptions& options)
{
    for (const sheets::SettingField* field : sheets::SettingsOf(sheets::SettingPart::Setup)) {
        AddSetting(sub, *field, options);
    }
    sub.add_option("--readings", options.readings,
                   "Readings file: CSV lines test,point,reading,second after that header line")
        ->type_name("FILE");
    const auto text = [&](const std::string& name, std::string& target,
                          const std::string& description) {
        sub.add_option(name, target, description)->type_name("TEXT");
    };
    for (const sheets::RecordField& field : sheets::RecordFields) {
        // The table holds a pointer to a member of the record, so the target is that very member
        // and the option fills it with no further step. A field added to RecordFields gets its
        // option here by itself.
        std::string& target = options.document.record.*field.member;
        // Dates go through AddDateOption, the other fields are taken as free text.
        if (field.date) {
            AddDateOption(sub, std::string(field.option), target, std::string(field.help));
        } else {
            text(std::string(field.option), target, std::string(field.help));
        }
    }
    AddFormatOption(sub, options.format, SheetFormatNames());
    AddOutputFileOption(sub, options.file, "the sheet was built and graded");
}

// A setting of a pressurized airplane only, which needs the command line's --pressurized.
bool Pressurized(const sheets::SettingField& field)
{
    // Goes by the names in the settings table, so a setting renamed there would lose its tie to
    // --pressurized without an error.
    return field.name == "cabinDifferential" || field.name == "fieldPressure";
}

// The kind's settings, as the help has always offered them: a leak test's loss, which stands in
// for the readings, beside the test altitude, and a pressurized airplane's settings last, after
// the switch they need.
std::vector<const sheets::SettingField*> KindSettings(sheets::SheetKind kind)
{
    std::vector<const sheets::SettingField*> rows;
    for (const sheets::SettingField& field : sheets::SettingFields()) {
        if (sheets::KindOf(field.part) == kind) {
            // Points into the table instead of copying its rows, so that table has to live on
            // after this call.
            rows.push_back(&field);
        }
    }
    if (kind == sheets::SheetKind::Leak) {
        // Stable, so both groups keep the table's order within themselves while the pressurized
        // settings move to the end.
        std::stable_partition(rows.begin(), rows.end(), [](const sheets::SettingField* field) {
            return !Pressurized(*field);
        });
        const auto named = [&](std::string_view name) {
            return std::find_if(rows.begin(), rows.end(), [&](const sheets::SettingField* field) {
                return field->name == name;
            });
        };
        // Brings loss to the place just before minutes and moves the ones between back by one:
        // minutes, x, loss becomes loss, minutes, x. Both names must be among the rows, minutes
        // ahead of loss, or the range given to rotate is not valid.
        std::rotate(named("minutes"), named("loss"), named("loss") + 1);
    }
    return rows;
}

// A setting's option, as the help texts name it.
std::string Option(std::string_view setting)
{
    // Takes the setting's name in the table and gives the option's spelling, so the help texts
    // follow when an option is renamed.
    return std::string(sheets::SettingNamed(setting).option);
}

// The part of the help that is the same for every kind; AddSheetKind puts it after the kind's own
// text. The verdict word, the gas constant and the least ratio are taken from the grading code's
// constants, but the exit statuses are written out: the 3 has to stay equal to FailedStatus.
std::string SheetHelp()
{
    return "Readings (--readings FILE): a CSV file, UTF-8, with the header line "
           "test,point,reading,second; blank lines and lines starting with # are skipped, and "
           "fields "
           "may be quoted as spreadsheets write them. test "
           "is one of the sheet's tests, point the row's point as the sheet shows it (a test of "
           "one row may leave it empty), reading the instrument's reading and second the second "
           "reading of the tests that have one. An unknown test, a point not on the sheet, a "
           "duplicate or a missing or non-numeric value stops everything: FILE line N: the "
           "fault. Rows without readings show the verdict " +
           std::string(sheets::VerdictWord(sheets::Verdict::None)) +
           ".\n"
           "\n"
           "Head correction (" +
           Option("headHeight") + " H): the hose air is at the set's pressure p and " +
           Option("hoseTemperature") + ", so the port sees p - rho g H with rho = p / (" +
           core::NumberText(sheets::AirGasConstant) +
           " T); the pressure to set is corrected for it and the target pressure shown beside "
           "it. Test uncertainty (" +
           Option("setUncertainty") +
           " U): each row shows U as feet (knots) at its "
           "point and the test uncertainty ratio, tolerance / uncertainty; a ratio below " +
           Figure(sheets::LeastTestUncertaintyRatio) +
           " is a warning, never a failure.\n"
           "\n"
           "Verdict: PASS when every row has its readings and passes, FAIL when any row fails, "
           "INCOMPLETE otherwise. Output: text, csv, json, markdown, html (one "
           "self-contained printable report with a chart of the errors), or sheet (the sheet "
           "file the test-sheet window opens, with any readings given). A sheet without "
           "readings is the blank form: a row and a column for every reading to write in.\n"
           "\n"
           "Exit status: 0 done (PASS or INCOMPLETE); 3 done, the verdict is FAIL; 2 bad "
           "arguments, settings or readings, with one message on standard error and nothing "
           "written; 1 the output could not be written.\n";
}

// Tolerances and altitudes come from the named constants, so a changed figure shows here at once.
// The barometric range is read from the first and last rows of its table and is right only while
// the rows are in order of setting. Words such as "1 minute" and the examples have to be kept by
// hand.
std::string AltimeterHelp()
{
    using namespace sheets;
    // Two decimals are always written, so that a setting of 29.9 would read 29.90, as altimeter
    // settings are usually given.
    const std::string reference = FixedText(BaroReferenceSettingInHg, 2);
    return "The altimeter system test with the published test points and tolerances up to " +
           Option("maxAltitude") +
           ": scale error (a maximum between table points and the hysteresis "
           "altitudes add their own rows, each with the tolerance of the table point below), "
           "hysteresis at " +
           Figure(HysteresisFirstPercent) + " % and " + Figure(HysteresisSecondPercent) +
           " % of the maximum (" + Figure(HysteresisToleranceFeet) + " ft), after effect (" +
           Figure(AfterEffectToleranceFeet) + " ft), friction, case leak at " +
           Figure(CaseLeakAltitudeFeet) + " ft (" + Figure(CaseLeakToleranceFeet) +
           " ft in 1 minute), barometric scale error (the settings from " +
           FixedText(BaroScaleTable.front().settingInHg, 2) + " to " +
           FixedText(BaroScaleTable.back().settingInHg, 2) + " inHg, or those within " +
           Option("baroRange") + "; " + Figure(BaroScaleToleranceFeet) +
           " ft) and encoder agreement (a row per scale-error altitude and per other altitude "
           "the readings name; " +
           Figure(EncoderLimitFeet) +
           " ft; rows not read hold nothing back, but at least one must be read; " +
           Option("encoder") +
           " "
           "drops the section). The pressure to set is the static pressure the main window shows "
           "for the "
           "altitude, in " +
           Option("pressureUnit") +
           ".\n"
           "\n"
           "Tests in the readings file: scale, hysteresis (the reading on the way down), "
           "after-effect (reading before the test, second after it; no point), friction "
           "(before and after vibration), case-leak (at the start and after 1 minute), baro "
           "(point the setting, reading the pointer's change from its reading at " +
           reference +
           " inHg), encoder (point any altitude, reading the altimeter, left empty for the "
           "scale-error reading there, second the encoder output).\n"
           "\n"
           "Examples:\n"
           "  velmora-cli sheet altimeter --max-altitude 25000\n"
           "  velmora-cli sheet altimeter --max-altitude 41000 --readings readings.csv "
           "--aircraft N123AB --format html -o report.html\n"
           "  velmora-cli sheet altimeter --max-altitude 18000 --baro-range 28.5,30.9 "
           "--pressure-unit hPa --head-height 2.5 --set-uncertainty 0.03\n";
}

std::string LeakHelp()
{
    using namespace sheets;
    // A worked figure for the rule: the differential of a typical pressurized airplane.
    constexpr double exampleDifferentialPsi = 8.6;
    const std::optional<double> exampleFeet = DifferentialAltitudeFeet(exampleDifferentialPsi);
    // DifferentialAltitudeFeet may give no value, and the result is read below without another
    // test. A changed example figure has to be one that has an altitude.
    assert(exampleFeet);
    // The example's altitude is rounded to the nearest 10 ft, as 23456 would become 23460, to go
    // with the word "about". The allowed loss beside it is worked out from the altitude before
    // rounding.
    return "The static system proof test. The static system is taken to the test altitude "
           "(default the elevation + " +
           Figure(LeakTestHeightFeet) +
           " ft; for a pressurized airplane the pressure of the elevation less the cabin "
           "differential) and the loss of indicated altitude over " +
           Option("minutes") + " is read. Allowed: " + Figure(LeakLossFeet) +
           " ft in 1 minute; for a pressurized airplane the greater of " + Figure(LeakLossFeet) +
           " ft and " + Percent(LeakPressurizedShare) +
           " % of the pressure altitude whose static pressure is standard sea-level pressure "
           "less the cabin differential (" +
           Figure(exampleDifferentialPsi) + " psi: about " +
           FixedText(std::round(*exampleFeet / 10.0) * 10.0, 0) + " ft, so " +
           FixedText(AllowedLeakLossFeet(exampleFeet), 0) + " ft). The loss per minute, less " +
           Option("setLeak") +
           ", is graded, and shown as a pressure rate "
           "in the chosen unit too.\n"
           "\n"
           "Readings: the test leak (no point), reading at the start, second at the end; "
           "or " +
           Option("loss") +
           " instead of a readings file.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli sheet leak --elevation 500 --loss 40\n"
           "  velmora-cli sheet leak --pressurized --cabin-differential 8.6 --readings leak.csv "
           "--minutes 2 --set-leak 10\n";
}

// The default altitude is read from freshly made settings and follows a change there. The setting
// named "tolerances" gives the spelling of the single-tolerance option; the file option beside it
// is not in the settings table and is written out.
std::string AirspeedHelp()
{
    return "The airspeed indicator's scale error: for each calibrated airspeed of " +
           Option("points") + ", the impact and the total pressure to set at " +
           Option("airspeedAltitude") + " (default " +
           Figure(sheets::AirspeedSettings{}.altitudeFeet) +
           "), as the main window shows them. The tolerance comes from the instrument's "
           "manual: " +
           Option("tolerances") +
           " KT for all points, or --tolerances FILE with lines "
           "speed,tolerance (an optional header line of those names), each holding from its "
           "speed up.\n"
           "\n"
           "Readings: the test airspeed, point the airspeed, reading the indicated airspeed.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli sheet airspeed --points 60,80,100,120,150 --tolerance 3\n"
           "  velmora-cli sheet airspeed --points 100,200,300 --altitude 10000 --tolerances "
           "tolerances.csv --readings airspeed.csv --format html -o airspeed.html\n";
}

// The margins of 6 kt and 0.01 are plain text here and do not follow a change in the grading code.
// The option names do follow the settings table.
std::string OverspeedHelp()
{
    return "The overspeed warning, to 14 CFR 25.1303(c)(1): the warning must sound whenever the "
           "speed exceeds VMO + 6 kt or MMO + 0.01, so at each altitude of " +
           Option("overspeedAltitudes") +
           " the warning limit is the lower of VMO + 6 kt and the calibrated airspeed of MMO + "
           "0.01 there (exact standard-atmosphere relations). The sheet names the crossover of " +
           Option("vmo") + " and " + Option("mmo") +
           ": VMO is the critical limit below it, MMO above it. Just below the crossover the "
           "MMO + 0.01 figure may be the lower one although VMO is critical; the row notes it. "
           "Each row shows the limit as CAS and as Mach, and the static and total pressures to "
           "set at the limit, as the main window shows them. The limit is shown rounded down, "
           "and a reading passes at or below the shown limit.\n"
           "\n"
           "A reading below " +
           Option("lowestTrip") + " KT or " + Option("lowestTripMach") +
           " M (not both) fails. Without either, the limit reads \"at most\", and a warning at or "
           "below the critical limit's airspeed there is noted as a warning inside the normal "
           "envelope, still PASS.\n"
           "\n"
           "Readings: overspeed, point the altitude, reading the airspeed (kt CAS) the warning "
           "sounded at.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli sheet overspeed --vmo 305 --mmo 0.77 --altitudes 10000,25000,35000\n"
           "  velmora-cli sheet overspeed --vmo 305 --mmo 0.77 --altitudes 20000,30000 "
           "--lowest-trip 300 --readings overspeed.csv --format html -o overspeed.html\n";
}

// The rates' tolerance is a setting of its own in the table, rateTolerances, beside the airspeed
// sheet's tolerances; both kinds call their file option --tolerances.
std::string VsiHelp()
{
    return "The vertical speed indicator's scale error: each rate of " + Option("rates") +
           " (ft/min, a climb positive, a descent negative) is set about " + Option("vsiAltitude") +
           " (default " + Figure(sheets::VsiSettings{}.altitudeFeet) +
           " ft). Error = reading - rate; a row passes when the size of its error is within its "
           "tolerance: " +
           Option("rateTolerances") +
           " FT_PER_MIN for all rates, or --tolerances FILE with lines rate,tolerance (an "
           "optional header line of those names), each holding from its size of rate up, so "
           "that -500 takes the 500 line.\n"
           "\n"
           "Readings: vsi, point the rate, reading the indicated rate.\n"
           "\n"
           "Examples:\n"
           "  velmora-cli sheet vsi --rates 500,1000,2000,-500,-1000,-2000 --tolerance 200\n"
           "  velmora-cli sheet vsi --rates 500,1000,2000,3000 --tolerances "
           "vsi-tolerances-code-6.csv --readings vsi.csv\n";
}

// What the command line says of each kind beside its title.
std::string Description(sheets::SheetKind kind)
{
    // Altimeter leaves the switch and gets its text from the return below it. With no default
    // case, a new kind would be described as an altimeter test until it has a case of its own.
    switch (kind) {
    case sheets::SheetKind::Leak:
        return "Static system proof (leak) test";
    case sheets::SheetKind::Airspeed:
        return "Airspeed indicator scale error";
    case sheets::SheetKind::Overspeed:
        return "Overspeed warning against VMO/MMO at each altitude";
    case sheets::SheetKind::Vsi:
        return "Vertical speed indicator scale error";
    case sheets::SheetKind::Altimeter:
        break;
    }
    return "Altimeter system test to a maximum altitude";
}

// Sets up one subcommand from the settings table: first the kind's options, then the common ones,
// then the ties between options, which need both ends registered, and last the help and the
// callback.
void AddSheetKind(CLI::App& sheet, Invocation& invocation, sheets::SheetKind kind)
{
    const std::string name(sheets::KindName(kind));
    const auto fill = [&invocation, kind, name](CLI::App* sub) {
        // Shared ownership, because the options are written during parsing and read when the
        // command runs, both after this function is done. The copies held by the callback and by
        // run keep them alive until then.
        auto options = std::make_shared<SheetOptions>();
        // Set here and not from an option; ReadListsAndFiles later goes by it to choose what to
        // read.
        options->document.kind = kind;
        CLI::Option* loss = nullptr;
        CLI::Option* pressurized = nullptr;
        for (const sheets::SettingField* field : KindSettings(kind)) {
            // The switch is registered once, just ahead of the first setting that needs it.
            // KindSettings puts those settings last, so in the help they follow it.
            if (Pressurized(*field) && pressurized == nullptr) {
                pressurized =
                    sub->add_flag("--pressurized", options->pressurized, "A pressurized airplane");
            }
            CLI::Option* option = AddSetting(*sub, *field, *options);
            // Both settings need the switch, but the switch needs only the cabin differential. So
            // --pressurized alone is refused, and so is either setting without the switch.
            if (Pressurized(*field)) {
                option->needs(pressurized);
            }
            if (field->name == "cabinDifferential") {
                pressurized->needs(option); // the one figure a pressurized airplane must have
            } else if (field->name == "loss") {
                loss = option;
            }
        }
        AddCommonOptions(*sub, *options);
        // --readings is registered by AddCommonOptions, so the loss option is kept from the loop
        // and tied to it only now. The two are different ways of giving the same reading.
        if (loss != nullptr) {
            loss->excludes(sub->get_option("--readings"));
        }
        if (kind == sheets::SheetKind::Overspeed) {
            // The sheet takes the lowest trip as an airspeed or as a Mach number, not both.
            // get_option throws for a name that is not registered, so both settings must be among
            // the kind's own.
            sub->get_option(Option("lowestTrip"))
                ->excludes(sub->get_option(Option("lowestTripMach")));
        }
        // Airspeed is what remains at the end of the chain, so a new kind would show the airspeed
        // help until it is named here.
        const std::string help = kind == sheets::SheetKind::Altimeter   ? AltimeterHelp()
                                 : kind == sheets::SheetKind::Leak      ? LeakHelp()
                                 : kind == sheets::SheetKind::Overspeed ? OverspeedHelp()
                                 : kind == sheets::SheetKind::Vsi       ? VsiHelp()
                                                                        : AirspeedHelp();
        sub->footer(Wrapped(help + "\n" + SheetHelp()));
        const std::string command = "sheet " + name;
        // Runs while the command line is parsed and only notes the command and what to run. Files
        // are opened and the sheet is built when run is called, once all options are known.
        sub->callback([options, &invocation, command] {
            invocation.command = command;
            // The input stream goes unused: readings come from the file that --readings names.
            invocation.run = [options, command](std::istream&, std::ostream& out,
                                                std::ostream& err) {
                return RunSheet(*options, command, out, err);
            };
        });
    };
    AddCommand(sheet, name, Description(kind), fill);
}

} // namespace

void AddSheetCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* sheet) {
        // Exactly one kind has to be named, so "sheet" by itself is refused.
        sheet->require_subcommand(1);
        std::vector<std::string> helps;
        // The same table gives the subcommands and the list in the footer, so a kind added to it
        // appears in both. Its description and help are still chosen by code above.
        for (const sheets::SheetKindFacts& facts : sheets::SheetKinds) {
            helps.push_back("'velmora-cli sheet " + std::string(facts.name) + " --help'");
            AddSheetKind(*sheet, invocation, facts.kind);
        }
        // Joins the commands into one sentence with "or" before the last, and only then wraps it,
        // since its length depends on the number of kinds.
        sheet->footer(Wrapped("Run " + core::SpokenList(helps, "or") +
                              " for their sections, options and readings.\n"
                              "\n"
                              "Example:\n"
                              "  velmora-cli sheet altimeter --max-altitude 25000 --format html -o "
                              "sheet.html\n"));
    };
    AddCommand(app, "sheet",
               "Test sheets: what to set, what is allowed, the readings graded, the record", fill);
}

} // namespace cli
