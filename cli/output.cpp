#include "cli/output.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace cli {

namespace {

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
    if (value != 0.0 && std::isfinite(value)) {
        const auto magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        decimals = std::max(decimals, significant - 1 - magnitude);
    }
    return std::clamp(decimals, 0, mostDecimals);
}

std::string Heading(const Column& column)
{
    return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

std::string CsvField(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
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

std::string MarkdownCell(const std::string& cell)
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

std::string RenderText(const Table& table)
{
    const std::size_t count = table.columns.size();
    std::vector<std::string> headings;
    std::vector<std::size_t> widths;
    for (const Column& column : table.columns) {
        headings.push_back(Heading(column));
        widths.push_back(Columns(headings.back()));
    }
    for (const auto& row : table.rows) {
        for (std::size_t i = 0; i < count && i < row.size(); ++i) {
            widths[i] = std::max(widths[i], Columns(row[i]));
        }
    }
    std::size_t lineLength = 1;
    for (std::size_t width : widths) {
        lineLength += width + 2;
    }
    std::string text;
    text.reserve(lineLength * (table.rows.size() + 2));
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
    const std::string rule(widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()),
                           '-');
    line([&](std::size_t i) { return std::string_view(rule).substr(0, widths[i]); });
    for (const auto& row : table.rows) {
        line([&](std::size_t i) { return i < row.size() ? std::string_view(row[i]) : ""; });
    }
    return text;
}

std::string RenderCsv(const Table& table)
{
    std::string text;
    const auto line = [&](auto cellAt) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += CsvField(cellAt(i));
        }
        text += '\n';
    };
    line([&](std::size_t i) { return Heading(table.columns[i]); });
    for (const auto& row : table.rows) {
        line([&](std::size_t i) { return i < row.size() ? row[i] : std::string(); });
    }
    return text;
}

std::string RenderMarkdown(const Table& table)
{
    std::string text;
    const auto line = [&](auto cellAt) {
        text += '|';
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            text += ' ' + cellAt(i) + " |";
        }
        text += '\n';
    };
    line([&](std::size_t i) { return MarkdownCell(Heading(table.columns[i])); });
    // Figures right-aligned, as numbers are; words left.
    line([&](std::size_t i) { return std::string(table.columns[i].text ? ":---" : "---:"); });
    for (const auto& row : table.rows) {
        line([&](std::size_t i) { return i < row.size() ? MarkdownCell(row[i]) : std::string(); });
    }
    return text;
}

std::string JsonKey(const Column& column)
{
    return column.key.empty() ? column.name : column.key;
}

// Written by hand rather than through a JSON library: its numbers are doubles, which would
// drop the trailing zeros of "20.5770" that the window shows.
std::string RenderJson(const Table& table)
{
    std::string text = "{\n  \"units\": {";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        text += (i == 0 ? "\n    " : ",\n    ") + JsonString(JsonKey(column)) + ": " +
                (column.unit.empty() ? std::string("null") : JsonString(column.unit));
    }
    text += table.columns.empty() ? "},\n  \"rows\": [" : "\n  },\n  \"rows\": [";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        text += r == 0 ? "\n    {" : ",\n    {";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const std::string cell = i < row.size() ? row[i] : std::string();
            // A word column stays a string even when it reads as a number (a serial "4471").
            const bool word = table.columns[i].text && !cell.empty();
            text += (i == 0 ? "\n      " : ",\n      ") + JsonString(JsonKey(table.columns[i])) +
                    ": " + (word ? JsonString(cell) : JsonValue(cell));
        }
        text += table.columns.empty() ? "}" : "\n    }";
    }
    text += table.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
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
    std::string_view whole = digits();
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits();
    }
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
    std::size_t nextReference = 0;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string text = i < texts.size() ? core::Trimmed(texts[i]) : std::string();
        row.push_back(text);
        if (m_withReference && m_fields[i].comparable) {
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

std::string SignificantText(double value, std::string_view shown, int significant)
{
    return core::FixedText(value, DecimalsFor(value, DecimalsOf(shown), significant));
}

const std::vector<std::string>& FormatNames()
{
    static const std::vector<std::string> names = {"text", "csv", "json", "markdown"};
    return names;
}

Format FormatNamed(std::string_view name)
{
    const auto& names = FormatNames();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? Format::Text
                                : static_cast<Format>(std::distance(names.begin(), found));
}

std::string Render(const Table& table, Format format)
{
    switch (format) {
    case Format::Csv:
        return RenderCsv(table);
    case Format::Json:
        return RenderJson(table);
    case Format::Markdown:
        return RenderMarkdown(table);
    case Format::Text:
        break;
    }
    return RenderText(table);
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
        out.flush();
        if (!out) {
            err << "velmora-cli: standard output could not be written\n";
            return WriteFailureStatus;
        }
        return 0;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file << text;
        file.close();
    }
    if (!file) {
        err << "velmora-cli: cannot write \"" << path << "\"\n";
        return WriteFailureStatus;
    }
    return 0;
}

} // namespace cli
