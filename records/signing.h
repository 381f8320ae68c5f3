// What signing a sheet file takes from it: the document's canonical bytes, its graded verdict
// and its key fields. A sheet that is not finished, or whose record cannot be kept, is refused.
#pragma once

#include "records/archive.h"
#include "sheets/document.h"
#include "sheets/sheet.h"

#include <optional>
#include <string>
#include <string_view>

namespace records {

// A sheet that cannot be signed; what() says why in one line.
class NotSignable : public sheets::InputError
{
public:
    using sheets::InputError::InputError;
};

// What the record of a kind must name before an inspector takes it.
struct RecordNeeds
{
    sheets::SheetKind kind;
    bool aircraft; // the aircraft's registration
    bool serial;   // the instrument serial
};

// The needs of kind's records.
const RecordNeeds& RecordNeedsOf(sheets::SheetKind kind);

// The signing of a sheet file's text by technician, graded by this program ("velmora 1.10"):
// the document's technician when it names none, else it must be the same. Throws
// sheets::SheetFileError for text that is no sheet file and NotSignable for a sheet that is
// INCOMPLETE, has no test date or one after today, names another technician, names no
// certificate, or does not name what its kind's record must (RecordNeedsOf).
// A test set past its calibration due date at the test needs testSetOverdueReason, which the
// record keeps; one in date takes none.
Signing SigningOf(std::string_view sheetFileText, const std::string& technician,
                  const std::string& testSetOverdueReason = {});

// Throws NotSignable, naming label ("aircraft") but never quoting text, for a text a record
// does not keep: longer than a sheet file's record texts may be, holding a control character,
// or not UTF-8.
void CheckRecordText(const std::string& label, std::string_view text);
// Today, YYYY-MM-DD: the later of the local and the UTC day.
std::string SigningDay();
// A test date after SigningDay(), every text of signing by CheckRecordText, and a correction's
// reason given: what each back end
// checks before it stores a record, so that both keep exactly what was signed.
void CheckSigning(const Signing& signing);

// Throws SigningRefused, naming what differs, when signing would correct a record of another
// aircraft, instrument serial or kind than corrected's.
void CheckCorrection(const StoredRecord& corrected, const Signing& signing);
// The refusal of a sheet signed already as record id, which no record supersedes.
std::string AlreadySigned(std::int64_t id);

} // namespace records
