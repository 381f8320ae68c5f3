// The sheet command's written forms of a laid-out sheet: text, markdown, CSV and JSON, and the
// HTML report, each from the one layout every front end shows.
#include "cli/command.h"
#include "sheets/html_report.h"
#include "sheets/layout.h"

#include <string>
#include <vector>

namespace cli {

namespace {

// Turns one laid-out sheet into a single string in the format asked for. RenderSheet picks the
// writer: HTML goes to the report in sheets, while the text, markdown, CSV and JSON writers here
// each walk the same laid-out data and build their result by appending. The text, markdown and CSV
// writers pass section tables through TableOf to the shared Render, whereas JSON builds its own
// nested blocks from the inside out. Signatures, the closing line and the procedures appear in
// text and markdown but are left out of CSV and JSON.
Table TableOf(const sheets::LaidSection& section)
{
    Table table;
    for (const sheets::LaidColumn& column : section.columns) {
        // RenderJson tests the same three column ids to decide which cells are words, so a new
        // column of words has to be added in both places.
        const bool words = column.id == sheets::ColumnId::Verdict ||
                           column.id == sheets::ColumnId::Note ||
                           column.id == sheets::ColumnId::SecondCode;
        table.columns.push_back({column.name, column.unit, words});
    }
    for (const sheets::LaidRow& row : section.rows) {
        table.rows.push_back(row.cells);
    }
    return table;
}

// An empty result means the section has no verdict, and overall is read only when hasVerdict is
// set. The text and markdown headings then drop the colon, CSV leaves the cell empty and JSON
// writes null.
std::string SectionVerdict(const sheets::LaidSection& section)
{
    return section.hasVerdict ? std::string(OverallWord(section.overall)) : std::string();
}

std::string LabelledLines(const std::vector<sheets::LaidLine>& lines)
{
    // A first pass finds the longest label, because the padding of even the first line depends on
    // it.
    std::size_t width = 0;
    for (const sheets::LaidLine& line : lines) {
        width = std::max(width, line.label.size());
    }
    std::string text;
    for (const sheets::LaidLine& line : lines) {
        text += line.label + ":";
        if (!line.text.empty()) {
            // Values line up two spaces after the longest label's colon. In the signature block "
            // Certificate" has 13 characters and "  Name" has 6, so the name gets 13 + 2 - 6 = 9
            // spaces and both values start after 16 characters. The subtraction cannot wrap below
            // zero, since no label is longer than width. A line without text ends at its colon,
            // with no trailing spaces.
            text += std::string(width + 2 - line.label.size(), ' ') + line.text;
        }
        text += '\n';
    }
    return text;
}

// A place to write by hand on the printed record.
const std::string Blank = "____________________________";

std::string OrBlank(const std::string& text)
{
    return text.empty() ? Blank : text;
}

// The signature itself is left blank for handwriting in every block, while name, certificate and
// date fall back to the blank only when they are empty. Each block begins with an empty line, so
// the caller adds no separator.
std::string SignatureText(const std::vector<sheets::LaidSignature>& signatures)
{
    std::string text;
    for (const sheets::LaidSignature& signature : signatures) {
        text += "\n" + signature.role + "\n" +
                LabelledLines({{"  Signature", Blank},
                               {"  Name", OrBlank(signature.name)},
                               {"  Certificate", OrBlank(signature.certificate)},
                               {"  Date", OrBlank(signature.date)}});
    }
    return text;
}

std::string RenderText(const sheets::LaidSheet& laid)
{
    std::string alerts;
    for (const std::string& alert : laid.alerts) {
        alerts += "WARNING: " + alert + "\n";
    }
    std::string text = sheets::FirstLine(laid) + "\n" + alerts + "\n" + LabelledLines(laid.record) +
                       "\nVerdict: " + std::string(OverallWord(laid.overall)) +
                       "\n\nTest conditions\n" + LabelledLines(laid.conditions);
    for (const sheets::LaidSection& section : laid.sections) {
        const std::string verdict = SectionVerdict(section);
        // The parentheses around the conditional are needed because + binds tighter than ?:, and
        // without them the whole joined string would become the condition.
        text += "\n" + section.title + (verdict.empty() ? "" : ": " + verdict) + "\n" +
                Wrapped(section.procedure) + "\n";
        // A section without rows prints its emptyText in place of a table. The added newline
        // belongs to that branch alone; the output of Render is appended as it comes.
        text += section.rows.empty() ? section.emptyText + "\n"
                                     : Render(TableOf(section), Format::Text);
    }
    if (!laid.warnings.empty()) {
        text += "\nWarnings\n";
        for (const std::string& warning : laid.warnings) {
            text += "- " + warning + "\n";
        }
    }
    return text + SignatureText(laid.signatures) +
           (laid.closing.empty() ? std::string() : "\n" + laid.closing + "\n");
}

// A user's text in markdown reads as typed: every character that could start markup within a
// line is escaped (the text never starts a line, so list and heading marks are safe).
std::string MarkdownText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        // The backslash is in the set too, so a typed one is doubled and cannot escape the
        // character after it. For example, a_b* becomes a\_b\*.
        if (std::string_view("\\`*_{}[]<>|&~!").find(c) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string RenderMarkdown(const sheets::LaidSheet& laid)
{
    std::string text = "# " + sheets::FirstLine(laid) + "\n\n";
    for (const std::string& alert : laid.alerts) {
        // The empty line after each alert keeps it a quote of its own; without it, markdown would
        // run neighbouring alerts together into one paragraph.
        text += "> **WARNING:** " + MarkdownText(alert) + "\n\n";
    }
    for (const sheets::LaidLine& line : laid.record) {
        text += "- **" + line.label + ":**" +
                (line.text.empty() ? "" : " " + MarkdownText(line.text)) + "\n";
    }
    text +=
        "\n**Verdict: " + std::string(OverallWord(laid.overall)) + "**\n\n## Test conditions\n\n";
    for (const sheets::LaidLine& line : laid.conditions) {
        text += "- " + line.label + ": " + line.text + "\n";
    }
    for (const sheets::LaidSection& section : laid.sections) {
        const std::string verdict = SectionVerdict(section);
        text += "\n## " + section.title + (verdict.empty() ? "" : ": " + verdict) + "\n\n" +
                section.procedure + "\n\n";
        text += section.rows.empty() ? section.emptyText + "\n"
                                     : Render(TableOf(section), Format::Markdown);
    }
    if (!laid.warnings.empty()) {
        text += "\n## Warnings\n\n";
        for (const std::string& warning : laid.warnings) {
            text += "- " + warning + "\n";
        }
    }
    text += "\n## Signatures\n";
    for (const sheets::LaidSignature& signature : laid.signatures) {
        text += "\n**" + signature.role + "**\n\n- Signature: " + Blank +
                "\n- Name: " + MarkdownText(OrBlank(signature.name)) +
                "\n- Certificate: " + MarkdownText(OrBlank(signature.certificate)) +
                "\n- Date: " + MarkdownText(OrBlank(signature.date)) + "\n";
    }
    if (!laid.closing.empty()) {
        text += "\n**" + MarkdownText(laid.closing) + "**\n";
    }
    return text;
}

// Spreadsheet-friendly: the record as a table of two columns, then each section as a line
// naming it and its verdict followed by its own table, with a blank line between.
std::string RenderCsv(const sheets::LaidSheet& laid)
{
    Table head{{{"Field", ""}, {"Value", ""}}, {{"Sheet", laid.title}, {"Rule", laid.rule}}, {}};
    for (const std::string& alert : laid.alerts) {
        head.rows.push_back({"Alert", alert});
    }
    // The list holds pointers because a braced list of the vectors themselves would copy both. The
    // record comes before the conditions, and both share the Field and Value columns.
    for (const auto* lines : {&laid.record, &laid.conditions}) {
        for (const sheets::LaidLine& line : *lines) {
            head.rows.push_back({line.label, line.text});
        }
    }
    head.rows.push_back({"Verdict", std::string(OverallWord(laid.overall))});
    for (const std::string& warning : laid.warnings) {
        head.rows.push_back({"Warning", warning});
    }
    std::string text = Render(head, Format::Csv);
    for (const sheets::LaidSection& section : laid.sections) {
        // A table with a single row carries the section's title and verdict under its own header.
        // The section's own table follows only if it has rows, so an empty section still shows up
        // by name.
        const Table title{
            {{"Section", ""}, {"Verdict", ""}}, {{section.title, SectionVerdict(section)}}, {}};
        text += "\n" + Render(title, Format::Csv) +
                (section.rows.empty() ? std::string() : Render(TableOf(section), Format::Csv));
    }
    return text;
}

// A JSON object or array of entries, each already written for depth + 1, laid out as a JSON
// library indents by two.
std::string JsonBlock(const char* ends, const std::vector<std::string>& entries, int depth)
{
    if (entries.empty()) {
        // The braces build a string of exactly these two characters, giving {} or [] on one line.
        // With parentheses the two characters would be taken as a count and a fill character.
        return {ends[0], ends[1]};
    }
    std::string text(1, ends[0]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The separator goes before each entry rather than after it, so no comma follows the last
        // one, which JSON forbids. At depth 1 entries are indented by four spaces and the closing
        // bracket by two.
        text += (i == 0 ? "\n" : ",\n") + std::string(2 * (depth + 1), ' ') + entries[i];
    }
    return text + "\n" + std::string(2 * depth, ' ') + ends[1];
}

// Only the key is quoted and escaped here. The value must already be written as JSON, whether a
// string, a number, null or a block.
std::string JsonMember(const std::string& key, const std::string& value)
{
    return JsonString(key) + ": " + value;
}

std::vector<std::string> Texts(const std::vector<std::string>& texts)
{
    std::vector<std::string> strings;
    for (const std::string& text : texts) {
        strings.push_back(JsonString(text));
    }
    return strings;
}

// Written by hand as the tables are, so that a figure is a number with the digits shown and an
// empty cell null; the record, the conditions and every word stay texts.
std::string RenderJson(const sheets::LaidSheet& laid)
{
    // Labels become the keys of the object, so they need to differ within one list. The fixed
    // depth of 1 fits record and conditions, which sit directly in the outermost object.
    const auto lines = [](const std::vector<sheets::LaidLine>& from) {
        std::vector<std::string> members;
        for (const sheets::LaidLine& line : from) {
            members.push_back(JsonMember(line.label, JsonString(line.text)));
        }
        return JsonBlock("{}", members, 1);
    };
    std::vector<std::string> sections;
    for (const sheets::LaidSection& section : laid.sections) {
        std::vector<std::string> units;
        for (const sheets::LaidColumn& column : section.columns) {
            units.push_back(JsonMember(column.name, column.unit.empty() ? std::string("null")
                                                                        : JsonString(column.unit)));
        }
        std::vector<std::string> rows;
        for (const sheets::LaidRow& row : section.rows) {
            std::vector<std::string> cells;
            // Cells are matched to columns by position, so each row must hold at least as many
            // cells as the section has columns.
            for (std::size_t i = 0; i < section.columns.size(); ++i) {
                const sheets::LaidColumn& column = section.columns[i];
                const bool word = column.id == sheets::ColumnId::Verdict ||
                                  column.id == sheets::ColumnId::Note ||
                                  column.id == sheets::ColumnId::SecondCode;
                // A filled cell in a word column is quoted even if it looks like a number, so a
                // note reading 12 becomes "12". Figures and empty cells go through JsonValue
                // instead.
                cells.push_back(JsonMember(column.name, word && !row.cells[i].empty()
                                                            ? JsonString(row.cells[i])
                                                            : JsonValue(row.cells[i])));
            }
            // The depth counts the enclosing levels: the sheet is 0, the sections array 1, a
            // section 2, its rows array 3 and a row 4. Moving a block to another level means
            // changing its number, or the indentation no longer matches.
            rows.push_back(JsonBlock("{}", cells, 4));
        }
        const std::string verdict = SectionVerdict(section);
        sections.push_back(
            JsonBlock("{}",
                      {JsonMember("test", JsonString(std::string(sheets::TestName(section.test)))),
                       JsonMember("title", JsonString(section.title)),
                       JsonMember("verdict", verdict.empty() ? "null" : JsonString(verdict)),
                       JsonMember("units", JsonBlock("{}", units, 3)),
                       JsonMember("rows", JsonBlock("[]", rows, 3))},
                      2));
    }

    return JsonBlock("{}",
                     {JsonMember("sheet", JsonString(laid.title)),
                      JsonMember("rule", JsonString(laid.rule)),
                      JsonMember("alerts", JsonBlock("[]", Texts(laid.alerts), 1)),
                      JsonMember("verdict", JsonString(std::string(OverallWord(laid.overall)))),
                      JsonMember("record", lines(laid.record)),
                      JsonMember("conditions", lines(laid.conditions)),
                      JsonMember("sections", JsonBlock("[]", sections, 1)),
                      JsonMember("warnings", JsonBlock("[]", Texts(laid.warnings), 1))},
                     0) +
           '\n';
}

} // namespace

std::string RenderSheet(const sheets::Sheet& sheet, const sheets::LaidSheet& laid,
                        const std::string& format)
{
    // Tested before FormatNamed because the switch has no case for HTML. This is also the only
    // form that needs the sheet itself as well as its layout.
    if (format == "html") {
        return sheets::HtmlReport(sheet, laid);
    }
    switch (FormatNamed(format)) {
    case Format::Csv:
        return RenderCsv(laid);
    case Format::Json:
        return RenderJson(laid);
    case Format::Markdown:
        return RenderMarkdown(laid);
    // Text leaves the switch for the final return, which also gives the compiler a result on every
    // path.
    case Format::Text:
        break;
    }
    return RenderText(laid);
}

} // namespace cli
