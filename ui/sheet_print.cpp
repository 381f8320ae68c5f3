/*
 * Builds the report as one HTML text, lets QTextDocument lay it out and paints that document on
 * whatever paged device the caller gives. ReportDocument takes the laid-out sheet from
 * sheets::LayOut and appends the fragments in page order: record, verdict, conditions, sections,
 * chart, warnings, signature line. PdfReport is PrintReport on a PDF writer over a memory buffer,
 * so it needs no page code of its own. Texts from the sheet pass through Html before they enter
 * the markup, and nothing is kept between calls.
 */
#include "ui/sheet_print.h"

#include "sheets/chart.h"
#include "sheets/layout.h"
#include "ui/sheet_looks.h"
#include "ui/sheet_names.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

namespace ui {

namespace {

// Both the resource's URL and the image's src in the HTML; the two must be equal or the document
// finds no picture.
const QString ChartName = QStringLiteral("chart.png");
// The chart's width on the page in points of the document's layout, and how much finer it is
// drawn so that it prints sharp.
constexpr int ChartWidth = 520;
constexpr int ChartDetail = 3;

// Escapes the characters that HTML gives a meaning, so a typed "A<B" prints as typed instead of
// opening a tag.
QString Html(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// Colours the verdict cell of one row; a row without a verdict stays white like the page.
QString VerdictColour(sheets::Verdict verdict)
{
    switch (verdict) {
    case sheets::Verdict::Pass:
        return PassFill.name();
    case sheets::Verdict::Fail:
        return FailFill.name();
    case sheets::Verdict::None:
        break;
    }
    return QStringLiteral("#ffffff");
}

QString OverallColour(sheets::Overall overall)
{
    return overall == sheets::Overall::Pass   ? PassFill.name()
           : overall == sheets::Overall::Fail ? FailFill.name()
                                              : IncompleteFill.name();
}

QString Lines(const std::vector<sheets::LaidLine>& lines)
{
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (const sheets::LaidLine& line : lines) {
        html += QStringLiteral("<tr><td><b>") + Html(line.label) +
                QStringLiteral(":</b></td><td>") + Html(line.text) + QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

// A section without rows ends early with its own empty text in place of a table with nothing but
// headings.
QString SectionHtml(const sheets::LaidSection& section)
{
    QString html = QStringLiteral("<h3>") + Html(section.title);
    if (section.hasVerdict) {
        html += QStringLiteral(": ") + Html(std::string(sheets::OverallWord(section.overall)));
    }
    html += QStringLiteral("</h3><p>") + Html(section.procedure) + QStringLiteral("</p>");
    if (section.rows.empty()) {
        return html + QStringLiteral("<p>") + Html(section.emptyText) + QStringLiteral("</p>");
    }
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "width=\"100%\"><tr>");
    for (const sheets::LaidColumn& column : section.columns) {
        html += QStringLiteral("<th>") + Html(column.name) +
                (column.unit.empty()
                     ? QString()
                     : QStringLiteral("<br/>(") + Html(column.unit) + QStringLiteral(")")) +
                QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (const sheets::LaidRow& row : section.rows) {
        html += QStringLiteral("<tr>");
        // Cells pair with columns by index, so a row may have no more cells than its section has
        // columns.
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const bool verdict = section.columns[c].id == sheets::ColumnId::Verdict;
            html += verdict ? QStringLiteral("<td align=\"center\" bgcolor=\"") +
                                  VerdictColour(row.verdict) + QStringLiteral("\"><b>")
                            : QStringLiteral("<td align=\"right\">");
            html += Html(row.cells[c]) +
                    (verdict ? QStringLiteral("</b></td>") : QStringLiteral("</td>"));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Gives a null image when the SVG cannot be read, an empty text included, and ReportDocument then
// leaves the chart and its heading out.
QImage ChartImage(const std::string& svg)
{
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid()) {
        return {};
    }
    // The height bound is so large that the width decides: an 800 by 500 drawing becomes 1560 by
    // 975 pixels.
    const QSize size =
        renderer.defaultSize().scaled(ChartWidth * ChartDetail, 10000, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds whatever its memory held, which would show through wherever the drawing
    // paints nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

// The caller owns the document, which holds its own text and picture and so does not need the
// sheet afterwards.
std::unique_ptr<QTextDocument> ReportDocument(const sheets::Sheet& sheet)
{
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    auto document = std::make_unique<QTextDocument>();
    QString html = QStringLiteral("<h1>") + Html(laid.title) + QStringLiteral("</h1>") +
                   Lines(laid.record) +
                   QStringLiteral("<table cellpadding=\"6\"><tr><td bgcolor=\"") +
                   OverallColour(laid.overall) + QStringLiteral("\"><big><b>Verdict: ") +
                   Html(std::string(sheets::OverallWord(laid.overall))) +
                   QStringLiteral("</b></big></td></tr></table><h3>Test conditions</h3>") +
                   Lines(laid.conditions);
    for (const sheets::LaidSection& section : laid.sections) {
        html += SectionHtml(section);
    }
    const QImage chart = ChartImage(sheets::ErrorChart(sheet));
    if (!chart.isNull()) {
        // Added before setHtml, so the picture is there when the src is looked up. The width in
        // the tag brings its 1560 pixels back to 520.
        document->addResource(QTextDocument::ImageResource, QUrl(ChartName), chart);
        html += QStringLiteral("<h3>Scale error chart</h3><p><img src=\"") + ChartName +
                QStringLiteral("\" width=\"") + QString::number(ChartWidth) +
                QStringLiteral("\"/></p>");
    }
    if (!laid.warnings.empty()) {
        html += QStringLiteral("<h3>Warnings</h3><ul>");
        for (const std::string& warning : laid.warnings) {
            html += QStringLiteral("<li>") + Html(warning) + QStringLiteral("</li>");
        }
        html += QStringLiteral("</ul>");
    }
    html += QStringLiteral("<p><br/>Signature: ______________________________ "
                           "Certificate number: ________________ Date: ____________</p>");
    document->setHtml(html);
    return document;
}

// The document has no page size of its own, so print() breaks it into pages to fit the device.
void PrintReport(const sheets::Sheet& sheet, QPagedPaintDevice& device)
{
    ReportDocument(sheet)->print(&device);
}

QByteArray PdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize)
{
    QByteArray bytes;
    {
        // Declared before the writer and so destroyed after it: the writer never outlives the
        // buffer it writes to.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before printing, because the page breaks follow the device's page size.
        writer.setPageSize(QPageSize(pageSize));
        writer.setTitle(QString::fromStdString(std::string(sheets::SheetTitle(sheet.kind))));
        writer.setCreator(SheetProgramTitle);
        PrintReport(sheet, writer);
    } // the writer finishes the file as it goes
    return bytes;
}

} // namespace ui
