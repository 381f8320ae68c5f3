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

// The signing of a sheet file's text by technician, graded by this program ("velmora 1.10"):
// the document's technician when it names none, else it must be the same. Throws
// sheets::SheetFileError for text that is no sheet file and NotSignable for a sheet that is
// INCOMPLETE, has no test date or names another technician.
Signing SigningOf(std::string_view sheetFileText, const std::string& technician);

// Throws NotSignable, naming label ("aircraft") but never quoting text, for a text a record
// does not keep: longer than a sheet file's record texts may be, holding a control character,
// or not UTF-8.
void CheckRecordText(const std::string& label, std::string_view text);
// Every text of signing by CheckRecordText, and a correction's reason given: what each back end
// checks before it stores a record, so that both keep exactly what was signed.
void CheckSigning(const Signing& signing);

} // namespace records
