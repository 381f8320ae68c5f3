/*
 * Turns a printed table back into headings and cells, all kept as strings so that formats can be
 * compared digit for digit. The CSV reader is a small state machine, the Markdown and text readers
 * work line by line, and the JSON reader goes over its input twice: as a document for the column
 * order and types, and through an event handler for the digits as written. Layout faults are
 * reported with EXPECT, which fails the calling test but lets the parser go on and return what it
 * has read.
 */
#include "parsed_tables.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace cli_tables {

namespace {

// Collects each row as pairs of column name and cell text while the JSON is parsed. A key arrives
// before its value, so m_key names the cell that follows. A callback that returns false ends the
// parse and makes sax_parse return false; booleans, binary values and syntax errors do so.
class RawRows : public nlohmann::json_sax<nlohmann::json>
{
public:
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;

    bool null() override { return Cell(""); }
    bool boolean(bool) override { return false; }
    // JSON integers have no plus sign or leading zeros, so apart from -0 the value gives back the
    // digits as written.
    bool number_integer(number_integer_t value) override { return Cell(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Cell(std::to_string(value)); }
    // Takes the number's text, not its value: 20.5770 would otherwise come back as 20.577.
    bool number_float(number_float_t, const string_t& text) override { return Cell(text); }
    bool string(string_t& text) override { return Cell(text); }
    bool binary(binary_t&) override { return false; }
    // Objects only count: the document is at depth 1, each row (inside "rows") at 2.
    bool start_object(std::size_t) override
    {
        // The units object is at depth 2 as well; m_inRows keeps it from being taken for a row. A
        // row without cells still gets its entry, so row counts stay comparable.
        if (++m_depth == 2 && m_inRows) {
            rows.emplace_back();
        }
        return true;
    }
    bool key(string_t& name) override
    {
        m_key = name;
        // Only top-level keys switch this, so a column that happened to be called "rows" would
        // change nothing.
        if (m_depth == 1) {
            m_inRows = name == "rows";
        }
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    bool Cell(const std::string& text)
    {
        // Values outside the rows are passed over without stopping the parse. At this depth
        // start_object has already added the row that back() refers to.
        if (m_depth == 2 && m_inRows) {
            rows.back().emplace_back(m_key, text);
        }
        return true;
    }
    int m_depth = 0;
    bool m_inRows = false;
    std::string m_key;
};

} // namespace

// Empty pieces in the middle are kept, but a separator at the end adds none: "a||b" gives three
// pieces, "a\n" just one.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, separator)) {
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Without this return, substr would be given npos as its start and throw.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// RFC 4180: quoted fields may hold commas, doubled quotes and line ends.
Parsed ParseCsv(const std::string& text)
{
    // There is always one open record at the back, and each line end closes it and opens the next.
    // Text that ends properly therefore leaves an empty one over, which is dropped after the loop.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one, and the extra step skips its second half: "a""b" in
            // quotes reads as a"b. A single one closes the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            // Only '\n' ends a record; a '\r' before it would stay in the last field.
            records.back().push_back(field);
            field.clear();
            records.emplace_back();
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(records.back().empty() && field.empty()) << "the last line has no line end";
    records.pop_back();
    Parsed parsed;
    if (!records.empty()) {
        parsed.headings = records.front();
        parsed.rows.assign(records.begin() + 1, records.end());
    }
    return parsed;
}

Parsed ParseMarkdown(const std::string& text)
{
    Parsed parsed;
    const std::vector<std::string> lines = Split(text, '\n');
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        EXPECT_TRUE(line.size() >= 2 && line.front() == '|' && line.back() == '|') << line;
        std::vector<std::string> cells;
        // The outer bars are cut off first, so "| a | b |" splits into " a " and " b ". An empty
        // last cell survives only because of the blanks around it, as Split drops an empty piece
        // at the end.
        for (const std::string& cell : Split(line.substr(1, line.size() - 2), '|')) {
            cells.push_back(Trim(cell));
        }
        if (n == 0) {
            parsed.headings = cells;
        } else if (n == 1) {
            for (const std::string& cell : cells) {
                EXPECT_EQ(cell, "---:");
            }
        } else {
            parsed.rows.push_back(cells);
        }
    }
    return parsed;
}

// Headings are separated by at least two blanks, cells by at least one (they hold none), and
// every column is right-aligned: all its lines end at the same place.
Parsed ParseText(const std::string& text)
{
    Parsed parsed;
    const std::vector<std::string> lines = Split(text, '\n');
    EXPECT_GE(lines.size(), 2u);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Lengths are in bytes, so this holds for tables of plain ASCII.
        EXPECT_EQ(lines[n].size(), lines[0].size()) << "line " << n << " is not aligned";
        if (n == 1) {
            EXPECT_EQ(lines[1].find_first_not_of("- "), std::string::npos);
            continue;
        }
        std::vector<std::string> cells;
        std::size_t at = lines[n].find_first_not_of(' ');
        while (at != std::string::npos) {
            // A heading may contain single blanks, as in "Pdin ref (inHg)", so only two in a row
            // end it. An empty cell would leave no trace here and shift the rest of its row to the
            // left.
            const std::size_t end = n == 0 ? lines[n].find("  ", at) : lines[n].find(' ', at);
            cells.push_back(lines[n].substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? end : lines[n].find_first_not_of(' ', end);
        }
        if (n == 0) {
            parsed.headings = cells;
        } else {
            parsed.rows.push_back(cells);
        }
    }
    return parsed;
}

// The cells of the rows as they stand in the JSON text: a number's own digits (which a double
// would lose), a string's characters, null as empty.

// Every cell must be a JSON number or null, and is read back as the text the JSON spells.
Parsed ParseJson(const std::string& text)
{
    // The ordered variant keeps the columns as printed; plain json would sort them by name.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    RawRows raw;
    EXPECT_TRUE(nlohmann::json::sax_parse(text, &raw));
    Parsed parsed;
    std::vector<std::string> names;
    for (const auto& [name, unit] : document.at("units").items()) {
        names.push_back(name);
        parsed.headings.push_back(unit.is_null() ? name
                                                 : name + " (" + unit.get<std::string>() + ")");
    }
    EXPECT_EQ(raw.rows.size(), document.at("rows").size());
    for (const auto& row : raw.rows) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // A cell beyond the last column is compared with an empty name and so fails.
            EXPECT_EQ(row[i].first, i < names.size() ? names[i] : "") << "columns out of order";
            cells.push_back(row[i].second);
        }
        parsed.rows.push_back(cells);
    }
    for (const auto& row : document.at("rows")) {
        EXPECT_EQ(row.size(), names.size());
        for (const auto& cell : row) {
            // The event handler gives a number and a string of the same characters as the same
            // text, so the types are checked on the document.
            EXPECT_TRUE(cell.is_number() || cell.is_null()) << cell;
        }
    }
    return parsed;
}

} // namespace cli_tables
