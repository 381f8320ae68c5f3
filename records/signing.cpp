#include "records/signing.h"

#include "core/version.h"
#include "sheets/sheet_file.h"

namespace records {

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when it is not a well-formed one.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int value = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        value = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        value = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3fu);
    }
    static constexpr unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    return length;
}

} // namespace

void CheckRecordText(const std::string& label, std::string_view text)
{
    if (text.size() > sheets::LongestRecordText) {
        throw NotSignable("the " + label + " is longer than " +
                          std::to_string(sheets::LongestRecordText) + " bytes");
    }
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7f) {
            // Named, not shown: a control code would act on the terminal that shows it.
            throw NotSignable("the " + label + " holds a control character (byte " +
                              std::to_string(c) + " at " + std::to_string(at + 1) +
                              "): a record keeps printable text only");
        }
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            throw NotSignable("the " + label + " is not UTF-8 text (byte " +
                              std::to_string(at + 1) + ")");
        }
        at += length;
    }
}

void CheckSigning(const Signing& signing)
{
    const KeyFields& key = signing.key;
    CheckRecordText("aircraft", key.aircraft);
    CheckRecordText("instrument part", key.instrumentPart);
    CheckRecordText("instrument serial", key.instrumentSerial);
    CheckRecordText("kind", key.kind);
    CheckRecordText("test date", key.testDate);
    CheckRecordText("technician", key.technician);
    CheckRecordText("certificate", key.certificate);
    CheckRecordText("verdict", key.verdict);
    CheckRecordText("program", signing.program);
    CheckRecordText("reason", signing.reason);
    if (signing.supersedes) {
        bool blank = true;
        for (char c : signing.reason) {
            blank = blank && c == ' ';
        }
        if (blank) {
            throw NotSignable("give the reason for the correction (--reason): it is kept with it");
        }
    }
}

Signing SigningOf(std::string_view sheetFileText, const std::string& technician)
{
    sheets::SheetDocument document = sheets::ReadSheetFile(sheetFileText);
    if (technician.empty()) {
        throw NotSignable("give the technician who signs");
    }
    CheckRecordText("technician", technician);
    const sheets::Record& typed = document.record;
    for (const auto& [label, text] :
         {std::pair<const char*, const std::string*>{"aircraft", &typed.aircraft},
          {"instrument part", &typed.instrumentPart},
          {"instrument serial", &typed.instrumentSerial},
          {"test set", &typed.testSet},
          {"test set serial", &typed.testSetSerial},
          {"technician", &typed.technician},
          {"certificate", &typed.certificate}}) {
        CheckRecordText(std::string("sheet's ") + label, *text);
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
    CheckSigning(signing);
    return signing;
}

} // namespace records
