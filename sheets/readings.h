// The readings file and the airspeed tolerances file: small CSV files a technician writes by
// hand. Each fault is named with the file and the line, and stops the reading: a sheet is never
// graded from a file read in part.
#pragma once

#include "sheets/airspeed_sheet.h"
#include "sheets/sheet.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheets {

// what() is "NAME line N: fault".
class ReadError : public InputError
{
public:
    using InputError::InputError;
};

// The greatest size of a reading, in feet or knots.
inline constexpr double LargestReading = 1e6;

// Why a typed reading is refused.
enum class ReadingFault
{
    None,
    NotANumber,
    TooLarge,
    NeverSentCode, // an encoder output written as a code no altitude uses
};
// A reading as typed, outer blanks aside: one number in the strict form ("," may group the
// digits) of at most LargestReading in size. The value is set exactly when fault is None.
// Where a code is taken (TakesCode), a text of a code's 12 binary digits, grouped in threes or
// not, is a code and never a number: value is then its band's altitude and code the code; a code
// never sent is refused with the reason in codeFault.
struct TypedReading
{
    std::optional<double> value;
    ReadingFault fault = ReadingFault::None;
    std::optional<core::AltitudeCode> code = {};
    std::string codeFault = {}; // "the code 000 000 000 000 is never sent: ..."
};
TypedReading ReadingFromText(std::string_view text, bool codeTaken = false);
// Whether reading which (1 or 2) of test may be written as an altitude code: the encoder's
// output, which test sets show as the code's lines.
bool TakesCode(Test test, int which);
// A reading's value from anywhere else (a sheet file): within LargestReading in size.
bool IsReadingSize(double value);

// Lines "test,point,reading,second" after a header line of those four names; blank lines and
// lines starting with # are skipped, a UTF-8 byte order mark is allowed, LF, CRLF and a lone CR
// each end a line, and fields may be quoted as spreadsheets write them (RFC 4180).
// Every test must be one of the sheet's, every point one of its rows (a test of one row may
// leave it empty), each key given once; reading always, second exactly for the tests that have
// one. name is what messages call the file.
Readings ReadReadings(std::istream& in, std::string_view name, const Sheet& sheet);

// Lines "speed,tolerance" in knots, rising speeds, each tolerance holding from its speed up;
// an optional header line "speed,tolerance", blank lines and # comments as above. point names
// the first column in the header and the messages: "rate" for a vertical speed's tolerances,
// which hold from a size of rate up.
std::vector<ToleranceStep> ReadTolerances(std::istream& in, std::string_view name,
                                          std::string_view point = "speed");

} // namespace sheets
