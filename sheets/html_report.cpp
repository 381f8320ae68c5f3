/*
 * Writes a laid-out sheet as one string of XHTML. HtmlReport lays the sheet out unless its caller
 * has already done so, then passes one Html builder through the head, the conditions, the sections
 * and the closing block, so the order of those calls is the order on the page. Text from the sheet
 * goes in through Text, which escapes it, while tags, the style, the chart and the verdict words
 * go in as they are. Text for the printed margins sits in CSS instead, where PageRules writes it
 * with CSS escapes.
 */
#include "sheets/html_report.h"

#include "sheets/chart.h"
#include "sheets/layout.h"

namespace sheets {

namespace {

// The page fits both papers: no page size is forced, the margins suit A4 and Letter, and the
// content takes the width the printer's paper leaves. Colours print as they show, and every
// verdict is also a word for black-and-white printers.
constexpr std::string_view Style = R"(
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt;
  color: #111; margin: 1.5em auto; max-width: 60em; padding: 0 1em;
  -webkit-print-color-adjust: exact; print-color-adjust: exact; }
h1 { font-size: 18pt; margin: 0 0 0.3em; }
h2 { font-size: 12.5pt; margin: 1.4em 0 0.2em; }
.head { display: flex; justify-content: space-between; align-items: flex-start; gap: 1.5em;
  border-bottom: 2px solid #111; padding-bottom: 0.8em; }
.record th, .conditions th { text-align: left; font-weight: normal; color: #444;
  padding: 0.1em 1.2em 0.1em 0; vertical-align: top; }
.record td { font-weight: bold; min-width: 16em; }
.record td:empty { border-bottom: 1px solid #888; }
.overall { font-size: 30pt; font-weight: bold; padding: 0.15em 0.5em; border: 4px solid;
  text-align: center; white-space: nowrap; }
.overall small { display: block; font-size: 9pt; font-weight: normal; color: #111; }
.procedure { margin: 0.1em 0 0.4em; color: #333; font-size: 9.5pt; }
table.rows { border-collapse: collapse; width: 100%; font-size: 9.5pt; }
table.rows th { border-bottom: 1.5px solid #111; text-align: right; padding: 0.25em 0.4em;
  vertical-align: bottom; }
table.rows td { border-bottom: 1px solid #ccc; text-align: right; padding: 0.2em 0.4em; }
table.rows td.note, table.rows th.note { text-align: left; color: #333; min-width: 8em; }
.pass { color: #1b7a2e; border-color: #1b7a2e; }
.fail { color: #c0281c; border-color: #c0281c; }
.incomplete { color: #7a5a00; border-color: #7a5a00; }
td.pass, td.fail { font-weight: bold; }
td.pass { background: #e3f2e5; }
td.fail { background: #fbe3e0; }
tr.warning td.ratio { background: #fff1c2; font-weight: bold; }
.badge { font-size: 10pt; margin-left: 0.6em; }
.empty { color: #555; font-style: italic; }
.chart svg { width: 100%; height: auto; max-width: 720px; display: block; }
.warnings li { color: #7a5a00; }
.signature { margin-top: 2em; }
.signature h3 { font-size: 10.5pt; margin: 0 0 0.4em; }
.signatures { display: flex; gap: 2em; }
.signatures div { flex: 1; font-size: 9.5pt; }
.signatures .filled { display: block; min-height: 1.6em; font-size: 11pt; margin-bottom: 0.2em;
                      border-bottom: 1px solid #111; }
.alert { color: #ffffff; background: #c0281c; font-weight: bold; padding: 0.4em 0.6em;
         margin: 0 0 0.6em; }
.banner { border: 3pt solid #b00000; color: #b00000; font-weight: bold; font-size: 14pt;
          padding: 6pt; margin-bottom: 8pt; }
.closing .overall { display: inline-block; font-size: 14pt; margin-top: 1.5em; }
.closing .statement { color: #c0281c; font-weight: bold; margin-top: 1em; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 9.5pt; }
  .chart, .signature, .head, .closing { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  h2 { break-after: avoid; page-break-after: avoid; }
}
)";

// The names returned are class names in Style and must change together with it. Incomplete leaves
// the switch by break, so a value outside the enumeration also ends as "incomplete" and never as a
// pass.
std::string_view OverallClass(Overall overall)
{
    switch (overall) {
    case Overall::Pass:
        return "pass";
    case Overall::Fail:
        return "fail";
    case Overall::Incomplete:
        break;
    }
    return "incomplete";
}

// Style has no rule for "none", so the verdict cell of a row without its readings keeps the plain
// look of the table.
std::string_view VerdictClass(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Fail:
        return "fail";
    case Verdict::None:
        break;
    }
    return "none";
}

// Collects the page. The stream operator takes finished markup and Text takes plain text; text
// from the sheet given to the operator would be read as tags. Both return the builder, so a
// closing tag can follow a Text call in the same statement.
class Html
{
public:
    Html& operator<<(std::string_view markup)
    {
        m_text += markup;
        return *this;
    }
    // Text, escaped.
    Html& Text(std::string_view text)
    {
        m_text += Escaped(text);
        return *this;
    }
    // Moves the text out, so it is the last call on a builder.
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// An empty text leaves the cell with nothing in it, not even a blank. The record table depends on
// that: its td:empty rule then draws a line to write the value on by hand.
void Lines(Html& html, std::string_view tableClass, const std::vector<LaidLine>& lines)
{
    html << "<table class=\"" << tableClass << "\">\n";
    for (const LaidLine& line : lines) {
        html << "<tr><th>";
        html.Text(line.label) << "</th><td>";
        html.Text(line.text) << "</td></tr>\n";
    }
    html << "</table>\n";
}

// Title, alerts and record share the inner block, and the verdict box is its sibling, so that the
// flex layout of the head class puts the verdict beside them.
void Head(Html& html, const LaidSheet& laid)
{
    html << "<div class=\"head\">\n<div>\n<h1>";
    html.Text(FirstLine(laid)) << "</h1>\n";
    for (const std::string& alert : laid.alerts) {
        html << "<p class=\"alert\">";
        html.Text("WARNING: " + alert) << "</p>\n";
    }
    Lines(html, "record", laid.record);
    html << "</div>\n<div class=\"overall " << OverallClass(laid.overall)
         << "\"><small>Overall verdict</small>" << OverallWord(laid.overall) << "</div>\n</div>\n";
}

// A name "Altitude" with the unit "ft" gives "Altitude (ft)"; a column without a unit, such as the
// verdict, keeps its bare name.
std::string Heading(const LaidColumn& column)
{
    return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

// Cells are matched to columns by position, so a row may not hold more cells than the section has
// columns.
void Rows(Html& html, const LaidSection& section)
{
    html << "<table class=\"rows\">\n<thead><tr>";
    for (const LaidColumn& column : section.columns) {
        html << (column.id == ColumnId::Note ? "<th class=\"note\">" : "<th>");
        html.Text(Heading(column)) << "</th>";
    }
    html << "</tr></thead>\n<tbody>\n";
    for (const LaidRow& row : section.rows) {
        // The class on the row colours nothing by itself: the style asks for a warning row and a
        // ratio cell together, so only the ratio is highlighted.
        html << (row.warning ? "<tr class=\"warning\">" : "<tr>");
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const ColumnId id = section.columns[c].id;
            if (id == ColumnId::Verdict) {
                html << "<td class=\"" << VerdictClass(row.verdict) << "\">";
            } else if (id == ColumnId::Note) {
                html << "<td class=\"note\">";
            } else if (id == ColumnId::Ratio) {
                html << "<td class=\"ratio\">";
            } else {
                html << "<td>";
            }
            html.Text(row.cells[c]) << "</td>";
        }
        html << "</tr>\n";
    }
    html << "</tbody>\n</table>\n";
}

// The chart is finished markup and goes in unescaped; an empty string means that the section has
// none. The badge depends on hasVerdict, not on the rows, because a blank form can have rows to
// fill in without a verdict for the section.
void SectionPart(Html& html, const LaidSection& section, const std::string& chart)
{
    html << "<section>\n<h2>";
    html.Text(section.title) << "";
    if (section.hasVerdict) {
        html << "<span class=\"badge " << OverallClass(section.overall) << "\">"
             << OverallWord(section.overall) << "</span>";
    }
    html << "</h2>\n<p class=\"procedure\">";
    html.Text(section.procedure) << "</p>\n";
    if (section.rows.empty()) {
        html << "<p class=\"empty\">";
        html.Text(section.emptyText) << "</p>\n";
    } else {
        Rows(html, section);
    }
    if (!chart.empty()) {
        html << "<div class=\"chart\">\n" << chart << "</div>\n";
    }
    html << "</section>\n";
}

// Each block a line to sign on, with what is known of the signer below it.
void Signatures(Html& html, const std::vector<LaidSignature>& signatures)
{
    for (const LaidSignature& signature : signatures) {
        html << "<div class=\"signature\">\n<h3>";
        html.Text(signature.role) << "</h3>\n<div class=\"signatures\">\n";
        // The null pointer marks the signature itself, which has no text in the laid sheet and so
        // stays a blank line. The other pointers refer to the strings of this signature, which
        // outlives the loop.
        for (const auto& [label, text] :
             {std::pair<const char*, const std::string*>{"Signature", nullptr},
              {"Name", &signature.name},
              {"Certificate", &signature.certificate},
              {"Date", &signature.date}}) {
            html << "<div><span class=\"filled\">";
            html.Text(text == nullptr ? std::string() : *text) << "</span>" << label << "</div>\n";
        }
        html << "</div>\n</div>\n";
    }
}

} // namespace

// text as a CSS string's content: the characters that would end it, or the style element, or
// be read as markup in XHTML, written as escapes; a control character as a blank.
static std::string CssString(std::string_view text)
{
    std::string css;
    for (char c : text) {
        // As a plain char, a byte from 0x80 up can be negative and would pass the test for control
        // characters below; unsigned, the bytes of a UTF-8 sequence reach the last branch and are
        // copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            css += ' ';
        } else if (std::string_view("\\\"'<>&").find(c) != std::string_view::npos) {
            static constexpr char Hex[] = "0123456789abcdef";
            css += '\\';
            css += Hex[byte >> 4];
            css += Hex[byte & 0xf];
            // The blank ends the escape and is not shown. Without it a following hex digit would
            // be read as part of the code: a quote before "A1" becomes \22 A1, not \22A1.
            css += ' ';
        } else {
            css += c;
        }
    }
    return css;
}

// The head and foot of every printed page, as a browser prints them: the lines of head at the
// top, the title and "page X of Y" at the foot.
std::string PageRules(const std::vector<std::string>& head, std::string_view title)
{
    std::string lines;
    for (const std::string& line : head) {
        // \a is the line feed of a CSS string, and the blank after it ends the escape. It shows as
        // a new line only because the rule below sets white-space to pre.
        lines += (lines.empty() ? "" : "\\a ") + CssString(line);
    }
    // The top margin grows with its text, 4 mm for each line over a base of 10 mm: one line gives
    // 14 mm, three lines give 22 mm.
    const std::string headMargin = std::to_string(10 + 4 * head.size());
    return "@page { margin: " + headMargin +
           "mm 12mm 14mm;\n"
           "  @top-left { content: \"" +
           lines +
           "\"; white-space: pre; font-size: 7pt; font-family: sans-serif; "
           "vertical-align: bottom; }\n"
           "  @bottom-left { content: \"" +
           CssString(title) +
           "\"; font-size: 7pt; font-family: sans-serif; }\n"
           "  @bottom-right { content: \"page \" counter(page) \" of \" counter(pages); "
           "font-size: 7pt; font-family: sans-serif; }\n}\n";
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a<b & c"
// becomes "a&lt;b &amp; c". Calling it on text already escaped would show the references
// themselves.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string HtmlReport(const Sheet& sheet)
{
    return HtmlReport(sheet, LayOut(sheet));
}

// The sheet supplies the record for the page head and the data for the chart; everything else
// comes from laid. The two must therefore belong to the same sheet.
std::string HtmlReport(const Sheet& sheet, const LaidSheet& laid)
{
    // These fields come straight from the record, so they are cleaned here; PageRules escapes for
    // CSS but does not repair broken UTF-8. The lines of pageHead follow as they are.
    std::vector<std::string> head = {
        "Aircraft: " + CleanText(sheet.record.aircraft) + "     Instrument serial number: " +
        CleanText(sheet.record.instrumentSerial) + "     Date: " + CleanText(sheet.record.date)};
    head.insert(head.end(), laid.pageHead.begin(), laid.pageHead.end());
    const std::string chart = ErrorChart(sheet);
    const Test charted = ChartedTest(sheet.kind);
    Html html;
    html << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
            "xml:lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
    html.Text(laid.title);
    // The sheet decides whether a name is added, but the text is that of the first laid record
    // line. A caller that changes the laid record must leave at least one line when the aircraft
    // is set.
    if (!sheet.record.aircraft.empty()) {
        html << " \u2014 ";
        html.Text(laid.record.front().text);
    }
    // An XHTML parser reads the content of the style element as markup, so neither Style nor the
    // page rules may hold a bare < or &. CssString keeps them out of the head lines and the title.
    html << "</title>\n<style>" << Style << PageRules(head, FirstLine(laid))
         << "</style>\n</head>\n<body>\n";
    Head(html, laid);
    html << "<h2>Test conditions</h2>\n";
    Lines(html, "conditions", laid.conditions);
    for (const LaidSection& section : laid.sections) {
        // Only the section of the charted test receives the chart; the others get an empty string,
        // which SectionPart takes as no chart.
        SectionPart(html, section, section.test == charted ? chart : std::string());
    }
    if (!laid.warnings.empty()) {
        html << "<section class=\"warnings\">\n<h2>Warnings</h2>\n<ul>\n";
        for (const std::string& warning : laid.warnings) {
            html << "<li>";
            html.Text(warning) << "</li>\n";
        }
        html << "</ul>\n</section>\n";
    }
    // The verdict with the signature blocks, on one page: nobody signs a page without it.
    html << "<div class=\"closing\">\n<div class=\"overall " << OverallClass(laid.overall) << "\">";
    html.Text("Overall verdict: " + std::string(OverallWord(laid.overall))) << "</div>\n";
    Signatures(html, laid.signatures);
    if (!laid.closing.empty()) {
        html << "<p class=\"statement\">";
        html.Text(laid.closing) << "</p>\n";
    }
    html << "</div>\n</body>\n</html>\n";
    return html.Take();
}

} // namespace sheets
