/*
 * Lays a sheet out as lists of stored drawings, one list a page, and paints them all at the end.
 * Each block wraps its text with metrics from the target device, claims its height with
 * Pages::Take, and stores closures that hold copies of what they draw. Take comes before Draw,
 * since it may begin a new page. A table needs two steps: SetTable settles type size, column
 * widths and wrapped cells, and Table then draws from that result. PaintPages runs last, when the
 * number of pages is known for the foot of each.
 */
#include "ui/printing/pages.h"

#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ui::pages {

namespace {

// The smallest type a table is set in to fit the page; below it a word would have to break.
constexpr double SmallestTablePoints = 5.5;
// How much smaller SetTable makes the type at each new try.
constexpr double TableStepPoints = 0.5;
// Room left for a hand-written signature above its line.
constexpr double SigningPoints = 22.0;

} // namespace

QFont Font(double points, bool bold, bool italic)
{
    // Installed with the program's packages, so that a page comes out alike on every machine.
    QFont font(QStringLiteral("Liberation Sans"));
    // A size in points follows the resolution of the device, so layout and painting agree when
    // both use the same device.
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// text in lines no wider than width, broken only between words. A word wider than the whole
// width (a free text without blanks) is the one thing cut, at the last character that fits;
// table columns are made wide enough for their longest word, so none of theirs ever is.
QStringList Wrapped(const QString& text, const QFontMetricsF& metrics, double width)
{
    // The result has at least one line: an empty text, or an empty paragraph between two newlines,
    // gives one empty line and so keeps its height. Runs of blanks shrink to a single one.
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Words are added while they fit. With letters of equal width and room for six, "aaa
            // bb cccc" gives "aaa bb", and "cccc" starts the next line.
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
            }
            // A single character is kept even when it is too wide, and each cut removes at least
            // one, so the loop ends even for a width of zero or less. Ten equal letters with room
            // for four are cut into four and four; the last two start a line that later words may
            // join.
            while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
                qsizetype fits = word.size() - 1;
                while (fits > 1 && metrics.horizontalAdvance(word.left(fits)) > width) {
                    --fits;
                }
                lines << word.left(fits);
                word.remove(0, fits);
            }
            line = word;
        }
        // Adds the line still being filled; for an empty paragraph this is its one empty line.
        lines << line;
    }
    return lines;
}

// Splits at the same characters as Wrapped, blank and newline, so that both deal with the same
// words.
static double WidestWord(const QString& text, const QFontMetricsF& metrics)
{
    static const QRegularExpression blanks(QStringLiteral("[ \n]"));
    double widest = 0.0;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// The width the text needs when only its own newlines break it. SetTable uses it as the most a
// column can make use of.
static double WidestLine(const QString& text, const QFontMetricsF& metrics)
{
    double widest = 0.0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

using Drawing = std::function<void(QPainter&)>;

// lines in font and colour inside box, one line spacing apart, aligned as align says.
Drawing TextIn(const QStringList& lines, const QFont& font, const QColor& colour, const QRectF& box,
               Qt::Alignment align)
{
    // Everything is captured by copy, because the closure runs in PaintPages, when the caller's
    // locals are long gone.
    return [=](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        const QFontMetricsF metrics(font, painter.device());
        const double height = static_cast<double>(lines.size()) * metrics.lineSpacing();
        // Two lines of 10 units in a box 30 high start 5 below its top when centred. Without
        // vertical centring the box's height is not used, so Paragraph and Heading can pass a
        // height of zero.
        double y =
            (align & Qt::AlignVCenter) ? box.top() + (box.height() - height) / 2.0 : box.top();
        for (const QString& line : lines) {
            const double width = metrics.horizontalAdvance(line);
            const double x = (align & Qt::AlignRight)     ? box.right() - width
                             : (align & Qt::AlignHCenter) ? box.center().x() - width / 2.0
                                                          : box.left();
            // drawText takes the baseline, which lies one ascent below the top of the line.
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
    };
}

Drawing Box(const QRectF& box, const QColor& fill, double rule)
{
    return [=](QPainter& painter) {
        // Without a rule the pen is switched off altogether, since Qt draws a pen of width zero as
        // a line one pixel wide.
        painter.setPen(rule > 0.0 ? QPen(RuleColour, rule) : QPen(Qt::NoPen));
        // An invalid colour means no fill; TableRow relies on this for its plain cells.
        painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.drawRect(box);
    };
}

// Measures without taking any room, so a caller can plan a page break. It must wrap exactly as
// Paragraph does, or the planned height would not match the one used.
double ParagraphHeight(const Pages& pages, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics = pages.Metrics(font);
    return static_cast<double>(Wrapped(text, metrics, pages.Width()).size()) *
           metrics.lineSpacing();
}

// A paragraph, kept on one page when it fits one, else line by line.
void Paragraph(Pages& pages, const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics = pages.Metrics(font);
    const QStringList lines = Wrapped(text, metrics, pages.Width());
    // Asks for the whole height first, so that a page break falls before the paragraph and not
    // inside it. The lines then take their room one by one, which lets a paragraph taller than a
    // page run on.
    pages.Keep(
        std::min(static_cast<double>(lines.size()) * metrics.lineSpacing(), pages.PageRoom()));
    for (const QString& line : lines) {
        const double top = pages.Take(metrics.lineSpacing());
        pages.Draw(
            TextIn({line}, font, colour, QRectF(0.0, top, pages.Width(), 0.0), Qt::AlignLeft));
    }
}

// Labelled lines (the record, the conditions) in two columns, the first half of them on the
// left, each label bold beside its text.
void LineGrid(Pages& pages, const std::vector<sheets::LaidLine>& lines)
{
    const QFont label = Font(BodyPoints, true);
    const QFont text = Font(BodyPoints);
    const QFontMetricsF labelMetrics = pages.Metrics(label);
    const QFontMetricsF textMetrics = pages.Metrics(text);
    const double gap = pages.Units(BlockGapPoints);
    const double column = (pages.Width() - gap) / 2.0;
    double widest = 0.0;
    for (const sheets::LaidLine& line : lines) {
        widest =
            std::max(widest, labelMetrics.horizontalAdvance(Text(line.label) + QLatin1Char(':')));
    }
    // The widest label is wrapped at its own width, not at the column less its padding: adding
    // the padding and taking it off again can leave a hair less, and break the label in two.
    const double pad = pages.Units(CellPadPoints * 2.0);
    // The label gets at most half the column, padding included. With a column of 300, a pad of 6
    // and a widest label of 200, the room is 150 - 6 = 144, longer labels wrap in it, and the text
    // keeps 150.
    const double labelRoom = std::min(widest, column * 0.5 - pad);
    const double labelWidth = labelRoom + pad;
    const double textWidth = column - labelWidth;
    // Rounded up, so an odd line goes to the left: five lines make three rows, the last of them
    // with nothing on the right. No lines make no rows.
    const std::size_t half = (lines.size() + 1) / 2;

    struct Cell
    {
        QStringList label;
        QStringList text;
    };
    // Each row's left and right entries, already wrapped. They are collected before anything is
    // drawn, because the height of the whole grid is needed first.
    std::vector<std::pair<Cell, std::optional<Cell>>> rows;
    std::vector<double> heights;
    const auto cellOf = [&](const sheets::LaidLine& line) {
        return Cell{Wrapped(Text(line.label) + QLatin1Char(':'), labelMetrics, labelRoom),
                    Wrapped(Text(line.text), textMetrics, textWidth)};
    };
    for (std::size_t r = 0; r < half; ++r) {
        Cell left = cellOf(lines[r]);
        std::optional<Cell> right;
        if (half + r < lines.size()) {
            right = cellOf(lines[half + r]);
        }
        // The longest of up to four wrapped texts sets the height, so that the entries of both
        // columns start level in every row.
        qsizetype most = std::max(left.label.size(), left.text.size());
        if (right) {
            most = std::max({most, right->label.size(), right->text.size()});
        }
        heights.push_back(static_cast<double>(most) * textMetrics.lineSpacing() +
                          pages.Units(LineGapPoints));
        rows.emplace_back(std::move(left), std::move(right));
    }
    // Moves the whole grid to a new page if it does not fit here but fits there; a taller one
    // breaks between rows.
    pages.Keep(std::min(std::accumulate(heights.begin(), heights.end(), 0.0), pages.PageRoom()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double top = pages.Take(heights[r]);
        // Capturing by reference is fine here, since the lambda is called only within this pass of
        // the loop and TextIn copies what it is given.
        const auto draw = [&](const Cell& cell, double left) {
            pages.Draw(TextIn(cell.label, label, Qt::black,
                              QRectF(left, top, labelWidth, heights[r]), Qt::AlignLeft));
            pages.Draw(TextIn(cell.text, text, Qt::black,
                              QRectF(left + labelWidth, top, textWidth, heights[r]),
                              Qt::AlignLeft));
        };
        draw(rows[r].first, 0.0);
        if (rows[r].second) {
            draw(*rows[r].second, column + gap);
        }
    }
}

double OverallHeight(const Pages& pages)
{
    // Four paddings, because OverallBox puts a double one above the text and another below it. The
    // two formulas must change together, or the box and the room taken for it would differ.
    return pages.Metrics(Font(SectionPoints, true)).lineSpacing() +
           4.0 * pages.Units(CellPadPoints);
}

void OverallBox(Pages& pages, sheets::Overall overall)
{
    const QFont font = Font(SectionPoints, true);
    const QFontMetricsF metrics = pages.Metrics(font);
    const QString text = QStringLiteral("Overall verdict: ") + Text(sheets::OverallWord(overall));
    const double pad = pages.Units(CellPadPoints * 2.0);
    // The width allows two pads on each side of the centred text, the height one above and one
    // below.
    const QRectF box(0.0, pages.Take(OverallHeight(pages)),
                     metrics.horizontalAdvance(text) + 4.0 * pad,
                     metrics.lineSpacing() + 2.0 * pad);
    pages.Draw(Box(box, OverallFill(overall), pages.Units(RulePoints)));
    pages.Draw(TextIn({text}, font, OverallText(overall), box, Qt::AlignCenter));
}

void Banner(Pages& pages, const QString& text)
{
    const QFont font = Font(SectionPoints, true);
    const QFontMetricsF metrics = pages.Metrics(font);
    const double pad = pages.Units(CellPadPoints * 2.0);
    // Wrapped to the width less one pad on each side, the same inset the text box below gets from
    // adjusted().
    const QStringList lines = Wrapped(text, metrics, pages.Width() - 2.0 * pad);
    const double height = static_cast<double>(lines.size()) * metrics.lineSpacing() + 2.0 * pad;
    const QRectF box(0.0, pages.Take(height), pages.Width(), height);
    // Drawn by a closure of its own because Box rules in RuleColour only, while this frame takes
    // the colour of its text.
    pages.Draw([box, rule = pages.Units(RulePoints * 4.0)](QPainter& painter) {
        painter.setPen(QPen(FailText, rule));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    });
    pages.Draw(TextIn(lines, font, FailText, box.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft));
    pages.Space(LineGapPoints * 2.0);
}

// A section's title, with its verdict as a word on its colour.
double HeadingHeight(const Pages& pages)
{
    return pages.Metrics(Font(SectionPoints, true)).lineSpacing() + pages.Units(LineGapPoints);
}

// The title is set on one line and not wrapped. The verdict's box stands to its right at the full
// height of that line, which centres the smaller word against the title; without a verdict the
// title stands alone.
void Heading(Pages& pages, const QString& title, std::optional<sheets::Overall> overall)
{
    const QFont font = Font(SectionPoints, true);
    const QFontMetricsF metrics = pages.Metrics(font);
    const double top = pages.Take(HeadingHeight(pages));
    const double width = metrics.horizontalAdvance(title);
    pages.Draw(TextIn({title}, font, Qt::black, QRectF(0.0, top, width, 0.0), Qt::AlignLeft));
    if (overall) {
        const QFont badge = Font(BodyPoints, true);
        const QString word = Text(sheets::OverallWord(*overall));
        const double pad = pages.Units(CellPadPoints);
        const QRectF box(width + pages.Units(BlockGapPoints), top,
                         pages.Metrics(badge).horizontalAdvance(word) + 4.0 * pad,
                         metrics.lineSpacing());
        pages.Draw(Box(box, OverallFill(*overall), pages.Units(RulePoints)));
        pages.Draw(TextIn({word}, badge, OverallText(*overall), box, Qt::AlignCenter));
    }
}

QString HeadingText(const sheets::LaidColumn& column)
{
    // The unit goes on a line of its own: name "Altitude" with unit "ft" gives "Altitude", then
    // "(ft)". The newline also keeps the two apart when the column's longest word is measured.
    return column.unit.empty()
               ? Text(column.name)
               : Text(column.name) + QStringLiteral("\n(") + Text(column.unit) + QLatin1Char(')');
}

// Each column as wide as its longest word at least and its longest text at most, the rest
// of the page shared out after that; in a smaller type while the longest words do not fit.
TableSetting SetTable(const Pages& pages, const sheets::LaidSection& section)
{
    const std::size_t columns = section.columns.size();
    TableSetting table;
    // For each column, the width of its longest word and of its longest unwrapped line. Both
    // include the padding on either side once the measuring is done.
    std::vector<double> least(columns);
    std::vector<double> most(columns);
    for (double points = BodyPoints;; points -= TableStepPoints) {
        table.text = Font(points);
        table.bold = Font(points, true);
        const QFontMetricsF text = pages.Metrics(table.text);
        const QFontMetricsF bold = pages.Metrics(table.bold);
        // The padding shrinks with the type, which frees some more width for the words.
        table.pad = pages.Units(CellPadPoints * points / BodyPoints);
        for (std::size_t c = 0; c < columns; ++c) {
            const QString heading = HeadingText(section.columns[c]);
            least[c] = WidestWord(heading, bold);
            most[c] = WidestLine(heading, bold);
            for (const sheets::LaidRow& row : section.rows) {
                // A row may have fewer cells than there are columns; the ones it lacks count as
                // empty here and again when the cells are wrapped.
                const QString cell = c < row.cells.size() ? Text(row.cells[c]) : QString();
                least[c] = std::max(least[c], WidestWord(cell, text));
                most[c] = std::max(most[c], WidestLine(cell, text));
            }
            least[c] += 2.0 * table.pad;
            most[c] += 2.0 * table.pad;
        }
        // Stops at the first size whose longest words fit side by side, or when one more step
        // would go below the smallest type. At 6.0 points it may still try 5.5; at 5.5 the next
        // would be 5.0, so it stays.
        if (std::accumulate(least.begin(), least.end(), 0.0) <= pages.Width() ||
            points - TableStepPoints < SmallestTablePoints) {
            table.lineSpacing = text.lineSpacing();
            break;
        }
    }
    const double width = pages.Width();
    const double leastSum = std::accumulate(least.begin(), least.end(), 0.0);
    const double mostSum = std::accumulate(most.begin(), most.end(), 0.0);
    table.widths.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        if (mostSum <= width) {
            // All texts fit unwrapped, and the spare width is shared in proportion to them. With
            // 100 to fill and needs of 30 and 50, the spare 20 splits into 7.5 and 12.5, giving
            // 37.5 and 62.5.
            table.widths[c] = most[c] + (width - mostSum) * most[c] / mostSum;
        } else if (leastSum <= width) {
            // Each column gets its longest word, and the rest goes where wrapping would cost most.
            // With a width of 100, least 20 and 30, most 40 and 110, the spare 50 splits 20 to 80,
            // giving 30 and 70. The divisor is above zero, since mostSum exceeds the width and
            // leastSum does not.
            table.widths[c] =
                least[c] + (width - leastSum) * (most[c] - least[c]) / (mostSum - leastSum);
        } else {
            table.widths[c] = least[c] * width / leastSum; // the last resort: words are cut
        }
    }
    const QFontMetricsF text = pages.Metrics(table.text);
    const QFontMetricsF bold = pages.Metrics(table.bold);
    qsizetype headingLines = 1;
    for (std::size_t c = 0; c < columns; ++c) {
        table.headings.push_back(
            Wrapped(HeadingText(section.columns[c]), bold, table.widths[c] - 2.0 * table.pad));
        // All headings share one height, that of the heading with the most lines.
        headingLines = std::max(headingLines, table.headings.back().size());
    }
    table.headingHeight = static_cast<double>(headingLines) * bold.lineSpacing() + 2.0 * table.pad;
    for (const sheets::LaidRow& row : section.rows) {
        std::vector<QStringList> cells;
        qsizetype lines = 1;
        for (std::size_t c = 0; c < columns; ++c) {
            cells.push_back(Wrapped(c < row.cells.size() ? Text(row.cells[c]) : QString(), text,
                                    table.widths[c] - 2.0 * table.pad));
            lines = std::max(lines, cells.back().size());
        }
        // cells and rowHeights run parallel to section.rows, so Table and TableRow must be given
        // the same section this setting was made from.
        table.cells.push_back(std::move(cells));
        table.rowHeights.push_back(static_cast<double>(lines) * table.lineSpacing +
                                   2.0 * table.pad);
    }
    return table;
}

static void TableHeading(Pages& pages, const TableSetting& table)
{
    const double top = pages.Take(table.headingHeight);
    double left = 0.0;
    for (std::size_t c = 0; c < table.widths.size(); ++c) {
        const QRectF cell(left, top, table.widths[c], table.headingHeight);
        pages.Draw(Box(cell, IncompleteFill, pages.Units(RulePoints)));
        pages.Draw(TextIn(table.headings[c], table.bold, Qt::black,
                          cell.adjusted(table.pad, table.pad, -table.pad, -table.pad),
                          Qt::AlignCenter));
        // Each cell starts where the one before it ended, so neighbours share an edge and their
        // rules fall on one another.
        left += table.widths[c];
    }
}

static void TableRow(Pages& pages, const TableSetting& table, const sheets::LaidSection& section,
                     std::size_t r)
{
    const sheets::LaidRow& row = section.rows[r];
    const double top = pages.Take(table.rowHeights[r]);
    double left = 0.0;
    for (std::size_t c = 0; c < table.widths.size(); ++c) {
        const sheets::ColumnId id = section.columns[c].id;
        const QRectF cell(left, top, table.widths[c], table.rowHeights[r]);
        // Left invalid, this means no fill, so an ordinary cell gets only its ruled outline.
        QColor fill;
        QColor ink = Qt::black;
        QFont font = table.text;
        Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
        // The column's kind decides how a cell looks. Unless a case below says otherwise it is
        // right-aligned in plain black type, which lines figures up at their last digit.
        if (id == sheets::ColumnId::Verdict) {
            // A verdict that is neither pass nor fail gets no fill and black ink.
            fill = row.verdict == sheets::Verdict::Pass   ? PassFill
                   : row.verdict == sheets::Verdict::Fail ? FailFill
                                                          : QColor();
            ink = row.verdict == sheets::Verdict::Pass   ? PassText
                  : row.verdict == sheets::Verdict::Fail ? FailText
                                                         : QColor(Qt::black);
            font = table.bold;
            align = Qt::AlignCenter;
        } else if (id == sheets::ColumnId::Note) {
            // A note is running text and reads from the left.
            align = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (id == sheets::ColumnId::Ratio && row.warning) {
            // A row's warning marks its ratio cell alone; the other cells of the row look as
            // usual.
            fill = WarningFill;
            font = table.bold;
        }
        pages.Draw(Box(cell, fill, pages.Units(RulePoints)));
        pages.Draw(TextIn(table.cells[r][c], font, ink,
                          cell.adjusted(table.pad, table.pad, -table.pad, -table.pad), align));
        left += table.widths[c];
    }
}

// A table, its heading row again at the top of each page it runs on to. The last row does not
// go over alone: the one before it goes with it.
void Table(Pages& pages, const TableSetting& table, const sheets::LaidSection& section)
{
    const QFont caption = Font(SmallPoints, true);
    const std::size_t rows = section.rows.size();
    TableHeading(pages, table);
    for (std::size_t r = 0; r < rows; ++r) {
        // True at the last row but one when it and the last do not both fit. With ten rows, r at
        // 8, heights of 20 each and 30 left, row 8 would fit alone but goes over with row 9.
        // Writing r + 2 avoids an unsigned underflow for tables of fewer than two rows, and
        // testing it first keeps the index r + 1 in range.
        const bool lastAlone = r + 2 == rows && r > RowsWithHeading &&
                               table.rowHeights[r] + table.rowHeights[r + 1] > pages.Room();
        // The room is tested here and not left to Take, whose own page break would bring neither
        // the caption nor the heading row.
        if (table.rowHeights[r] > pages.Room() || lastAlone) {
            pages.NewPage();
            Paragraph(pages, Text(section.title) + QStringLiteral(", continued"), caption,
                      Qt::black);
            TableHeading(pages, table);
        }
        TableRow(pages, table, section, r);
    }
}
Pages::Pages(const QPaintDevice& device, int headLines)
    : m_device(device), m_perPoint(device.logicalDpiY() / 72.0),
      m_width(static_cast<double>(device.width())), m_height(static_cast<double>(device.height()))
{
    const double line = Metrics(Font(SmallPoints)).lineSpacing();
    // headLines has to match the number of head lines later given to PaintPages, or the head would
    // run into the body. Room for one line is kept even when there are none, as PaintPages also
    // assumes when it places its rule.
    m_top = line * static_cast<double>(std::max(headLines, 1)) + Units(BlockGapPoints);
    m_bottom = m_height - line - Units(BlockGapPoints);
    // There is a page from the start, so the first block has somewhere to go and an empty sheet
    // still prints one page.
    m_pages.emplace_back();
    m_y = m_top;
}

void Pages::Keep(double height)
{
    // At the top of a page a new one would offer no more room. Without the second test a block
    // taller than a page would leave an empty page behind it.
    if (height > Room() && m_y > m_top) {
        NewPage();
    }
}

// Claims a strip of the given height and returns its top. A block taller than a page still gets
// its strip and runs past the bottom, and the next block then starts a new page.
double Pages::Take(double height)
{
    Keep(height);
    const double top = m_y;
    m_y += height;
    return top;
}

void Pages::Space(double points)
{
    // A gap at the top of a page would only push the text down, so it is dropped.
    if (m_y > m_top) {
        // Stops at the bottom edge, so a gap does not itself open a page: with 5 units left and 12
        // asked for, the position moves by 5.
        m_y = std::min(m_y + Units(points), m_bottom);
    }
}

void Pages::NewPage()
{
    m_pages.emplace_back();
    m_y = m_top;
}

double SignatureHeight(const Pages& pages)
{
    // Adds up what Signature uses, the gap before it included, so that callers can keep the block
    // together with others. A change to the layout there has to be made here too.
    return pages.Metrics(Font(BodyPoints, true)).lineSpacing() + pages.Units(SigningPoints) +
           pages.Metrics(Font(SmallPoints)).lineSpacing() + pages.Units(BlockGapPoints);
}

// Who signs for what: a line to sign on, and the name, certificate and date known, each over
// its own line with its label below.
void Signature(Pages& pages, const sheets::LaidSignature& signature)
{
    const QFont role = Font(BodyPoints, true);
    const QFont text = Font(BodyPoints);
    const QFont label = Font(SmallPoints);
    const double textLine = pages.Metrics(text).lineSpacing();
    const double labelLine = pages.Metrics(label).lineSpacing();
    const double roleLine = pages.Metrics(role).lineSpacing();
    const double signing = pages.Units(SigningPoints);
    pages.Space(BlockGapPoints);
    // Role, signing room and labels are taken in one piece, so a page break cannot part a signing
    // line from its label.
    const double top = pages.Take(roleLine + signing + labelLine);
    pages.Draw(TextIn({Text(signature.role)}, role, Qt::black,
                      QRectF(0.0, top, pages.Width(), roleLine), Qt::AlignLeft));
    // The shares add up to 1. The signature's text is empty, which leaves its line free for the
    // pen.
    const struct
    {
        QString label;
        QString text;
        double share; // of the width
    } slots[] = {{QStringLiteral("Signature"), QString(), 0.38},
                 {QStringLiteral("Name"), Text(signature.name), 0.26},
                 {QStringLiteral("Certificate"), Text(signature.certificate), 0.21},
                 {QStringLiteral("Date"), Text(signature.date), 0.15}};
    const double gap = pages.Units(BlockGapPoints);
    const double line = top + roleLine + signing;
    double left = 0.0;
    for (const auto& slot : slots) {
        // Each slot gives up one gap at its right, which keeps the lines apart. On a width of 1000
        // with a gap of 20, the name's line starts at 380 and is 240 long.
        const double width = pages.Width() * slot.share - gap;
        const QRectF above(left, line - textLine, width, textLine);
        const QFontMetricsF metrics = pages.Metrics(text);
        // Shortened with an ellipsis and not wrapped, since there is room for only one line above
        // the rule.
        pages.Draw(TextIn({metrics.elidedText(slot.text, Qt::ElideRight, width)}, text, Qt::black,
                          above, Qt::AlignLeft));
        pages.Draw([left, line, width, rule = pages.Units(RulePoints)](QPainter& painter) {
            painter.setPen(QPen(Qt::black, rule));
            painter.drawLine(QPointF(left, line), QPointF(left + width, line));
        });
        pages.Draw(TextIn({slot.label}, label, RuleColour, QRectF(left, line, width, labelLine),
                          Qt::AlignLeft));
        left += pages.Width() * slot.share;
    }
}

void PaintPages(QPagedPaintDevice& device, const Pages& pages, const PageFrame& frame)
{
    // Starting the painter opens the first page, so newPage is called only from the second one on.
    QPainter painter(&device);
    const QFont small = Font(SmallPoints);
    const QFontMetricsF metrics(small, &device);
    const auto count = static_cast<qsizetype>(pages.Drawn().size());
    const double rule = pages.Units(RulePoints);
    const double gap = pages.Units(BlockGapPoints);
    for (qsizetype page = 0; page < count; ++page) {
        if (page > 0) {
            device.newPage();
        }
        // Set again for each page, because the drawings of the page before leave their own font
        // and pen in the painter.
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QString number = QStringLiteral("page %1 of %2").arg(page + 1).arg(count);
        const double numberWidth = metrics.horizontalAdvance(number);
        // The title stops one gap short of the page number and is shortened with an ellipsis if it
        // is longer.
        const double room = pages.Width() - numberWidth - gap;
        // The baseline lies one descent above the page's lower edge, so that letters reaching
        // below it still fit on the page.
        const double foot = pages.Height() - metrics.descent();
        for (qsizetype line = 0; line < frame.head.size(); ++line) {
            const double base =
                metrics.ascent() + static_cast<double>(line) * metrics.lineSpacing();
            // The first line shares its row with nothing; the page number goes at the foot.
            painter.drawText(QPointF(0.0, base),
                             metrics.elidedText(frame.head[line], Qt::ElideRight, pages.Width()));
        }
        painter.drawText(QPointF(0.0, foot), metrics.elidedText(frame.title, Qt::ElideRight, room));
        painter.drawText(QPointF(pages.Width() - numberWidth, foot), number);
        painter.setPen(QPen(RuleColour, rule));
        // Counts at least one head line, as the Pages constructor does, so the rule falls in the
        // gap kept above the body.
        const double under =
            metrics.lineSpacing() * static_cast<double>(std::max<qsizetype>(frame.head.size(), 1)) +
            rule;
        const double over = pages.Height() - metrics.lineSpacing() - rule;
        painter.drawLine(QPointF(0.0, under), QPointF(pages.Width(), under));
        painter.drawLine(QPointF(0.0, over), QPointF(pages.Width(), over));
        // Run in the order they were stored: a cell's box comes before its text, and the other way
        // round the fill would cover the words.
        for (const Drawing& drawing : pages.Drawn()[static_cast<std::size_t>(page)]) {
            drawing(painter);
        }
    }
}

} // namespace ui::pages
