// What the table-printing commands produce and how it is written: a table of texts with named
// columns and their units, rendered as an aligned text table, CSV, JSON or a markdown table,
// and written whole to standard output or to a file only once everything has succeeded.
// In JSON a figure is a number written with the very digits the other formats show.
#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Exit statuses of every command: bad arguments (nothing written), output not written.
inline constexpr int UsageStatus = 2;
inline constexpr int WriteFailureStatus = 1;
// A fault of the pressure controller or its link (controller commands).
inline constexpr int ControllerFault = 1;

// A fault in the arguments found after they were parsed; the message names it for the user.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Column
{
    std::string name;
    std::string unit;     // empty for Mach, which has none
    bool text = false;    // words, not figures: aligned left where a format aligns, strings in JSON
    std::string key = {}; // the JSON key, when it is not the name
};

struct Table
{
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows; // one text per column, leading blanks trimmed
    // Said on standard error once the table is written (values held at the window's limits);
    // each a sentence without the program's name.
    std::vector<std::string> notes;
};

// Rows of texts packed into one text, each cell ending where the next begins: a table of a
// hundred thousand rows is then a few blocks of memory, not a string for each of its cells.
class PackedRows
{
public:
    // Room for rows of columns cells, of about bytes each.
    void Reserve(std::size_t rows, std::size_t columns, std::size_t bytes);
    void Add(const std::vector<std::string>& cells);
    void Add(const std::vector<std::string_view>& cells);
    std::size_t size() const { return m_rowEnds.size(); }
    // The cell, or the empty text past the end of its row.
    std::string_view Cell(std::size_t row, std::size_t column) const;

private:
    void AddCell(std::string_view cell);
    void EndRow() { m_rowEnds.push_back(m_cellEnds.size()); }

    std::string m_text;
    std::vector<std::size_t> m_cellEnds; // where each cell ends in m_text
    std::vector<std::size_t> m_rowEnds;  // where each row's cells end in m_cellEnds
};

// Builds a table row by row. A column marked comparable is followed, when references are
// asked for, by "NAME ref" (the exact relations' value) and "NAME diff" (shown minus it).
class TableBuilder
{
public:
    struct Field
    {
        std::string name;
        std::string unit;
        bool comparable = false;
    };
    TableBuilder(std::vector<Field> fields, bool withReference);

    bool WithReference() const { return m_withReference; }
    void Reserve(std::size_t rows) { m_table.rows.reserve(rows); }
    // One text per column; references holds one value per comparable column, in order, and is
    // ignored without references.
    void AddRow(const std::vector<std::string>& texts, const std::vector<double>& references);
    void AddNote(std::string note) { m_table.notes.push_back(std::move(note)); }
    Table Take() { return std::move(m_table); }

private:
    std::vector<Field> m_fields;
    bool m_withReference;
    Table m_table;
};

// The reference value and the difference as texts: six significant digits, and at least two
// decimals more than the shown text has, so the difference is not lost in its rounding.
struct ComparedTexts
{
    std::string reference;
    std::string difference;
};
ComparedTexts Compare(std::string_view shown, double reference);

// value with at least significant significant digits, and no fewer decimals than shown has:
// a figure the window rounds too coarsely, given in full.
std::string SignificantText(double value, std::string_view shown, int significant);

enum class Format
{
    Text,
    Csv,
    Json,
    Markdown,
};
// The option spellings, in the order of Format.
const std::vector<std::string>& FormatNames();
Format FormatNamed(std::string_view name);

std::string Render(const Table& table, Format format);
// The same for a table of columns whose rows are packed.
std::string Render(const std::vector<Column>& columns, const PackedRows& rows, Format format);

// JSON texts written by hand, so that a figure keeps the digits shown: a text as a JSON string
// (any byte a user typed is replaced rather than refused); a plain number in JSON's spelling,
// every digit after the first significant one kept ("+.50" gives "0.50"), or nothing for any
// other text; and a table cell as null when empty, else as a number when it is one, else a
// string.
std::string JsonString(const std::string& text);
std::optional<std::string> JsonNumber(std::string_view text);
std::string JsonValue(const std::string& cell);

// A file a command reads, by the option that names it ("--readings").
struct InputFile
{
    std::string option;
    std::string path;
};
// Throws UsageError when output is one of inputs, by device and inode or by the same path, so
// that a command never writes over what it reads.
void RefuseOutputOverInput(const std::string& output, const std::vector<InputFile>& inputs);

// Writes text to the file at path, or to out when path is empty. A failure is named on err
// and gives WriteFailureStatus; success gives 0.
int Deliver(const std::string& text, const std::string& path, std::ostream& out, std::ostream& err);

// The options every table-printing command shares.
struct OutputOptions
{
    std::string format = "text";
    std::string file;
    bool reference = false;
    bool quiet = false; // no notes
};

} // namespace cli
