// A sheet laid out for reading: the record and conditions as labelled lines, each section as
// titled columns of texts with each row's verdict. Every report writer (and a window) shows the
// same layout, so the formats cannot drift apart.
#pragma once

#include "sheets/sheet.h"

#include <string>
#include <vector>

namespace sheets {

struct LaidLine
{
    std::string label;
    std::string text;
};

struct LaidColumn
{
    std::string name;
    std::string unit; // empty for a ratio, a verdict or a note
    int reading = 0;  // 1 for the column of the first reading, 2 for the second's, else 0
};

struct LaidRow
{
    std::vector<std::string> cells; // one per column
    Verdict verdict = Verdict::None;
    bool warning = false; // the test uncertainty ratio is below the least one
};

struct LaidSection
{
    Test test;
    std::string title;
    std::string procedure; // how the readings are taken and the figure is made
    Overall overall = Overall::Incomplete;
    std::vector<LaidColumn> columns;
    std::vector<LaidRow> rows;
    std::size_t verdictColumn = 0;
    std::string emptyText; // stands in for the rows when there are none
};

struct LaidSheet
{
    std::string title;
    std::vector<LaidLine> record;
    std::vector<LaidLine> conditions;
    Overall overall = Overall::Incomplete;
    std::vector<LaidSection> sections;
    std::vector<std::string> warnings;
};

LaidSheet LayOut(const Sheet& sheet);

// text as valid UTF-8 without control characters: each bad byte or control becomes U+FFFD,
// a tab or line end a blank. Every user text passes through it before it is laid out.
std::string CleanText(std::string_view text);

} // namespace sheets
