/*
 * Draws a sheet's errors against its test points as SVG text. ErrorChart sorts the charted
 * section's rows, collects marks from them and from any hysteresis section, and sizes a Plot so
 * that every band and mark fits. The Plot then maps values to drawing coordinates for all the
 * drawing helpers, which append to one Svg. Later elements cover earlier ones, so the order of the
 * calls matters: background, bands, axes, hysteresis marks, readings, legend.
 */
#include "sheets/chart.h"

#include "sheets/published_tables.h"
#include "sheets/set_points.h"

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// The four margins leave a plot area 628 wide and 280 high; the legend, axis figures and axis
// titles are placed in the margins, so changing one means checking those offsets.
constexpr double Width = 720;
constexpr double Height = 380;
constexpr double Left = 72;
constexpr double Right = 20;
constexpr double Top = 48;
constexpr double Bottom = 52;

constexpr const char* PassColour = "#1b7a2e";
constexpr const char* FailColour = "#c0281c";
constexpr const char* BandColour = "#2e7d32";
constexpr const char* HysteresisColour = "#1f4e9a";
constexpr const char* GridColour = "#d4d4d4";
constexpr const char* InkColour = "#222222";

std::string N(double value)
{
    return FixedText(value, 1);
}

// The step of 1, 2 or 5 times a power of ten that splits span into at most count parts.
double NiceStep(double span, int count)
{
    // A span of 2200 in 8 parts gives raw 275 and power 100; 100 and 200 are too small, so the
    // step is 500. A raw value of 700 passes even 500 and falls through to 1000. The span must be
    // above zero, since its logarithm is taken.
    const double raw = span / static_cast<double>(count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * power >= raw) {
            return multiple * power;
        }
    }
    return 10.0 * power;
}

// Maps values to drawing coordinates. xTo must differ from xFrom and yLimit must not be zero, as
// both are divided by; ErrorChart's margin keeps the x range from being empty.
struct Plot
{
    double xFrom;
    double xTo;
    double yLimit; // the y axis runs from -yLimit to +yLimit

    double X(double value) const
    {
        return Left + (value - xFrom) / (xTo - xFrom) * (Width - Left - Right);
    }
    double Y(double value) const
    {
        // SVG's y grows downwards, so the value is subtracted from the limit: +yLimit lands at 48,
        // zero at 188 and -yLimit at 328.
        return Top + (yLimit - value) / (2.0 * yLimit) * (Height - Top - Bottom);
    }
};

struct Mark
{
    double x;
    double error;
    bool fails;
};

class Svg
{
public:
    void Line(double x1, double y1, double x2, double y2, const char* colour, double width)
    {
        m_text += "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" +
                  N(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + N(width) + "\"/>\n";
    }
    // Both strings go into the markup unchanged. The extra attributes follow directly after a
    // closing quote, so they must begin with a space.
    void Text(double x, double y, const std::string& text, const char* anchor,
              const std::string& extra = {})
    {
        m_text += "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"" + anchor + "\"" +
                  extra + ">" + text + "</text>\n";
    }
    void Dot(double x, double y)
    {
        m_text += "<circle cx=\"" + N(x) + "\" cy=\"" + N(y) + "\" r=\"4.5\" fill=\"" + PassColour +
                  "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n";
    }
    void Cross(double x, double y, const char* colour)
    {
        // Two strokes in a single path, each running 5 units either way from the centre, so the
        // cross is centred on the reading just as a dot is.
        constexpr double r = 5.0;
        m_text += "<path d=\"M" + N(x - r) + " " + N(y - r) + "L" + N(x + r) + " " + N(y + r) +
                  "M" + N(x - r) + " " + N(y + r) + "L" + N(x + r) + " " + N(y - r) +
                  "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2.5\"/>\n";
    }
    void Diamond(double x, double y, const char* colour)
    {
        constexpr double r = 6.5;
        m_text += "<path d=\"M" + N(x) + " " + N(y - r) + "L" + N(x + r) + " " + N(y) + "L" + N(x) +
                  " " + N(y + r) + "L" + N(x - r) + " " + N(y) + "Z\" fill=\"#ffffff\" " +
                  "fill-opacity=\"0.6\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
    }
    void Raw(const std::string& text) { m_text += text; }
    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

// The upper edge of the band, left to right; the lower edge is its mirror.
std::vector<std::pair<double, double>> BandEdge(const std::vector<const Row*>& rows,
                                                const Plot& plot)
{
    std::vector<std::pair<double, double>> edge;
    // The band starts at the plot's left edge with the first row's tolerance, so it reaches past
    // the first point. Rows must be sorted by point and not empty.
    edge.emplace_back(plot.xFrom, rows.front()->tolerance);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Two corners at the same x make a vertical step. Tolerance 20 at 1000 and 30 at 1500
            // gives (1000, 20), (1500, 20), (1500, 30).
            edge.emplace_back(rows[i]->pointValue, rows[i - 1]->tolerance);
        }
        edge.emplace_back(rows[i]->pointValue, rows[i]->tolerance);
    }
    edge.emplace_back(plot.xTo, rows.back()->tolerance);
    return edge;
}

void DrawBand(Svg& svg, const std::vector<const Row*>& rows, const Plot& plot)
{
    const auto edge = BandEdge(rows, plot);
    std::string points;
    for (const auto& [x, tolerance] : edge) {
        points += N(plot.X(x)) + "," + N(plot.Y(tolerance)) + " ";
    }
    // Goes back from right to left with the tolerance negated, so that the outline closes round
    // the band instead of crossing itself.
    for (auto at = edge.rbegin(); at != edge.rend(); ++at) {
        points += N(plot.X(at->first)) + "," + N(plot.Y(-at->second)) + " ";
    }
    // Drops the blank after the last pair; there is always one, because the edge has at least its
    // two end points.
    points.pop_back();
    svg.Raw("<polygon points=\"" + points + "\" fill=\"" + BandColour +
            "\" fill-opacity=\"0.16\" stroke=\"" + BandColour + "\" stroke-width=\"1\"/>\n");
}

void DrawAxes(Svg& svg, const Plot& plot, const std::string& xTitle, const std::string& yTitle)
{
    const double xStep = NiceStep(plot.xTo - plot.xFrom, 8);
    const double yStep = NiceStep(2.0 * plot.yLimit, 8);
    const double bottom = Height - Bottom;
    // Counted in whole steps, so no rounding error builds up along the axis.
    for (double k = std::ceil(plot.xFrom / xStep); k * xStep <= plot.xTo; ++k) {
        const double x = k * xStep;
        svg.Line(plot.X(x), Top, plot.X(x), bottom, GridColour, 1);
        svg.Text(plot.X(x), bottom + 16, FigureText(x), "middle");
    }
    // Starts as many whole steps below zero as fit, so zero is always one of the grid lines.
    for (double k = -std::floor(plot.yLimit / yStep); k * yStep <= plot.yLimit; ++k) {
        const double y = k * yStep;
        svg.Line(Left, plot.Y(y), Width - Right, plot.Y(y), GridColour, 1);
        svg.Text(Left - 6, plot.Y(y) + 4, FigureText(y), "end");
    }
    // Drawn after the grid, so the darker zero line covers the grey one at the same height.
    svg.Line(Left, plot.Y(0), Width - Right, plot.Y(0), InkColour, 1.2);
    svg.Raw("<rect x=\"" + N(Left) + "\" y=\"" + N(Top) + "\" width=\"" + N(Width - Left - Right) +
            "\" height=\"" + N(bottom - Top) + "\" fill=\"none\" stroke=\"" + InkColour +
            "\" stroke-width=\"1\"/>\n");
    svg.Text((Left + Width - Right) / 2, Height - 12, xTitle, "middle");
    const double middle = (Top + bottom) / 2;
    // The rotation turns the text about its own anchor point, so the title reads upwards while
    // staying centred on the plot's height.
    svg.Text(18, middle, yTitle, "middle", " transform=\"rotate(-90 18 " + N(middle) + ")\"");
}

void DrawLegend(Svg& svg, bool hysteresis)
{
    const double y = 22;
    // x moves along by fixed widths, not by measured text, so a longer label needs a larger step
    // after it. The hysteresis entry comes last and can be left out without moving the others.
    double x = Left;
    svg.Raw("<rect x=\"" + N(x) + "\" y=\"" + N(y - 9) + "\" width=\"18\" height=\"12\" fill=\"" +
            BandColour + "\" fill-opacity=\"0.16\" stroke=\"" + BandColour +
            "\" stroke-width=\"1\"/>\n");
    svg.Text(x + 24, y + 1, "tolerance", "start");
    x += 110;
    svg.Dot(x + 6, y - 3);
    svg.Text(x + 16, y + 1, "reading, PASS", "start");
    x += 130;
    svg.Cross(x + 6, y - 3, FailColour);
    svg.Text(x + 16, y + 1, "reading, FAIL", "start");
    if (hysteresis) {
        x += 130;
        svg.Diamond(x + 6, y - 3, HysteresisColour);
        svg.Text(x + 18, y + 1,
                 "hysteresis: down - up, band \u00b1" + FigureText(HysteresisToleranceFeet),
                 "start");
    }
}

std::vector<Mark> ReadingMarks(const std::vector<const Row*>& rows)
{
    std::vector<Mark> marks;
    for (const Row* row : rows) {
        // A row without a result has no error to draw and leaves no mark, though its tolerance
        // still shapes the band.
        if (row->result) {
            marks.push_back({row->pointValue, *row->result, row->verdict == Verdict::Fail});
        }
    }
    return marks;
}

// A hysteresis reading is graded as its difference from the scale-error reading on the way up,
// so that difference is what is drawn, against the hysteresis band, not the scale error's.
std::vector<Mark> HysteresisMarks(const Sheet& sheet)
{
    std::vector<Mark> marks;
    // A sheet without this section gives no marks, so the caller need not ask for the sheet's kind
    // first.
    if (const Section* section = FindSection(sheet, Test::Hysteresis)) {
        for (const Row& row : section->rows) {
            if (row.result) {
                marks.push_back({row.pointValue, *row.result, row.verdict == Verdict::Fail});
            }
        }
    }
    return marks;
}

// The hysteresis band: the same tolerance at every altitude, outlined across the whole plot.
void DrawHysteresisBand(Svg& svg, const Plot& plot)
{
    // The positive tolerance has the smaller y, so it gives the rectangle's top edge, and the
    // height comes out positive as SVG requires.
    const double top = plot.Y(HysteresisToleranceFeet);
    svg.Raw("<rect x=\"" + N(Left) + "\" y=\"" + N(top) + "\" width=\"" + N(Width - Left - Right) +
            "\" height=\"" + N(plot.Y(-HysteresisToleranceFeet) - top) +
            "\" fill=\"none\" stroke=\"" + HysteresisColour +
            "\" stroke-width=\"1.2\" stroke-dasharray=\"6,4\"/>\n");
}

} // namespace

// Every kind other than Airspeed maps to the scale test; a sheet without that section is then
// turned away by ErrorChart, which returns an empty text.
Test ChartedTest(SheetKind kind)
{
    return kind == SheetKind::Airspeed ? Test::Airspeed : Test::Scale;
}

std::string ErrorChart(const Sheet& sheet)
{
    const bool altimeter = sheet.kind == SheetKind::Altimeter;
    const Section* section = FindSection(sheet, ChartedTest(sheet.kind));
    if (section == nullptr || section->rows.empty()) {
        return {};
    }
    // Pointers are sorted rather than rows, so the sheet keeps its own order. The band needs
    // ascending points, and the axis ends are taken from the first and last.
    std::vector<const Row*> rows;
    for (const Row& row : section->rows) {
        rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row* a, const Row* b) { return a->pointValue < b->pointValue; });
    const std::vector<Mark> readings = ReadingMarks(rows);
    const std::vector<Mark> hysteresis = HysteresisMarks(sheet);

    // The largest tolerance or absolute error sets the scale. An altimeter starts from the
    // hysteresis tolerance, so the dashed band fits even when every other figure is smaller.
    double extent = altimeter ? HysteresisToleranceFeet : 0.0;
    for (const Row* row : rows) {
        extent = std::max(extent, row->tolerance);
    }
    for (const auto* marks : {&readings, &hysteresis}) {
        for (const Mark& mark : *marks) {
            extent = std::max(extent, std::fabs(mark.error));
        }
    }
    const double low = rows.front()->pointValue;
    const double high = rows.back()->pointValue;
    // The margin is 3% of the range: points from -1000 to 10000 give 330. The range counts as at
    // least a tenth of the highest point, so a lone point at 1000 still gets a margin of 3 and the
    // x axis has a width.
    const double margin = std::max(high - low, std::max(1.0, std::fabs(high)) * 0.1) * 0.03;
    const double yStep = NiceStep(2.0 * extent * 1.1, 8);
    // The limit is rounded up to a whole step. An extent of 100 with its 10% headroom gives about
    // 110, a step of 50 and a limit of 150, so the outermost grid lines fall on the frame.
    const Plot plot{low - margin, high + margin, std::ceil(extent * 1.1 / yStep) * yStep};

    const std::string unit = altimeter ? sheet.altitudeUnitName : sheet.airspeedUnitName;
    const std::string title =
        altimeter ? "Scale error against altitude" : "Airspeed error against airspeed";
    Svg svg;
    svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
            "width=\"" +
            N(Width) + "\" height=\"" + N(Height) + "\" viewBox=\"0 0 " + N(Width) + " " +
            N(Height) +
            "\" font-family=\"Liberation Sans, Arial, Helvetica, sans-serif\" font-size=\"12\" "
            "fill=\"" +
            InkColour + "\">\n");
    svg.Raw("<title>" + title + "</title>\n");
    svg.Raw("<desc>The error of each reading against its test point, inside the tolerance band "
            "(a step envelope: between points the tolerance of the point below holds); dots "
            "pass, crosses fail" +
            std::string(altimeter ? "; diamonds are the hysteresis readings' differences from the "
                                    "readings on the way up, inside the dashed hysteresis band"
                                  : "") +
            ".</desc>\n");
    // SVG has no background of its own; without this rectangle whatever lies behind the chart
    // would show through.
    svg.Raw("<rect x=\"0\" y=\"0\" width=\"" + N(Width) + "\" height=\"" + N(Height) +
            "\" fill=\"#ffffff\"/>\n");
    DrawBand(svg, rows, plot);
    if (altimeter) {
        DrawHysteresisBand(svg, plot);
    }
    DrawAxes(svg, plot, (altimeter ? "Altitude (" : "Airspeed (") + unit + ")",
             "Error (" + unit + ")");
    // The hysteresis marks go first, so where the two coincide the reading's dot or cross stays
    // visible on top. A failed diamond changes only its colour, not its shape.
    for (const Mark& mark : hysteresis) {
        svg.Diamond(plot.X(mark.x), plot.Y(mark.error), mark.fails ? FailColour : HysteresisColour);
    }
    for (const Mark& mark : readings) {
        if (mark.fails) {
            svg.Cross(plot.X(mark.x), plot.Y(mark.error), FailColour);
        } else {
            svg.Dot(plot.X(mark.x), plot.Y(mark.error));
        }
    }
    DrawLegend(svg, altimeter);
    svg.Raw("</svg>\n");
    return svg.Str();
}

} // namespace sheets
