// The tables the commands print, read back from each format into headings and rows of cells, so
// that a test compares figures, not layout.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace cli_tables {

// What the commands print, read back: headings ("Pstat (inHg)") and rows of cells.
struct Parsed
{
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;

    std::string Cell(std::size_t row, const std::string& heading) const
    {
        for (std::size_t i = 0; i < headings.size(); ++i) {
            if (headings[i] == heading && row < rows.size() && i < rows[row].size()) {
                return rows[row][i];
            }
        }
        ADD_FAILURE() << "no cell " << heading << " in row " << row;
        return {};
    }
};

std::vector<std::string> Split(const std::string& text, char separator);
std::string Trim(const std::string& text);
Parsed ParseCsv(const std::string& text);
Parsed ParseMarkdown(const std::string& text);
Parsed ParseText(const std::string& text);
Parsed ParseJson(const std::string& text);

} // namespace cli_tables
