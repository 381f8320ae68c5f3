#include "records/signing.h"

#include "core/version.h"
#include "sheets/sheet_file.h"

namespace records {

Signing SigningOf(std::string_view sheetFileText, const std::string& technician)
{
    sheets::SheetDocument document = sheets::ReadSheetFile(sheetFileText);
    if (technician.empty()) {
        throw NotSignable("give the technician who signs");
    }
    if (document.record.technician.empty()) {
        document.record.technician = technician;
    } else if (document.record.technician != technician) {
        // The record names who did the work; a signature by someone else would contradict it.
        throw NotSignable("the sheet names the technician \"" + document.record.technician +
                          "\", not \"" + technician + "\"");
    }
    if (!sheets::IsCalendarDate(document.record.date)) {
        throw NotSignable("the sheet has no test date; a record needs the day of the test");
    }
    const sheets::Sheet sheet = sheets::GradedSheet(document);
    if (sheet.overall == sheets::Overall::Incomplete) {
        throw NotSignable("the sheet's verdict is INCOMPLETE: only a finished test is signed");
    }
    Signing signing;
    signing.sheetFile = sheets::WriteSheetFile(document);
    const sheets::Record& record = document.record;
    signing.key = {record.aircraft,
                   record.instrumentPart,
                   record.instrumentSerial,
                   std::string(sheets::KindName(document.kind)),
                   record.date,
                   record.technician,
                   record.certificate,
                   std::string(sheets::OverallWord(sheet.overall)),
                   sheet.maxAltitudeFeet};
    // The verdict was computed just above, by this build: its tolerance tables are the ones
    // an inspector has to look up.
    signing.program = std::string("velmora ") + core::VersionText;
    return signing;
}

} // namespace records
