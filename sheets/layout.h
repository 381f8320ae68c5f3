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

// What a column shows, whatever its caption says in this section.
enum class ColumnId
{
    Point,
    SettingInUnit, // a barometric setting in the sheet's pressure unit, beside its inHg figure
    Target,
    ToSet,
    TotalTarget,
    TotalToSet,
    // What a controller applied, and that less the pressure to set: the row's static pressure
    // (an airspeed row's static line), and an airspeed row's total pressure.
    Applied,
    AppliedDifference,
    AppliedTotal,
    AppliedTotalDifference,
    AppliedRate, // what a controller moved the row at: a ramp, or a vertical rate as measured
    Published,
    FirstReading,
    SecondReading,
    SecondCode, // the encoder's output as its code's lines, beside the code's altitude
    Compared,   // hysteresis: the scale-error reading at the same altitude
    Result,
    Loss,
    NetLoss,
    LossRate,
    Tolerance,
    AllowedRate,
    Uncertainty,
    Ratio,
    Verdict,
    Note,
};

// Which reading a column takes: 1 the first, 2 the second, 0 none.
int ReadingOf(ColumnId id);

struct LaidColumn
{
    ColumnId id;
    std::string name;
    std::string unit; // empty for a ratio, a verdict or a note
};

struct LaidRow
{
    std::string point;              // the row's key text, empty for a test of one row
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
    bool hasVerdict = false; // false while the section has no rows of its own
    std::vector<LaidColumn> columns;
    std::vector<LaidRow> rows;
    std::string emptyText; // stands in for the rows when there are none
};

// A signature block of the printed record: who signs for what, with what is already known.
struct LaidSignature
{
    std::string role; // "Tested by"
    std::string name;
    std::string certificate;
    std::string date;
};

struct LaidSheet
{
    std::string title;
    std::string rule;                // what the test follows
    std::vector<std::string> alerts; // at the head of the record: a calibration out of date
    std::vector<LaidLine> record;
    std::vector<LaidLine> conditions;
    Overall overall = Overall::Incomplete;
    std::vector<LaidSection> sections;
    std::vector<std::string> warnings;
    std::vector<LaidSignature> signatures;
    // What every printed page repeats at its top below the aircraft, the serial and the date:
    // a signed record's number, signing time and hashes. Empty for a sheet.
    std::vector<std::string> pageHead;
    // Said after the signature blocks, in place of the lines to approve a record for service,
    // where the record does not support it. Empty for a sheet.
    std::string closing;
};

// A sheet without any reading is laid out as the form to fill in (LayOutForm), so that a blank
// sheet printed from any front end has a place for every reading.
LaidSheet LayOut(const Sheet& sheet);
// The sheet's first line: its title and the rule the test follows.
std::string FirstLine(const LaidSheet& laid);
// The sheet with a row and a column for every reading it takes, read yet or not: a reading's
// column shows even while no row has it, and the encoder section lists every altitude it may
// be read at. A row not read yet shows only its point and the verdict of no reading.
LaidSheet LayOutForm(const Sheet& sheet);

// text as valid UTF-8 without control characters: each bad byte or control becomes U+FFFD,
// a tab or line end a blank. Every user text passes through it before it is laid out.
std::string CleanText(std::string_view text);

} // namespace sheets
