/*
 * Lays out a signed record, or a listing, as blocks on a Pages object and paints them on a paged
 * device or into the bytes of a PDF. Both printers follow one path: gather the head lines, size
 * Pages by their number, place the banners and the body, and call PaintPages last, once the number
 * of pages is settled. The two functions that return bytes run those printers through Pdf, which
 * sets up the paper before anything is measured. Tables of plain text are first shaped as sheet
 * sections, so that the sheet's own table code can set them.
 */
#include "ui/printing/record_print.h"

#include "ui/printing/pages.h"
#include "ui/printing/sheet_print.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/text.h"

#include <QBuffer>
#include <QPdfWriter>

#include <functional>

namespace ui {

namespace {

using namespace pages;

// A table of texts, every column read as words.
sheets::LaidSection TextTable(const std::vector<std::string>& columns,
                              const std::vector<std::vector<std::string>>& rows)
{
    sheets::LaidSection section;
    for (const std::string& column : columns) {
        section.columns.push_back({sheets::ColumnId::Note, column, {}});
    }
    for (const std::vector<std::string>& cells : rows) {
        // Cells belong to columns by position alone. No row carries a verdict here; PrintListing
        // sets its verdicts afterwards on the section returned.
        section.rows.push_back({{}, cells, sheets::Verdict::None, false});
    }
    return section;
}

void TitledTable(Pages& pages, const QString& title, const sheets::LaidSection& section)
{
    const TableSetting table = SetTable(pages, section);
    // What must stay together is the title, the heading row and the first rows, three at most. A
    // table of two rows counts both, and one without rows asks only for the title and heading row.
    double kept = HeadingHeight(pages) + table.headingHeight;
    for (std::size_t r = 0; r < std::min(RowsWithHeading, section.rows.size()); ++r) {
        kept += table.rowHeights[r];
    }
    pages.Space(BlockGapPoints);
    // Capped at one page's room, so that very tall rows cannot ask for more than a page has.
    pages.Keep(std::min(kept, pages.PageRoom()));
    Heading(pages, title, std::nullopt);
    Table(pages, table, section);
}

// The verdict, the statement of a record that did not pass and the signature blocks: one
// block, never split, so that no page carries signatures without the verdict they sign.
void Closing(Pages& pages, const records::RecordPage& page)
{
    const QFont statementFont = Font(BodyPoints, true);
    const QString statement = page.SupportsReturnToService()
                                  ? QString()
                                  : Text(records::NoReturnToService(page.sheet.overall));
    // Measured before anything is placed, since the whole closing block is claimed by the single
    // Keep below.
    const double statementHeight =
        statement.isEmpty() ? 0.0 : ParagraphHeight(pages, statement, statementFont);
    pages.Space(BlockGapPoints);
    // With two signatures this asks for the verdict box, the statement, one gap and two signature
    // heights. The gap is counted even when there is no statement. Anything more drawn in this
    // function has to be added to the sum, or it could fall on the next page.
    pages.Keep(OverallHeight(pages) + statementHeight + pages.Units(BlockGapPoints) +
               SignatureHeight(pages) * static_cast<double>(page.laid.signatures.size()));
    OverallBox(pages, page.laid.overall);
    for (const sheets::LaidSignature& signature : page.laid.signatures) {
        Signature(pages, signature);
    }
    if (!statement.isEmpty()) {
        // Where the lines to approve it for service would be.
        pages.Space(BlockGapPoints);
        Paragraph(pages, statement, statementFont, FailText);
    }
}

// Runs print on a PDF writer over memory. The bytes are read only after the inner scope closes,
// and the writer, declared after the buffer, is destroyed while the buffer it writes to still
// exists.
template <typename Print>
QByteArray Pdf(QPageSize::PageSizeId pageSize, QPageLayout::Orientation orientation,
               const QString& title, Print print)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(pageSize));
        writer.setPageOrientation(orientation);
        // Left, top, right and bottom: upright A4, 210 by 297 mm, keeps 180 by 273 mm for
        // printing.
        writer.setPageMargins(QMarginsF(15.0, 12.0, 15.0, 12.0), QPageLayout::Millimeter);
        writer.setTitle(title);
        writer.setCreator(SheetProgramTitle);
        print(writer);
    } // the writer finishes the file as it goes
    return bytes;
}

} // namespace

void PrintRecord(const records::RecordPage& page, QPagedPaintDevice& device)
{
    QStringList head = {Identity(page.sheet.record)};
    for (const std::string& line : records::PageHeadLines(page.record)) {
        head << Text(line);
    }
    // The room for the head is fixed here, so the same list, unchanged, must go to PaintPages at
    // the end.
    Pages pages(device, static_cast<int>(head.size()));
    for (const std::string& banner : page.banners) {
        Banner(pages, Text(banner));
    }
    LaySheet(pages, page.sheet, page.laid);
    if (const std::string heading = records::ChangesHeading(page); !heading.empty()) {
        const QString title = Text(heading);
        // A sentence, when there is one, takes the place of the table of changes; it is in the
        // failure colour when changesFault is set. Without a heading the whole part is left out.
        if (const std::string said = records::ChangesSaid(page); !said.empty()) {
            pages.Space(BlockGapPoints);
            pages.Keep(HeadingHeight(pages) * 2.0);
            Heading(pages, title, std::nullopt);
            Paragraph(pages, Text(said) + QLatin1Char('.'), Font(BodyPoints, false, true),
                      page.changesFault.empty() ? QColor(Qt::black) : FailText);
        } else {
            std::vector<std::vector<std::string>> rows;
            for (const sheets::SheetChange& change : page.changes) {
                rows.push_back({change.what, change.before, change.after});
            }
            TitledTable(pages, title, TextTable({"What", "Was", "Is"}, rows));
        }
    }
    std::vector<std::vector<std::string>> signing;
    for (const auto& [label, value] : page.signing) {
        signing.push_back({label, value});
    }
    TitledTable(pages, QStringLiteral("Signed record"), TextTable({"Field", "Value"}, signing));
    Closing(pages, page);
    PaintPages(device, pages, {head, Text(sheets::FirstLine(page.laid))});
}

QByteArray PdfRecord(const records::RecordPage& page, QPageSize::PageSizeId pageSize)
{
    return Pdf(pageSize, QPageLayout::Portrait,
               QStringLiteral("Record ") + QString::number(page.record.id),
               [&](QPagedPaintDevice& device) { PrintRecord(page, device); });
}

void PrintListing(const PrintedListing& printed, QPagedPaintDevice& device)
{
    QStringList head;
    for (const std::string& line : printed.head) {
        head << Text(line);
    }
    Pages pages(device, static_cast<int>(head.size()));
    for (const std::string& banner : printed.banners) {
        Banner(pages, Text(banner));
    }
    Paragraph(pages, Text(printed.title), Font(TitlePoints, true), Qt::black);
    for (const std::string& line : printed.lines) {
        Paragraph(pages, Text(line), Font(BodyPoints), Qt::black);
    }
    std::vector<std::string> columns;
    for (const records::ListingColumn& column : printed.listing.columns) {
        // A column "Span" in "mm" is headed "Span (mm)"; one without a unit keeps its bare name.
        columns.push_back(column.unit.empty() ? column.name
                                              : column.name + " (" + column.unit + ")");
    }
    sheets::LaidSection section = TextTable(columns, printed.listing.rows);
    for (std::size_t c = 0; c < section.columns.size(); ++c) {
        // The bare name is compared, not the heading with its unit. The section's columns were
        // made from the listing's in the same order, so one index serves both.
        if (printed.listing.columns[c].name == printed.standingColumn) {
            section.columns[c].id = sheets::ColumnId::Verdict;
        }
    }
    // Rows beyond the end of the failed list keep no verdict: with five rows and three flags, the
    // last two stay plain.
    for (std::size_t r = 0; r < section.rows.size() && r < printed.failed.size(); ++r) {
        section.rows[r].verdict = printed.failed[r] ? sheets::Verdict::Fail : sheets::Verdict::None;
    }
    pages.Space(BlockGapPoints);
    // An empty listing prints no table, not even its heading row; the notices still follow.
    if (!section.rows.empty()) {
        Table(pages, SetTable(pages, section), section);
    }
    pages.Space(BlockGapPoints);
    for (const std::string& notice : printed.notices) {
        Paragraph(pages, Text(notice), Font(BodyPoints), Qt::black);
    }
    PaintPages(device, pages, {head, Text(printed.title)});
}

QByteArray PdfListing(const PrintedListing& printed, QPageSize::PageSizeId pageSize)
{
    // Landscape, as its many columns need the room.
    return Pdf(pageSize, QPageLayout::Landscape, Text(printed.title),
               [&](QPagedPaintDevice& device) { PrintListing(printed, device); });
}

} // namespace ui
