// encoder: the altitude reporting code of an altitude encoder, decoded from any written form,
// encoded from an altitude, and tabled band by band.
#include "cli/calculator.h"
#include "cli/command.h"
#include "core/altitude_code.h"
#include "core/number_text.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

namespace cli {

namespace {

// Arguments of decode, encode and table in one type, so that Deliver can take any of their table
// functions through one signature. Each subcommand makes its own instance and binds only the
// fields it uses. Deliver's callback then stores a closure that runs the function on it, and each
// function reduces its input to codes and leaves the row to AddCodeRow.
struct EncoderOptions
{
    OutputOptions output;
    std::vector<std::string> code; // the words of a code given unquoted ("000 110 101 010")
    std::string altitude;
    std::string from;
    std::string to;
};

std::string RangeText()
{
    return std::to_string(core::LowestCodeAltitudeFeet) + " to " +
           std::to_string(core::HighestCodeAltitudeFeet) + " ft";
}

// Grouped where a person reads the table, plain where a program does.
bool GroupedBits(const OutputOptions& output)
{
    const Format format = FormatNamed(output.format);
    return format == Format::Text || format == Format::Markdown;
}

Table CodeTable()
{
    Table table;
    // The last string of each entry is the JSON key that FormsHelp names. Altitude is the one
    // column with the flag false, in line with the number promised there; bits and Mode A digits
    // can start with zeros, which a number would drop.
    table.columns = {{"Altitude", "ft", false, "altitudeFeet"},
                     {"Code", "", true, "bits"},
                     {"Lines on", "", true, "lines"},
                     {"Mode A", "", true, "modeA"}};
    return table;
}

// The altitude cell is decoded from the code, not passed in, so the four cells of a row cannot
// disagree and the same band looks the same in decode, encode and table. A code without an
// altitude would show 0, so callers must rule that out first.
void AddCodeRow(Table& table, core::AltitudeCode code, bool grouped)
{
    table.rows.push_back({std::to_string(core::DecodeAltitude(code).value_or(0)),
                          core::CodeBitsText(code, grouped), core::CodeLinesText(code),
                          core::ModeAText(code)});
}

// The band of an altitude argument, or a refusal naming the option.
int BandOf(const std::string& text, const std::string& what)
{
    // Text that yields no number goes on as 0 ft here and is not refused.
    const double altitudeFeet = NumberArgument(text).value_or(0.0);
    // By the bands in FormsHelp, 17950 up to just under 18050 gives 18000, and -950 already gives
    // -900, since a band holds its lower edge.
    const std::optional<int> band = core::BandAltitude(altitudeFeet);
    if (!band) {
        throw UsageError(what + " " + text + " ft is outside " + RangeText() +
                         ", the altitudes the code reports");
    }
    return *band;
}

Table DecodeTable(const EncoderOptions& options)
{
    std::string text;
    for (const std::string& word : options.code) {
        // One blank between words and none before the first, so 000 110 101 010 given as four
        // arguments reads the same as the quoted form.
        text += (text.empty() ? "" : " ") + word;
    }
    const core::CodeReading reading = core::ReadAltitudeCode(text);
    if (!reading.altitudeFeet) {
        throw UsageError(reading.fault);
    }
    Table table = CodeTable();
    AddCodeRow(table, *reading.code, GroupedBits(options.output));
    return table;
}

Table EncodeTable(const EncoderOptions& options)
{
    const int band = BandOf(options.altitude, "the altitude");
    Table table = CodeTable();
    AddCodeRow(table, core::EncodeAltitude(band).value(), GroupedBits(options.output));
    return table;
}

Table BandTable(const EncoderOptions& options)
{
    const int from =
        options.from.empty() ? core::LowestCodeAltitudeFeet : BandOf(options.from, "--from");
    const int to = options.to.empty() ? core::HighestCodeAltitudeFeet : BandOf(options.to, "--to");
    // Bands are compared, not the typed altitudes: --from 140 --to 60 both fall in the 100 ft band
    // and give one row. An end left out is the lowest or highest band and cannot trip this check,
    // so both texts quoted in the message were given.
    if (from > to) {
        throw UsageError("--from " + options.from + " lies above --to " + options.to +
                         "; the table runs upwards");
    }
    Table table = CodeTable();
    // Both ends are included. They are already band altitudes, so the steps land exactly on the
    // last one: --from 120 --to 280 becomes 100 to 300 and gives rows for 100, 200 and 300.
    for (int band = from; band <= to; band += core::CodeBandFeet) {
        AddCodeRow(table, core::EncodeAltitude(band).value(), GroupedBits(options.output));
    }
    return table;
}

std::string FormsHelp()
{
    // The three sample forms are one code: A1 and A2 give 1 + 2 = 3, B1 and B4 give 1 + 4 = 5, C2
    // gives 2 and no D line gives 0, hence 3520. Keep them in step when editing.
    return "An altitude encoder gives the pressure altitude on twelve lines, D1 D2 D4 A1 A2 A4 "
           "B1 B2 B4 C1 C2 C4, each on or off, in 100 ft bands from " +
           RangeText() +
           " (the first band, -1000 to -950 ft, is 50 ft wide; each later band is centred on its "
           "altitude and holds its lower edge). A code is written as the 12 lines in that order "
           "as binary digits, with or without a blank between the groups of three "
           "(000 110 101 010); as the 4 Mode A digits A B C D, each 4 x4 + 2 x2 + x1 of its "
           "letter (3520); or as the names of the lines that are on, in any order "
           "(A1 A2 B1 B4 C2).\n"
           "\n"
           "A pattern no altitude uses is refused, with the reason: D1 on, C1 C2 C4 of 000, 101 "
           "or 111, or an altitude outside the bands.\n"
           "\n"
           "Columns: Altitude, Code (the 12 lines as binary digits, grouped in text and markdown), "
           "Lines on, Mode A. JSON keys: altitudeFeet (a number), bits (12 digits), "
           "lines (a text), modeA (4 digits).\n";
}

void Deliver(CLI::App* sub, Invocation& invocation, const std::shared_ptr<EncoderOptions>& options,
             const std::string& name, Table (*tabulate)(const EncoderOptions&))
{
    // name must be captured by copy: the callers pass literals, so the parameter refers to a
    // temporary string that is gone by the time the parser runs this callback. invocation is held
    // by reference and has to outlive the parser.
    sub->callback([options, &invocation, name, tabulate] {
        invocation.command = "encoder " + name;
        invocation.tabulate = [options, tabulate] { return tabulate(*options); };
        invocation.output = &options->output;
    });
}

void AddOutput(CLI::App& sub, OutputOptions& output)
{
    // Binds just the format and the file; the reference switch in OutputOptions stays unbound, as
    // a code table has no pressure to compare.
    AddFormatOption(sub, output.format, FormatNames());
    AddOutputFileOption(sub, output.file, "the whole command succeeded");
}

std::string ExitHelp()
{
    return "Exit status: 0 done; 2 bad arguments, a code never sent or an altitude outside the "
           "bands, with one message on standard error and nothing written; 1 the output could "
           "not be written.";
}

} // namespace

void AddEncoderCommand(CLI::App& app, Invocation& invocation)
{
    const auto fill = [&invocation](CLI::App* encoder) {
        encoder->require_subcommand(1);
        encoder->footer(Wrapped(FormsHelp() + "\n" + ExitHelp()));
        AddCommand(*encoder, "decode", "The altitude of a code", [&invocation](CLI::App* sub) {
            auto options = std::make_shared<EncoderOptions>();
            // Binding to a vector lets the positional take several words, which is what allows a
            // code with blanks to go unquoted.
            sub->add_option("CODE", options->code, "The code, in any written form")
                ->required()
                ->type_name("CODE");
            AddOutput(*sub, options->output);
            sub->footer(Wrapped(FormsHelp() +
                                "\nExamples:\n"
                                "  velmora-cli encoder decode 000110101010\n"
                                "  velmora-cli encoder decode 3520 --format json\n"
                                "  velmora-cli encoder decode \"D4 A1 A4 B1 C2\"\n\n" +
                                ExitHelp()));
            Deliver(sub, invocation, options, "decode", DecodeTable);
        });
        AddCommand(*encoder, "encode", "The code of the band that holds an altitude",
                   [&invocation](CLI::App* sub) {
                       auto options = std::make_shared<EncoderOptions>();
                       AddNumberOption(*sub, "ALTITUDE", options->altitude,
                                       "Pressure altitude in feet")
                           ->required();
                       AddOutput(*sub, options->output);
                       sub->footer(Wrapped(FormsHelp() +
                                           "\nExamples:\n"
                                           "  velmora-cli encoder encode 18000\n"
                                           "  velmora-cli encoder encode -1000 --format json\n\n" +
                                           ExitHelp()));
                       Deliver(sub, invocation, options, "encode", EncodeTable);
                   });
        AddCommand(
            *encoder, "table", "One row per band, with its code", [&invocation](CLI::App* sub) {
                auto options = std::make_shared<EncoderOptions>();
                // The parser is given no default. An empty string means the option was left out,
                // and BandTable then puts in the same constant that this help text prints.
                AddNumberOption(*sub, "--from", options->from,
                                "First altitude in feet; its band is the first row "
                                "(default " +
                                    std::to_string(core::LowestCodeAltitudeFeet) + ")");
                AddNumberOption(*sub, "--to", options->to,
                                "Last altitude in feet; its band is the last row "
                                "(default " +
                                    std::to_string(core::HighestCodeAltitudeFeet) + ")");
                AddOutput(*sub, options->output);
                sub->footer(
                    Wrapped(FormsHelp() +
                            "\nExamples:\n"
                            "  velmora-cli encoder table --from -1000 --to 1000\n"
                            "  velmora-cli encoder table --format csv -o encoder-codes.csv\n\n" +
                            ExitHelp()));
                Deliver(sub, invocation, options, "table", BandTable);
            });
    };
    AddCommand(app, "encoder", "Altitude encoder codes: decode, encode, a table of the bands",
               fill);
}

} // namespace cli
