// The printable report and its chart: self-contained, every user text shown as typed, every
// verdict a word as well as a colour, what a controller applied in its table, the chart kept to
// what SVG Tiny 1.2 has. Well-formedness as XML is checked by xmllint on a report the program
// writes (see CMakeLists.txt).
#include "sheets/altimeter_sheet.h"
#include "sheets/chart.h"
#include "sheets/grading.h"
#include "sheets/html_report.h"
#include "sheets/layout.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

sheets::Sheet FailedSheet(const std::string& aircraft)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 20000;
    document.record.aircraft = aircraft;
    document.record.date = "2024-05-02";
    sheets::Sheet sheet = sheets::BuildSheet(document);
    using sheets::Test;
    sheets::Grade(sheet, {{{Test::Scale, "0"}, {5, {}}},
                          {{Test::Scale, "8000"}, {8100, {}}}, // fails
                          {{Test::Scale, "10000"}, {10020, {}}},
                          {{Test::Hysteresis, "10000"}, {10050, {}}}});
    return sheet;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HtmlReport, UserTextShowsAsTyped)
{
    const std::string html = sheets::HtmlReport(FailedSheet("<b>x</b> & 'y' \"z\""));
    EXPECT_NE(html.find("<td>&lt;b&gt;x&lt;/b&gt; &amp; &#39;y&#39; &quot;z&quot;</td>"),
              std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// A browser prints the head and foot of every page from the page rules: the aircraft, the serial,
// the date and a record's lines at the top, "page X of Y" at the foot; the verdict and the
// signature blocks are one block, never split across pages.
TEST(HtmlReport, EveryPrintedPageNamesTheSheetAndItsNumber)
{
    const sheets::Sheet sheet = FailedSheet("N1\"</style>");
    sheets::LaidSheet laid = sheets::LayOut(sheet);
    laid.pageHead = {"Record 7, signed 2025-01-10T14:03:22Z (UTC)"};
    laid.closing = "This record does not support return to service: its verdict is FAIL.";
    const std::string html = sheets::HtmlReport(sheet, laid);
    const std::size_t style = html.find("<style>");
    const std::string rules = html.substr(style, html.find("</style>") - style);
    EXPECT_NE(rules.find("@top-left { content: \"Aircraft: N1\\22 \\3c /style\\3e      "
                         "Instrument serial number:      Date: 2024-05-02\\a Record 7, signed "
                         "2025-01-10T14:03:22Z (UTC)\""),
              std::string::npos)
        << rules;
    EXPECT_NE(rules.find("content: \"page \" counter(page) \" of \" counter(pages)"),
              std::string::npos);
    const std::size_t closing = html.find("<div class=\"closing\">");
    ASSERT_NE(closing, std::string::npos);
    EXPECT_LT(html.find("Overall verdict: FAIL", closing), html.find("Tested by", closing));
    EXPECT_LT(html.find("Tested by", closing), html.find(laid.closing, closing));
    EXPECT_NE(rules.find(".closing { break-inside: avoid"), std::string::npos);
}

TEST(HtmlReport, IsSelfContained)
{
    const std::string html = sheets::HtmlReport(FailedSheet("N1"));
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(html.find(outside), std::string::npos);
    }
    // The only addresses are the namespaces.
    EXPECT_EQ(Count(html, "http"), 2u);
}

TEST(HtmlReport, VerdictsAreWordsInColourWithTheOverallAtTheTop)
{
    const std::string html = sheets::HtmlReport(FailedSheet("N1"));
    EXPECT_LT(html.find("<div class=\"overall fail\"><small>Overall verdict</small>FAIL</div>"),
              html.find("<h2>"));
    EXPECT_EQ(Count(html, "<td class=\"fail\">FAIL</td>"), 1u);
    EXPECT_EQ(Count(html, "<td class=\"pass\">PASS</td>"), 3u); // two scale rows, hysteresis
    EXPECT_NE(html.find("<td class=\"none\">\u2014</td>"), std::string::npos);
    // Two blocks to sign, each with a line for the signature, the name, certificate and date.
    for (const char* line : {"<h3>Tested by</h3>", "<h3>Approved for return to service by</h3>"}) {
        EXPECT_NE(html.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Count(html, "</span>Certificate</div>"), 2u);
    EXPECT_EQ(Count(html, "</span>Date</div>"), 2u);
    EXPECT_EQ(Count(html, "<span class=\"filled\">2024-05-02</span>Date</div>"), 1u);
    EXPECT_NE(html.find("<th>Maximum altitude tested</th><td>20000 feet</td>"), std::string::npos);
}

TEST(HtmlReport, ShowsWhatWasAppliedBesideThePressureToSet)
{
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 20000;
    document.applied = {{{sheets::Test::Scale, "0"}, {29.9216, {}}}};
    sheets::Sheet sheet = sheets::BuildSheet(document);
    sheets::Grade(sheet, {{{sheets::Test::Scale, "0"}, {5, {}}}});
    const std::string html = sheets::HtmlReport(sheet);
    // 29.9213 inHg to set at 0 ft.
    EXPECT_NE(html.find("<th>Pressure to set (inHg)</th><th>Applied (inHg)</th>"
                        "<th>Applied \u2212 to set (inHg)</th>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>0</td><td>29.9213</td><td>29.9216</td><td>0.0003</td>"),
              std::string::npos);
    EXPECT_EQ(Count(html, "Applied"), 2u); // the scale-error table's, no other
}

TEST(ErrorChart, KeepsToSvgTinyAndMarksEachReading)
{
    const std::string svg = sheets::ErrorChart(FailedSheet("N1"));
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                        "baseProfile=\"tiny\"",
                        0),
              0u);
    const std::set<std::string> tiny = {"svg",     "title", "desc",   "rect", "line",
                                        "polygon", "path",  "circle", "text"};
    const std::regex element("<([a-zA-Z]+)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(tiny.count((*it)[1]), 1u) << (*it)[1];
    }
    for (const char* beyond : {"style=", "class=", "marker", "clip-path", "filter"}) {
        EXPECT_EQ(svg.find(beyond), std::string::npos) << beyond;
    }
    // Two passing readings and the legend's dot; one failing reading and the legend's cross;
    // one hysteresis reading and the legend's diamond.
    EXPECT_EQ(Count(svg, "<circle"), 3u);
    EXPECT_EQ(Count(svg, "stroke-width=\"2.5\""), 2u);
    EXPECT_EQ(Count(svg, "Z\" fill=\"#ffffff\""), 2u);
    EXPECT_EQ(Count(svg, "<polygon"), 1u);
}

TEST(ErrorChart, BandStepsAtEachPointToItsTolerance)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Altimeter;
    document.altimeter.maxAltitudeFeet = 1000;
    const std::string svg = sheets::ErrorChart(sheets::BuildSheet(document));
    // Points -1000, 0, 400, 500, 1000 ft, all with 20 ft: the upper edge is flat, so each of
    // its corners shares one y.
    const std::size_t start = svg.find("<polygon points=\"") + 17;
    const std::string points = svg.substr(start, svg.find('"', start) - start);
    const std::regex corner("[0-9.]+,([0-9.]+)");
    std::set<std::string> heights;
    for (auto it = std::sregex_iterator(points.begin(), points.end(), corner);
         it != std::sregex_iterator(); ++it) {
        heights.insert((*it)[1]);
    }
    EXPECT_EQ(heights.size(), 2u); // +20 and -20
}

TEST(ErrorChart, HysteresisDifferenceSitsInItsOwnBand)
{
    // To 24000 ft the hysteresis points are 12000 and 9600 ft. At 12000 ft the way up reads
    // 12080 and the way down 12135: 135 ft off the altitude, beyond the scale band (90), but
    // 55 ft from the way up, inside the hysteresis band (75), so it passes.
    sheets::SheetDocument document;
    document.altimeter.maxAltitudeFeet = 24000;
    document.readings[{sheets::Test::Scale, "12000"}] = {12080.0, {}};
    document.readings[{sheets::Test::Hysteresis, "12000"}] = {12135.0, {}};
    const std::string svg = sheets::ErrorChart(sheets::GradedSheet(document));

    const std::smatch band = [&] {
        std::smatch match;
        const std::regex dashed("<rect x=\"[0-9.]+\" y=\"([0-9.]+)\" width=\"[0-9.]+\" "
                                "height=\"([0-9.]+)\"[^>]*stroke-dasharray");
        EXPECT_TRUE(std::regex_search(svg, match, dashed));
        return match;
    }();
    const double top = std::stod(band[1]);
    const double bottom = top + std::stod(band[2]);
    // The plotted diamond (the legend's sits above the plot): its top corner, 6.5 above its
    // middle.
    const std::regex diamond("<path d=\"M([0-9.]+) ([0-9.]+)L[^\"]*Z\" fill=\"#ffffff\"");
    std::vector<double> middles;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), diamond);
         it != std::sregex_iterator(); ++it) {
        middles.push_back(std::stod((*it)[2]) + 6.5);
    }
    ASSERT_EQ(middles.size(), 2u);
    const double plotted = std::max(middles[0], middles[1]);
    EXPECT_GT(plotted, top);
    EXPECT_LT(plotted, (top + bottom) / 2); // above zero: a positive difference
    EXPECT_EQ(svg.find("stroke=\"#c0281c\" stroke-width=\"2\""), std::string::npos); // passes
}

TEST(CleanText, ReplacesWhatXmlCannotHold)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string clean;
    } rows[] = {
        {"plain UTF-8 kept", "Tëst \u00b1 \u2014", "Tëst \u00b1 \u2014"},
        {"a stray byte",
         "a\xff"
         "b",
         "a\uFFFD"
         "b"},
        {"a cut sequence", "a\xe2\x80", "a\uFFFD\uFFFD"},
        {"an overlong slash", "\xc0\xaf", "\uFFFD\uFFFD"},
        {"a surrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"control characters", std::string("a\0b\x1b", 4),
         "a\uFFFD"
         "b\uFFFD"},
        {"line ends and tabs as blanks", "a\r\nb\tc", "a  b c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sheets::CleanText(row.text), row.clean);
    }
}

} // namespace
