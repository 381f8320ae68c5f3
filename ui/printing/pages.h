// The page-layout engine of every printed page (a sheet, a signed record, a status page): blocks
// of text, labelled lines, tables and signature blocks placed top to bottom with QPainter on
// the device's pages, kept together where a reader needs them together, then painted with the
// same head and foot on every page and "page X of Y".
#pragma once

#include "sheets/layout.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ui::pages {

// Type sizes and spaces, in points.
inline constexpr double BodyPoints = 9.0;
inline constexpr double SmallPoints = 7.5;
inline constexpr double SectionPoints = 12.0;
inline constexpr double TitlePoints = 15.0;
inline constexpr double CellPadPoints = 2.5;
inline constexpr double BlockGapPoints = 10.0;
inline constexpr double LineGapPoints = 2.0;
inline constexpr double RulePoints = 0.5;
// A section's heading goes to a new page unless this many of its rows fit below it.
inline constexpr std::size_t RowsWithHeading = 3;

inline constexpr QColor RuleColour(90, 90, 90);
inline constexpr QColor WarningText(122, 90, 0);

QFont Font(double points, bool bold = false, bool italic = false);

// text in lines no wider than width, broken only between words (a word wider than the whole
// width is the one thing cut).
QStringList Wrapped(const QString& text, const QFontMetricsF& metrics, double width);

using Drawing = std::function<void(QPainter&)>;

// lines in font and colour inside box, one line spacing apart, aligned as align says.
Drawing TextIn(const QStringList& lines, const QFont& font, const QColor& colour, const QRectF& box,
               Qt::Alignment align);
Drawing Box(const QRectF& box, const QColor& fill, double rule);

// The blocks placed top to bottom on pages the size of the device's, each page a list of
// drawings kept until the number of pages is known. headLines: the lines of the head every
// page carries, above the blocks.
class Pages
{
public:
    explicit Pages(const QPaintDevice& device, int headLines = 1);

    double Units(double points) const { return points * m_perPoint; }
    QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, &m_device); }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    // The height a page has for the blocks, and what is left of the current one.
    double PageRoom() const { return m_bottom - m_top; }
    double Room() const { return m_bottom - m_y; }
    double Top() const { return m_top; }

    // A new page unless height fits below the last block; a block taller than any page starts
    // a page of its own.
    void Keep(double height);
    // The top of a block of height, placed below the last.
    double Take(double height);
    void Space(double points);
    void NewPage();
    void Draw(Drawing drawing) { m_pages.back().push_back(std::move(drawing)); }
    const std::vector<std::vector<Drawing>>& Drawn() const { return m_pages; }

private:
    const QPaintDevice& m_device;
    double m_perPoint;
    double m_width;
    double m_height;
    double m_top = 0.0;
    double m_bottom = 0.0;
    double m_y = 0.0;
    std::vector<std::vector<Drawing>> m_pages;
};

double ParagraphHeight(const Pages& pages, const QString& text, const QFont& font);
// A paragraph, kept on one page when it fits one, else line by line.
void Paragraph(Pages& pages, const QString& text, const QFont& font, const QColor& colour);
// Labelled lines in two columns, the first half of them on the left, each label bold.
void LineGrid(Pages& pages, const std::vector<sheets::LaidLine>& lines);
// A banner across the page: what a reader must see before anything else.
void Banner(Pages& pages, const QString& text);
double OverallHeight(const Pages& pages);
void OverallBox(Pages& pages, sheets::Overall overall);
// A section's title, with its verdict as a word on its colour.
double HeadingHeight(const Pages& pages);
void Heading(Pages& pages, const QString& title, std::optional<sheets::Overall> overall);

// A section's table set for the page: its type, its column widths, and each heading and cell
// in lines.
struct TableSetting
{
    QFont text;
    QFont bold;
    double pad = 0.0;
    double lineSpacing = 0.0;
    std::vector<double> widths;
    std::vector<QStringList> headings;
    double headingHeight = 0.0;
    std::vector<std::vector<QStringList>> cells;
    std::vector<double> rowHeights;
};

// Each column as wide as its longest word at least and its longest text at most, the rest of
// the page shared out after that; in a smaller type while the longest words do not fit.
TableSetting SetTable(const Pages& pages, const sheets::LaidSection& section);
// A table, its heading row again at the top of each page it runs on to.
void Table(Pages& pages, const TableSetting& table, const sheets::LaidSection& section);

double SignatureHeight(const Pages& pages);
// Who signs for what: a line to sign on, and the name, certificate and date known.
void Signature(Pages& pages, const sheets::LaidSignature& signature);

// The head and foot of every page: what the pages are of, and where the page stands.
struct PageFrame
{
    QStringList head; // the first line names the aircraft, the serial and the date
    QString title;
};

void PaintPages(QPagedPaintDevice& device, const Pages& pages, const PageFrame& frame);

} // namespace ui::pages
