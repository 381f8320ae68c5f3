// The record's fields, each described once: its place in Record, its key in sheet files (and the
// name of its box in the window's form), its command-line option and help, its label on the
// reports and in the form, and whether it is a calendar date. The command line's options, the
// sheet file, the reports' record lines and the form loop over it, so a new field is one row.
#pragma once

#include "sheets/sheet.h"

#include <array>
#include <string>
#include <string_view>

namespace sheets {

struct RecordField
{
    std::string Record::*member;
    std::string_view key;    // "instrumentSerial"
    std::string_view option; // "--instrument-serial"
    std::string_view label;  // "Instrument serial number"
    std::string_view help;   // the option's help
    bool date = false;       // a calendar date YYYY-MM-DD, or empty
};

// In the order the record is shown and written.
inline constexpr std::array<RecordField, 9> RecordFields = {{
    {&Record::aircraft, "aircraft", "--aircraft", "Aircraft",
     "Aircraft registration, for the record"},
    {&Record::instrumentPart, "instrumentPart", "--instrument-part", "Instrument part number",
     "Instrument part number"},
    {&Record::instrumentSerial, "instrumentSerial", "--instrument-serial",
     "Instrument serial number", "Instrument serial number"},
    {&Record::testSet, "testSet", "--test-set", "Test set", "Test set model"},
    {&Record::testSetSerial, "testSetSerial", "--test-set-serial", "Test set serial number",
     "Test set serial number"},
    {&Record::testSetDue, "testSetDue", "--test-set-due", "Test set calibration due",
     "The test set's calibration due date; one before the test date is warned of", true},
    {&Record::technician, "technician", "--technician", "Technician", "Technician"},
    {&Record::certificate, "certificate", "--certificate", "Certificate",
     "Technician's certificate type and number"},
    {&Record::date, "date", "--date", "Date", "Date of the test (default today)", true},
}};

// The label of the record's field member ("Aircraft").
constexpr std::string_view LabelOf(std::string Record::*member)
{
    for (const RecordField& field : RecordFields) {
        if (field.member == member) {
            return field.label;
        }
    }
    return {};
}

} // namespace sheets
