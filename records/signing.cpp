#include "records/signing.h"

#include "core/version.h"
#include "sheets/sheet_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

namespace records {

namespace {

// An indicator (airspeed, vertical speed) may be tested on the bench, out of any aircraft; a
// leak test and an overspeed warning test are of the aircraft's system, which has no one
// instrument to name; an altimeter system test is of both.
constexpr std::array<RecordNeeds, 5> Needs = {{
    {sheets::SheetKind::Altimeter, true, true},
    {sheets::SheetKind::Leak, true, false},
    {sheets::SheetKind::Airspeed, false, true},
    {sheets::SheetKind::Overspeed, true, false},
    {sheets::SheetKind::Vsi, false, true},
}};
static_assert(
    [] {
        for (std::size_t i = 0; i < Needs.size(); ++i) {
            if (Needs[i].kind != sheets::SheetKinds[i].kind) {
                return false;
            }
        }
        return Needs.size() == sheets::SheetKinds.size();
    }(),
    "every kind of sheet has its needs, in the kinds' order");

// "an overspeed warning test", "a vertical speed indicator test": the kind as a message names it.
std::string KindPhrase(sheets::SheetKind kind)
{
    std::string title(sheets::SheetTitle(kind));
    title[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[0])));
    return (std::string_view("aeiou").find(title[0]) == std::string_view::npos ? "a " : "an ") +
           title;
}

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

const RecordNeeds& RecordNeedsOf(sheets::SheetKind kind)
{
    return Needs[static_cast<std::size_t>(kind)];
}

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

std::string SigningDay()
{
    // The later of the local and the UTC day, so that a test dated today anywhere is never
    // taken for one in the future.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    char localText[16];
    char utcText[16];
    std::strftime(localText, sizeof localText, "%Y-%m-%d", &local);
    std::strftime(utcText, sizeof utcText, "%Y-%m-%d", &utc);
    return std::max(std::string(localText), std::string(utcText));
}

void CheckSigning(const Signing& signing)
{
    if (signing.key.testDate > SigningDay()) {
        throw NotSignable("the test date " + signing.key.testDate +
                          " is after the day of signing: only a test already made is signed");
    }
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
    CheckRecordText("overdue test set's reason", signing.testSetOverdueReason);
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

Signing SigningOf(std::string_view sheetFileText, const std::string& technician,
                  const std::string& testSetOverdueReason)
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
    // What an inspector rejects a record without: whose aircraft, which instrument, and the
    // certificate of whoever returns it to service.
    const RecordNeeds& needs = RecordNeedsOf(document.kind);
    if (needs.aircraft && document.record.aircraft.empty()) {
        throw NotSignable("the sheet names no aircraft: the record of " +
                          KindPhrase(document.kind) + " names the aircraft's registration");
    }
    if (needs.serial && document.record.instrumentSerial.empty()) {
        throw NotSignable("the sheet names no instrument serial: the record of " +
                          KindPhrase(document.kind) + " names the instrument tested");
    }
    if (document.record.certificate.empty()) {
        throw NotSignable("the sheet names no certificate: a record names the certificate of the "
                          "technician who signs it");
    }
    // A test set past its calibration may be all a shop had that day; the record then says so,
    // and why, for the inspector.
    if (!sheets::CalibrationWarning(document.record).empty()) {
        if (testSetOverdueReason.find_first_not_of(' ') == std::string::npos) {
            throw NotSignable("the test set was past its calibration due date (" +
                              document.record.testSetDue +
                              ") on the day of the test: give "
                              "the reason it was used (--overdue-test-set-reason), which the "
                              "record keeps");
        }
    } else if (!testSetOverdueReason.empty()) {
        throw NotSignable("the test set was in its calibration on the day of the test: a reason "
                          "for an overdue test set is not kept");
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
    signing.testSetOverdueReason = testSetOverdueReason;
    CheckSigning(signing);
    return signing;
}

void CheckCorrection(const StoredRecord& corrected, const Signing& signing)
{
    std::string differs;
    const auto compare = [&](const char* what, const std::string& was, const std::string& is) {
        if (was != is) {
            differs += std::string(differs.empty() ? "" : ", ") + what + " \"" + is +
                       "\" (record " + std::to_string(corrected.id) + ": \"" + was + "\")";
        }
    };
    compare("aircraft", corrected.key.aircraft, signing.key.aircraft);
    compare("instrument serial", corrected.key.instrumentSerial, signing.key.instrumentSerial);
    compare("kind", corrected.key.kind, signing.key.kind);
    if (!differs.empty()) {
        throw SigningRefused("a correction is of the same aircraft, instrument serial and kind as "
                             "the record it replaces; this one differs in its " +
                             differs);
    }
}

std::string AlreadySigned(std::int64_t id)
{
    return "this sheet is signed already, as record " + std::to_string(id) +
           ", which stands: a sheet is signed once (a correction names the record it replaces "
           "with --supersedes)";
}

} // namespace records
