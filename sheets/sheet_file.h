// The sheet file: a sheet document kept as JSON with a format name and version. The reader
// takes any bytes: it returns a document the sheet builders accept or throws SheetFileError
// with one line saying what is wrong, and never more than that.
#pragma once

#include "sheets/document.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sheets {

// what() is one line for the user: "the file is not JSON (...)".
class SheetFileError : public InputError
{
public:
    using InputError::InputError;
};

inline constexpr std::string_view SheetFileFormat = "velmora-sheet";
inline constexpr std::string_view SheetFileSuffix = ".velmora-sheet";
// Version 2 added the record's part and serial numbers, the test set's serial and calibration,
// the certificate, the encoder and field-pressure settings and the current reading; version 3
// the pressures a controller applied; version 4 encoder outputs read as codes. A sheet is written
// in the lowest version that holds it: without applied pressures or codes as version 2, byte for
// byte as before, so that every Velmora that reads version 2 still opens it; with codes as
// version 4, so that a Velmora that would drop them refuses the file instead.
// Version 5 added the overspeed warning and vertical speed sheets: a file of either kind is
// written as version 5 with their settings' parts, a file of the older kinds as before; the rates
// a controller moved their rows at are kept in it as well, once there are any.
// Versions 1 to SheetFileVersion are read.
inline constexpr int SheetFileVersion = 5;
inline constexpr int SheetFileVersionWithRates = 5;
inline constexpr int SheetFileVersionWithCodes = 4;
inline constexpr int SheetFileVersionWithApplied = 3;
inline constexpr int SheetFileVersionWithoutApplied = 2;
// Bounds that keep a damaged or hostile file from costing more than a real sheet could.
inline constexpr std::size_t LargestSheetFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t LongestRecordText = 1000;
inline constexpr std::size_t MostReadings = 2000; // and as many applied pressures

std::string WriteSheetFile(const SheetDocument& document);
// Throws SheetFileError for text that is not a sheet file this version reads, or whose
// settings or readings the sheet refuses.
SheetDocument ReadSheetFile(std::string_view text);
// The same, with the sheet its settings build (without readings, with its applied pressures),
// which reading the file builds to check the readings anyway: a reader that goes on to show the
// sheet need not build it again.
struct SheetFileContents
{
    SheetDocument document;
    Sheet built;
};
SheetFileContents ReadSheetFileBuilt(std::string_view text);

} // namespace sheets
