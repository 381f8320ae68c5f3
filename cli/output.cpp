/*
 * Turns a table of texts into one finished string in the asked format, then writes it whole to
 * standard output or a file. Both Render overloads meet in RenderRows, whose templates need just
 * size() and Cell(row, column) from the rows, so a Table and PackedRows print alike. TableBuilder
 * fills a Table row by row, with Compare supplying the reference and difference cells, while
 * PackedRows is the compact store for long listings. RefuseOutputOverInput has to run before
 * Deliver, which empties the file as soon as it opens it.
 */
#include "cli/output.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sys/mman.h>

namespace cli {

namespace {

// A listing's buffer of a whole shop's archive, tens of megabytes, asked to be backed by huge
// pages where the system gives them on request: each 4 KiB page touched for the first time was a
// fault of its own, a third of the time of listing 100 000 records. Only advice: a system that
// gives none keeps small pages.
void AdviseHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
    if (bytes < 4 * Huge) {
        return;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to multiples of 2 MiB, so the advice never reaches
    // memory outside the buffer: one from 3 MiB to 13 MiB is advised from 4 MiB to 12 MiB.
    const std::uintptr_t begin = (start + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (start + bytes) & ~(Huge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

// Counts the digits right after the first point and stops at anything else: "20.5770" gives 4,
// "1.5e3" gives 1, and "5." gives 0.
int DecimalsOf(std::string_view text)
{
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    const std::size_t end = text.find_first_not_of("0123456789", point + 1);
    return static_cast<int>((end == std::string_view::npos ? text.size() : end) - point - 1);
}

// The columns a UTF-8 text takes on a terminal: one per character, not per byte, so that a
// "°", "±" or "—" keeps its column aligned.
std::size_t Columns(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// decimals, or more where value needs them to show significant digits; at most twelve.
int DecimalsFor(double value, int decimals, int significant)
{
    constexpr int mostDecimals = 12;
    // Zero has no logarithm and an infinity or NaN no magnitude, so these keep the decimals passed
    // in.
    if (value != 0.0 && std::isfinite(value)) {
        const auto magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // magnitude is the power of ten of the first digit. For six significant digits, 0.01234
        // has magnitude -2 and needs 6 - 1 + 2 = 7 decimals; 1234.5 has magnitude 3 and needs 2.
        decimals = std::max(decimals, significant - 1 - magnitude);
    }
    return std::clamp(decimals, 0, mostDecimals);
}

std::string Heading(const Column& column)
{
    return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

// A field with a comma, quote or line break is wrapped in quotes and its own quotes are doubled:
// say "hi" becomes "say ""hi""".
std::string CsvField(std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string MarkdownCell(std::string_view cell)
{
    std::string escaped;
    for (char c : cell) {
        if (c == '|') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// The rows of a Table, read as PackedRows are.
struct TableRows
{
    // A reference, not a copy: the table must outlive this adapter and the views Cell returns.
    const std::vector<std::vector<std::string>>& rows;
    std::size_t size() const { return rows.size(); }
    std::string_view Cell(std::size_t row, std::size_t column) const
    {
        const std::vector<std::string>& cells = rows[row];
        // A row shorter than the columns reads as empty at its end, as in PackedRows::Cell, so the
        // renderers need no length check.
        return column < cells.size() ? std::string_view(cells[column]) : std::string_view();
    }
};

// Goes over the rows twice, first for each column's width and then to write the lines. Padding
// goes in front of a cell, so cells end flush at the right.
template <typename Rows>
std::string RenderText(const std::vector<Column>& columns, const Rows& rows)
{
    const std::size_t count = columns.size();
    std::vector<std::string> headings;
    std::vector<std::size_t> widths;
    for (const Column& column : columns) {
        headings.push_back(Heading(column));
        widths.push_back(Columns(headings.back()));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < count; ++i) {
            widths[i] = std::max(widths[i], Columns(rows.Cell(r, i)));
        }
    }
    std::size_t lineLength = 1;
    for (std::size_t width : widths) {
        lineLength += width + 2;
    }
    std::string text;
    // Room for the rows plus the heading and the rule. Widths count characters, not bytes, so many
    // multi-byte characters can still make the text outgrow it.
    text.reserve(lineLength * (rows.size() + 2));
    AdviseHugePages(text.data(), text.capacity());
    const auto line = [&](auto cellAt) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view cell = cellAt(i);
            if (i > 0) {
                text += "  ";
            }
            text.append(widths[i] - std::min(widths[i], Columns(cell)), ' ');
            text += cell;
        }
        text += '\n';
    };
    line([&](std::size_t i) { return std::string_view(headings[i]); });
    // One run of dashes as long as the widest column, of which each column shows a prefix. With no
    // columns max_element returns the end, which must not be dereferenced.
    const std::string rule(widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()),
                           '-');
    line([&](std::size_t i) { return std::string_view(rule).substr(0, widths[i]); });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line([&](std::size_t i) { return rows.Cell(r, i); });
    }
    return text;
}

template <typename Rows> std::string RenderCsv(const std::vector<Column>& columns, const Rows& rows)
{
    std::string text;
    const auto line = [&](auto cellAt) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += CsvField(cellAt(i));
        }
        text += '\n';
    };
    line([&](std::size_t i) { return Heading(columns[i]); });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line([&](std::size_t i) { return rows.Cell(r, i); });
    }
    return text;
}

template <typename Rows>
std::string RenderMarkdown(const std::vector<Column>& columns, const Rows& rows)
{
    std::string text;
    const auto line = [&](auto cellAt) {
        text += '|';
        for (std::size_t i = 0; i < columns.size(); ++i) {
            text += ' ' + cellAt(i) + " |";
        }
        text += '\n';
    };
    line([&](std::size_t i) { return MarkdownCell(Heading(columns[i])); });
    // Figures right-aligned, as numbers are; words left.
    line([&](std::size_t i) { return std::string(columns[i].text ? ":---" : "---:"); });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line([&](std::size_t i) { return MarkdownCell(rows.Cell(r, i)); });
    }
    return text;
}

std::string JsonKey(const Column& column)
{
    return column.key.empty() ? column.name : column.key;
}

// Written by hand rather than through a JSON library: its numbers are doubles, which would
// drop the trailing zeros of "20.5770" that the window shows.
template <typename Rows>
std::string RenderJson(const std::vector<Column>& columns, const Rows& rows)
{
    std::string text = "{\n  \"units\": {";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        text += (i == 0 ? "\n    " : ",\n    ") + JsonString(JsonKey(column)) + ": " +
                (column.unit.empty() ? std::string("null") : JsonString(column.unit));
    }
    text += columns.empty() ? "},\n  \"rows\": [" : "\n  },\n  \"rows\": [";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        text += r == 0 ? "\n    {" : ",\n    {";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string cell(rows.Cell(r, i));
            // A word column stays a string even when it reads as a number (a serial "4471").
            const bool word = columns[i].text && !cell.empty();
            // An empty cell is null in word columns too, because word is false for it and
            // JsonValue takes over. The key matches the one under units, so a figure's unit can be
            // looked up by it.
            text += (i == 0 ? "\n      " : ",\n      ") + JsonString(JsonKey(columns[i])) + ": " +
                    (word ? JsonString(cell) : JsonValue(cell));
        }
        text += columns.empty() ? "}" : "\n    }";
    }
    text += rows.size() == 0 ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

template <typename Rows>
std::string RenderRows(const std::vector<Column>& columns, const Rows& rows, Format format)
{
    switch (format) {
    case Format::Csv:
        return RenderCsv(columns, rows);
    case Format::Json:
        return RenderJson(columns, rows);
    case Format::Markdown:
        return RenderMarkdown(columns, rows);
    case Format::Text:
        break;
    }
    return RenderText(columns, rows);
}

} // namespace

std::string JsonString(const std::string& text)
{
    // Typed texts may hold any byte; a replaced one is better than a thrown exception.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A plain number (an optional sign, digits with at most one point, an optional exponent) in
// JSON's spelling, every digit after the first significant one kept: "+.50" gives "0.50".
// Anything else gives nothing.
std::optional<std::string> JsonNumber(std::string_view text)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return text.substr(start, at - start);
    };
    std::string number;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-') {
            number += '-';
        }
        ++at;
    }
    // Traced for "-007.10": the sign gives "-", whole is "007" and shrinks to "7", fraction "10"
    // is kept entire, and the result is "-7.10". For "5." the fraction is empty and the point is
    // dropped.
    std::string_view whole = digits();
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits();
    }
    // One side of the point needs a digit, so "-" and "." are refused.
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    // JSON takes no leading zeros and no bare point.
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string_view::npos ? std::string_view("0") : whole.substr(firstDigit);
    number += whole;
    if (!fraction.empty()) {
        number += '.';
        number += fraction;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        number += text[at++];
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            number += text[at++];
        }
        const std::string_view exponent = digits();
        if (exponent.empty()) {
            return std::nullopt;
        }
        number += exponent;
    }
    // Anything left over makes the whole text no number; "12 kg" must not pass as 12.
    if (at != text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string JsonValue(const std::string& cell)
{
    if (cell.empty()) {
        return "null";
    }
    const std::optional<std::string> number = JsonNumber(cell);
    return number ? *number : JsonString(cell);
}

// Loops over m_fields because the parameter has been moved from. AddRow pushes its cells in the
// column order made here, name, ref, diff, so the two must change together.
TableBuilder::TableBuilder(std::vector<Field> fields, bool withReference)
    : m_fields(std::move(fields)), m_withReference(withReference)
{
    for (const Field& field : m_fields) {
        m_table.columns.push_back({field.name, field.unit});
        if (m_withReference && field.comparable) {
            m_table.columns.push_back({field.name + " ref", field.unit});
            m_table.columns.push_back({field.name + " diff", field.unit});
        }
    }
}

void TableBuilder::AddRow(const std::vector<std::string>& texts,
                          const std::vector<double>& references)
{
    std::vector<std::string> row;
    row.reserve(m_table.columns.size());
    // Counts comparable fields only, so it runs apart from i: with fields altitude and Mach, only
    // Mach comparable, references[0] belongs to Mach although its i is 1.
    std::size_t nextReference = 0;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string text = i < texts.size() ? core::Trimmed(texts[i]) : std::string();
        row.push_back(text);
        if (m_withReference && m_fields[i].comparable) {
            // A missing reference becomes NaN, for which Compare returns two empty texts, so the
            // row keeps its full number of cells.
            const double reference =
                nextReference < references.size() ? references[nextReference] : std::nan("");
            ++nextReference;
            ComparedTexts compared = Compare(text, reference);
            row.push_back(std::move(compared.reference));
            row.push_back(std::move(compared.difference));
        }
    }
    m_table.rows.push_back(std::move(row));
}

// The difference is taken from the shown text and so includes its rounding. Shown "20.58" against
// 20.57701 asks for 2 + 2 = 4 decimals, and six significant digits need 4 as well, so both texts
// are given 4 and the difference is about 0.0030.
ComparedTexts Compare(std::string_view shown, double reference)
{
    if (!std::isfinite(reference)) {
        return {};
    }
    constexpr int significant = 6;
    const int decimals = DecimalsFor(reference, DecimalsOf(shown) + 2, significant);
    return {core::FixedText(reference, decimals),
            core::FixedText(core::ParseNumber(shown) - reference, decimals)};
}

// For 0.012345 shown as "0.01" and four significant digits, the value gets 4 - 1 + 2 = 5 decimals
// instead of 2.
std::string SignificantText(double value, std::string_view shown, int significant)
{
    return core::FixedText(value, DecimalsFor(value, DecimalsOf(shown), significant));
}

const std::vector<std::string>& FormatNames()
{
    static const std::vector<std::string> names = {"text", "csv", "json", "markdown"};
    return names;
}

// The position in FormatNames is cast straight to Format, so both must keep the same order: "json"
// is at 2, as Format::Json is. An unknown name gives Text.
Format FormatNamed(std::string_view name)
{
    const auto& names = FormatNames();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? Format::Text
                                : static_cast<Format>(std::distance(names.begin(), found));
}

std::string Render(const Table& table, Format format)
{
    return RenderRows(table.columns, TableRows{table.rows}, format);
}

std::string Render(const std::vector<Column>& columns, const PackedRows& rows, Format format)
{
    return RenderRows(columns, rows, format);
}

// bytes is the estimate for a whole row, since it is multiplied by rows alone. The advice needs
// the buffers' addresses, so it follows the reservations.
void PackedRows::Reserve(std::size_t rows, std::size_t columns, std::size_t bytes)
{
    m_text.reserve(rows * bytes);
    m_cellEnds.reserve(rows * columns);
    m_rowEnds.reserve(rows);
    AdviseHugePages(m_text.data(), m_text.capacity());
    AdviseHugePages(m_cellEnds.data(), m_cellEnds.capacity() * sizeof(std::size_t));
}

void PackedRows::Add(const std::vector<std::string>& cells)
{
    for (const std::string& cell : cells) {
        AddCell(cell);
    }
    EndRow();
}

void PackedRows::Add(const std::vector<std::string_view>& cells)
{
    for (const std::string_view cell : cells) {
        AddCell(cell);
    }
    EndRow();
}

// A cell belongs to no row until EndRow records the count so far, so a run of these calls has to
// finish with it.
void PackedRows::AddCell(std::string_view cell)
{
    m_text += cell;
    m_cellEnds.push_back(m_text.size());
}

// With rows {a, bb} and {ccc}, m_cellEnds is 1, 3, 6 and m_rowEnds is 2, 3. Cell(1, 0) has first =
// 2, so it is cell 2 and spans bytes 3 to 6, "ccc". row must be below size(), and the view is good
// only until more rows are added.
std::string_view PackedRows::Cell(std::size_t row, std::size_t column) const
{
    const std::size_t first = row == 0 ? 0 : m_rowEnds[row - 1];
    if (column >= m_rowEnds[row] - first) {
        return {};
    }
    const std::size_t cell = first + column;
    const std::size_t begin = cell == 0 ? 0 : m_cellEnds[cell - 1];
    return std::string_view(m_text).substr(begin, m_cellEnds[cell] - begin);
}

void RefuseOutputOverInput(const std::string& output, const std::vector<InputFile>& inputs)
{
    if (output.empty()) {
        return;
    }
    for (const InputFile& input : inputs) {
        if (input.path.empty()) {
            continue;
        }
        // Given an error code, equivalent reports a failure through it instead of throwing. The
        // plain comparison of paths still catches the same name when the files can't be examined.
        std::error_code fault;
        // A path that names no file yet cannot be an input that was read.
        if (input.path == output || std::filesystem::equivalent(input.path, output, fault)) {
            throw UsageError("-o " + output + " is the file of " + input.option +
                             "; give another output file");
        }
    }
}

int Deliver(const std::string& text, const std::string& path, std::ostream& out, std::ostream& err)
{
    if (path.empty()) {
        out << text;
        // Output is buffered, so a full disk may show up only at the flush; the test has to come
        // after it.
        out.flush();
        if (!out) {
            err << "velmora-cli: standard output could not be written\n";
            return WriteFailureStatus;
        }
        return 0;
    }
    // Opening already empties an existing file, so its old content is gone even if the write then
    // fails.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file << text;
        // close() writes out what is still buffered and marks the stream as failed if it can't, so
        // the test below covers opening, writing and closing.
        file.close();
    }
    if (!file) {
        err << "velmora-cli: cannot write \"" << path << "\"\n";
        return WriteFailureStatus;
    }
    return 0;
}

} // namespace cli
