/*
 * Lists the differences between two laid-out sheets as pairs of texts. Changes walks the title,
 * record lines, conditions, sections and overall verdict in turn, and each comparison ends in
 * Compare, which appends to one shared list only when the texts differ. Lines are matched by
 * label, sections by title, rows by point and cells by column name, not by position, so a moved
 * item is no change. Whatever one side lacks is treated as empty text.
 */
#include "sheets/changes.h"

#include <algorithm>
#include <map>
#include <optional>

namespace sheets {

namespace {

constexpr const char* Nothing = "(none)";

// Applied only after the raw texts have been compared, so the placeholder affects what is shown
// and not what counts as a change.
std::string Shown(const std::string& text)
{
    return text.empty() ? std::string(Nothing) : text;
}

void Compare(std::vector<SheetChange>& changes, const std::string& what, const std::string& before,
             const std::string& after)
{
    if (before != after) {
        changes.push_back({what, Shown(before), Shown(after)});
    }
}

// Labelled lines matched by their label: a line one sheet lacks reads as empty there.
void CompareLines(std::vector<SheetChange>& changes, const std::vector<LaidLine>& before,
                  const std::vector<LaidLine>& after)
{
    // The first line with the label is taken, and a missing label gives an empty text. A line that
    // is absent on one side and blank on the other is thus no change.
    const auto textOf = [](const std::vector<LaidLine>& lines, const std::string& label) {
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const LaidLine& line) { return line.label == label; });
        return found == lines.end() ? std::string() : found->text;
    };
    for (const LaidLine& line : after) {
        Compare(changes, line.label, textOf(before, line.label), line.text);
    }
    // The first loop has dealt with every label in after, so only labels found solely in before
    // are left; without the test, shared lines would be reported twice.
    for (const LaidLine& line : before) {
        if (std::none_of(after.begin(), after.end(),
                         [&](const LaidLine& kept) { return kept.label == line.label; })) {
            Compare(changes, line.label, line.text, {});
        }
    }
}

// The unit is part of the name, so a column whose unit differs between the sheets counts as two
// columns: one emptied, one filled.
std::string ColumnName(const LaidColumn& column)
{
    return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

// The cells a correction may change by hand: the readings and the row's verdict, by column.
std::map<std::string, std::string> ReadCells(const LaidSection& section, const LaidRow& row)
{
    std::map<std::string, std::string> cells;
    // Stops at the shorter of the two lists, so a row with fewer cells than the section has
    // columns is not read past its end.
    for (std::size_t c = 0; c < section.columns.size() && c < row.cells.size(); ++c) {
        const LaidColumn& column = section.columns[c];
        if (ReadingOf(column.id) != 0 || column.id == ColumnId::Verdict) {
            cells[ColumnName(column)] = row.cells[c];
        }
    }
    return cells;
}

const LaidSection* SectionOf(const LaidSheet& laid, const std::string& title)
{
    const auto found =
        std::find_if(laid.sections.begin(), laid.sections.end(),
                     [&](const LaidSection& section) { return section.title == title; });
    return found == laid.sections.end() ? nullptr : &*found;
}

// Accepts a null section so that CompareSection can ask both sides without checking. A row found
// therefore implies a section, which CompareRow relies on when it dereferences both.
const LaidRow* RowOf(const LaidSection* section, const std::string& point)
{
    if (section == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(section->rows.begin(), section->rows.end(),
                                    [&](const LaidRow& row) { return row.point == point; });
    return found == section->rows.end() ? nullptr : &*found;
}

void CompareRow(std::vector<SheetChange>& changes, const std::string& title,
                const std::string& point, const LaidSection* beforeSection, const LaidRow* before,
                const LaidSection* afterSection, const LaidRow* after)
{
    const std::map<std::string, std::string> was = before == nullptr
                                                       ? std::map<std::string, std::string>()
                                                       : ReadCells(*beforeSection, *before);
    const std::map<std::string, std::string> is =
        after == nullptr ? std::map<std::string, std::string>() : ReadCells(*afterSection, *after);
    // With title "Scale error" and point "1000" this gives "Scale error, 1000"; a row without a
    // point is named by its section alone.
    const std::string where = point.empty() ? title : title + ", " + point;
    const auto valueIn = [](const std::map<std::string, std::string>& cells,
                            const std::string& column) {
        const auto found = cells.find(column);
        return found == cells.end() ? std::string() : found->second;
    };
    // The columns in the order the sheet that has them shows them.
    const LaidSection* order = afterSection != nullptr ? afterSection : beforeSection;
    std::vector<std::string> columns;
    // The second pass adds columns only the older section has, after the newer one's. When the
    // newer section is missing, both entries are the same section and the search for the name
    // keeps columns from being listed twice.
    for (const LaidSection* section : {order, beforeSection}) {
        if (section == nullptr) {
            continue;
        }
        for (const LaidColumn& column : section->columns) {
            const std::string name = ColumnName(column);
            if ((is.contains(name) || was.contains(name)) &&
                std::find(columns.begin(), columns.end(), name) == columns.end()) {
                columns.push_back(name);
            }
        }
    }
    for (const std::string& column : columns) {
        Compare(changes, where + ": " + column, valueIn(was, column), valueIn(is, column));
    }
}

void CompareSection(std::vector<SheetChange>& changes, const std::string& title,
                    const LaidSection* before, const LaidSection* after)
{
    std::vector<std::string> points;
    // Collects the newer section's points first, then those only the older one has, so dropped
    // rows come last. A null section, for one added or removed whole, contributes none.
    for (const LaidSection* section : {after, before}) {
        if (section == nullptr) {
            continue;
        }
        for (const LaidRow& row : section->rows) {
            if (std::find(points.begin(), points.end(), row.point) == points.end()) {
                points.push_back(row.point);
            }
        }
    }
    for (const std::string& point : points) {
        CompareRow(changes, title, point, before, RowOf(before, point), after, RowOf(after, point));
    }
}

} // namespace

std::vector<SheetChange> Changes(const LaidSheet& before, const LaidSheet& after)
{
    std::vector<SheetChange> changes;
    Compare(changes, "Sheet", before.title, after.title);
    CompareLines(changes, before.record, after.record);
    CompareLines(changes, before.conditions, after.conditions);
    for (const LaidSection& section : after.sections) {
        CompareSection(changes, section.title, SectionOf(before, section.title), &section);
    }
    // Sections that are gone from the newer sheet follow all the others; comparing against null
    // reports each of their filled readings and verdicts as becoming "(none)".
    for (const LaidSection& section : before.sections) {
        if (SectionOf(after, section.title) == nullptr) {
            CompareSection(changes, section.title, &section, nullptr);
        }
    }
    Compare(changes, "Overall verdict", std::string(OverallWord(before.overall)),
            std::string(OverallWord(after.overall)));
    return changes;
}

std::string ChangeLine(const SheetChange& change)
{
    return change.what + ": " + change.before + " -> " + change.after;
}

} // namespace sheets
