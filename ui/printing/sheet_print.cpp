/*
 * Turns a graded sheet into printed pages, on a device, as PDF bytes or as a PDF written to a
 * path. LaySheet places the body shared by every print of a sheet, from title to warnings, and
 * leaves the signatures and the painting to its caller, so that a signed record can add its own
 * parts in between. PrintReport is the plain sheet's caller, and PdfReport runs it on a writer
 * over memory. PrintSheetFile goes the whole way from a sheet file: it reads, loads, grades and
 * writes, and returns a message at the first step that fails or an empty string when all succeed.
 */
#include "ui/printing/sheet_print.h"

#include "sheets/chart.h"
#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/record_fields.h"
#include "sheets/sheet_file.h"
#include "sheets/sheet_session.h"
#include "ui/printing/pages.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_files/text.h"

#include <QBuffer>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>

#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace ui {

namespace {

using namespace pages;

// The chart's width on the page at most.
constexpr double ChartPoints = 480.0;

// Places one section in two passes: it first adds up the heights of the heading, the procedure and
// either the first rows or the text for an empty section, then claims that room and draws the same
// parts in the same order.
void Section(Pages& pages, const sheets::LaidSection& section)
{
    const QFont procedure = Font(BodyPoints);
    const QString emptyText = Text(section.emptyText);
    // Set only when the section has rows, so it also decides below between the table and the empty
    // text. The setting measured here is the one drawn, so the heights claimed are those used.
    std::optional<TableSetting> table;
    double kept = HeadingHeight(pages) + ParagraphHeight(pages, Text(section.procedure), procedure);
    if (section.rows.empty()) {
        kept += ParagraphHeight(pages, emptyText, Font(BodyPoints, false, true));
    } else {
        table = SetTable(pages, section);
        kept += table->headingHeight;
        for (std::size_t r = 0; r < std::min(RowsWithHeading, section.rows.size()); ++r) {
            kept += table->rowHeights[r];
        }
    }
    pages.Space(BlockGapPoints);
    // The rest of a long table may run on to further pages; only the start is held together, and
    // it is capped at one page's room.
    pages.Keep(std::min(kept, pages.PageRoom()));
    Heading(pages, Text(section.title),
            section.hasVerdict ? std::optional<sheets::Overall>(section.overall) : std::nullopt);
    Paragraph(pages, Text(section.procedure), procedure, Qt::black);
    pages.Space(LineGapPoints);
    if (table) {
        Table(pages, *table, section);
    } else {
        Paragraph(pages, emptyText, Font(BodyPoints, false, true), Qt::black);
    }
}

// The chart drawn as lines and text, as sharp as the printer prints, kept whole on a page with
// its caption.
void Chart(Pages& pages, const std::string& svg, const QString& caption)
{
    // Shared, because the drawing runs only when the pages are painted, after this function has
    // returned. A Drawing must also be copyable, which a QSvgRenderer is not.
    auto renderer = std::make_shared<QSvgRenderer>(QByteArray::fromStdString(svg));
    const QSizeF drawing = renderer->defaultSize();
    // A chart that cannot be read, or has no size, is left out along with its caption; this also
    // keeps the division below from dividing by zero.
    if (!renderer->isValid() || drawing.isEmpty()) {
        return;
    }
    double width = std::min(pages.Width(), pages.Units(ChartPoints));
    double height = width * drawing.height() / drawing.width();
    // Both sides shrink by the same factor, so the shape is kept: 480 by 800 with room for 700
    // becomes 420 by 700.
    if (height > pages.PageRoom()) {
        width *= pages.PageRoom() / height;
        height = pages.PageRoom();
    }
    const QFont captionFont = Font(BodyPoints, true);
    pages.Space(BlockGapPoints);
    pages.Keep(pages.Metrics(captionFont).lineSpacing() + height);
    Paragraph(pages, caption, captionFont, Qt::black);
    // Centred across the page. Take gives the top and moves the layout on, so it must be called
    // once for the chart.
    const QRectF box((pages.Width() - width) / 2.0, pages.Take(height), width, height);
    pages.Draw([renderer, box](QPainter& painter) { renderer->render(&painter, box); });
}

void Warnings(Pages& pages, const std::vector<std::string>& warnings)
{
    if (warnings.empty()) {
        return;
    }
    const QFont font = Font(BodyPoints);
    pages.Space(BlockGapPoints);
    // Only the first warning is held with the heading; the others may go on to the next page.
    pages.Keep(HeadingHeight(pages) + ParagraphHeight(pages, Text(warnings.front()), font));
    Heading(pages, QStringLiteral("Warnings"), std::nullopt);
    for (const std::string& warning : warnings) {
        Paragraph(pages, QStringLiteral("\u2022 ") + Text(warning), font, WarningText);
    }
}

// Whether the two paths name one file, by any name or link.
bool SameFile(const QString& one, const QString& other)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    // A file is known by its device and inode number together, as inode numbers repeat between
    // devices. stat follows symbolic links, and a path it cannot look up, such as a PDF not yet
    // made, counts as a different file.
    return stat(QFile::encodeName(one).constData(), &a) == 0 &&
           stat(QFile::encodeName(other).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

void LaySheet(pages::Pages& pages, const sheets::Sheet& sheet, const sheets::LaidSheet& laid)
{
    Paragraph(pages, Text(sheets::FirstLine(laid)), Font(TitlePoints, true), Qt::black);
    for (const std::string& alert : laid.alerts) {
        Paragraph(pages, QStringLiteral("WARNING: ") + Text(alert), Font(BodyPoints, true),
                  FailText);
    }
    pages.Space(LineGapPoints * 2.0);
    LineGrid(pages, laid.record);
    pages.Space(LineGapPoints);
    OverallBox(pages, laid.overall);
    pages.Space(BlockGapPoints);
    // Keeps the heading with about two lines of the conditions, so that it does not stand alone at
    // the foot of a page.
    pages.Keep(HeadingHeight(pages) + pages.Metrics(Font(BodyPoints)).lineSpacing() * 2.0);
    Heading(pages, QStringLiteral("Test conditions"), std::nullopt);
    LineGrid(pages, laid.conditions);
    // Made once for the sheet and placed straight after the section whose test it charts; an empty
    // text means there is no chart to place.
    const std::string chart = sheets::ErrorChart(sheet);
    const sheets::Test charted = sheets::ChartedTest(sheet.kind);
    for (const sheets::LaidSection& section : laid.sections) {
        Section(pages, section);
        if (section.test == charted && !chart.empty()) {
            Chart(pages, chart, Text(section.title) + QStringLiteral(" chart"));
        }
    }
    Warnings(pages, laid.warnings);
}

QString Identity(const sheets::Record& record)
{
    QStringList parts;
    // Walks the three fields by pointer to member, so that each label and its value come from the
    // same field. The order here is the order in the page head.
    for (std::string sheets::Record::*member :
         {&sheets::Record::aircraft, &sheets::Record::instrumentSerial, &sheets::Record::date}) {
        parts << Text(sheets::LabelOf(member)) + QStringLiteral(": ") +
                     Text(sheets::CleanText(record.*member));
    }
    return parts.join(QStringLiteral("     "));
}

void PrintReport(const sheets::Sheet& sheet, QPagedPaintDevice& device)
{
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    // Room for one head line, the default, which matches the single Identity line handed to
    // PaintPages below.
    pages::Pages pages(device);
    LaySheet(pages, sheet, laid);
    // The blocks together: a page with one signature and not the other would be an odd record.
    pages.Keep(SignatureHeight(pages) * static_cast<double>(laid.signatures.size()));
    for (const sheets::LaidSignature& signature : laid.signatures) {
        Signature(pages, signature);
    }
    // Comes last, as the total in "page X of Y" is known only when every block has been placed.
    PaintPages(device, pages, {{Identity(sheet.record)}, Text(sheets::FirstLine(laid))});
}

// Returns the bytes only after the writer has gone out of scope. The page settings come before
// PrintReport, which measures its layout against the writer.
QByteArray PdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(pageSize));
        writer.setPageMargins(QMarginsF(15.0, 12.0, 15.0, 12.0), QPageLayout::Millimeter);
        writer.setTitle(Text(sheets::SheetTitle(sheet.kind)));
        writer.setCreator(SheetProgramTitle);
        PrintReport(sheet, writer);
    } // the writer finishes the file as it goes
    return bytes;
}

QString WritePdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize,
                       const QString& path)
{
    return WriteWhole(path, PdfReport(sheet, pageSize));
}

QString PrintSheetFile(const QString& sheetPath, const QString& pdfPath,
                       QPageSize::PageSizeId pageSize)
{
    const QString quoted = QLatin1Char('"') + sheetPath + QLatin1Char('"');
    // Checked before anything is read or written, since writing the PDF there would replace the
    // sheet itself.
    if (SameFile(sheetPath, pdfPath)) {
        return QLatin1Char('"') + pdfPath + QStringLiteral("\" is the sheet file ") + quoted +
               QStringLiteral(" itself; give the PDF another name");
    }
    QString fault;
    const QByteArray bytes = ReadWhole(sheetPath, fault);
    if (!fault.isEmpty()) {
        return QStringLiteral("cannot read ") + quoted + QStringLiteral(": ") + fault;
    }
    // The sheet as the window would show it: read, built while its readings are checked, and
    // graded by the session, once.
    sheets::SheetSession session;
    // A fault in the sheet's content arrives as an exception and is turned into the same kind of
    // message as a failed read. The view passed in points into bytes, which has to stay alive
    // while the sheet is read.
    try {
        sheets::SheetFileContents contents = sheets::ReadSheetFileBuilt(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        session.Load(contents.document, std::move(contents.built));
    } catch (const std::exception& e) {
        return QStringLiteral("cannot read ") + quoted + QStringLiteral(": ") +
               QString::fromUtf8(e.what());
    }
    fault = WritePdfReport(session.Graded(), pageSize, pdfPath);
    if (!fault.isEmpty()) {
        return QStringLiteral("cannot write \"") + pdfPath + QStringLiteral("\": ") + fault;
    }
    return {};
}

} // namespace ui
