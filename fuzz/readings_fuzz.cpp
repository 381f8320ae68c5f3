// libFuzzer target over the two CSV files a technician writes by hand: the readings file, read
// against one of a few sheets (the first byte picks which), and the airspeed tolerances file,
// both from the same bytes. A file is either read whole and sane, or refused with a message
// naming the file and, when a line is at fault, a line the file has; a read file grades and lays
// out without a fault.
#include "sheets/airspeed_sheet.h"
#include "sheets/altimeter_sheet.h"
#include "sheets/grading.h"
#include "sheets/layout.h"
#include "sheets/leak_sheet.h"
#include "sheets/readings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::string_view FileName = "readings.csv";

// Every test on one sheet or another: the altimeter sheets hold seven, the others one each.
std::array<sheets::Sheet, 4> MakeSheets()
{
    sheets::SheetDocument high;
    high.kind = sheets::SheetKind::Altimeter;
    high.altimeter.maxAltitudeFeet = 41000;
    sheets::SheetDocument low;
    low.kind = sheets::SheetKind::Altimeter;
    low.altimeter.maxAltitudeFeet = 2000;
    low.altimeter.baroRange = sheets::BaroRange{29.0, 30.5};
    sheets::SheetDocument leak;
    leak.kind = sheets::SheetKind::Leak;
    leak.leak.cabinDifferentialPsi = 8.6;
    sheets::SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed.pointsKnots = {60, 80, 100, 150, 200};
    airspeed.airspeed.tolerances = {{0.0, 3.0}};
    return {sheets::BuildSheet(high), sheets::BuildSheet(low), sheets::BuildSheet(leak),
            sheets::BuildSheet(airspeed)};
}

// The lines the file has, as a reader counts them: a last line without its end counts too.
// LF, CRLF and a lone CR each end a line.
long LineCount(std::string_view text)
{
    long ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++ends;
        }
    }
    const bool ended = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    return ends + (text.empty() || ended ? 0 : 1);
}

// "NAME line N: fault" with N a line of the file, or a fault of the whole file.
void CheckRefusal(const sheets::ReadError& error, std::string_view text)
{
    const std::string_view message = error.what();
    Require(message.starts_with(FileName));
    const std::string_view rest = message.substr(FileName.size());
    if (rest.starts_with(": ")) {
        Require(rest.size() > 2);
        return;
    }
    constexpr std::string_view lineWord = " line ";
    Require(rest.starts_with(lineWord));
    long number = 0;
    std::size_t at = lineWord.size();
    while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9' && number <= LineCount(text)) {
        number = number * 10 + (rest[at] - '0');
        ++at;
    }
    Require(number >= 1 && number <= LineCount(text));
    Require(rest.substr(at).starts_with(": ") && rest.size() > at + 2);
}

bool Sane(double value)
{
    return std::fabs(value) <= sheets::LargestReading;
}

// A figure's text that printf would give for a NaN or an infinity.
bool NotANumber(std::string_view cell)
{
    std::string lower;
    for (char c : cell) {
        if (c != ' ' && c != '-' && c != '+') {
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

void CheckReadings(const sheets::Sheet& blank, std::string_view text)
{
    std::istringstream in{std::string(text)};
    sheets::Readings readings;
    try {
        readings = sheets::ReadReadings(in, FileName, blank);
    } catch (const sheets::ReadError& error) {
        CheckRefusal(error, text);
        return;
    }
    for (const auto& [key, reading] : readings) {
        Require(Sane(reading.first));
        Require(reading.second.has_value() == sheets::HasSecondReading(key.test));
        Require(!reading.second || Sane(*reading.second));
    }
    sheets::Sheet sheet = blank;
    sheets::Grade(sheet, readings);
    for (const sheets::Section& section : sheet.sections) {
        for (const sheets::Row& row : section.rows) {
            Require(!row.result || std::isfinite(*row.result));
        }
    }
    for (const sheets::LaidSection& section : sheets::LayOut(sheet).sections) {
        for (const sheets::LaidRow& row : section.rows) {
            for (const std::string& cell : row.cells) {
                Require(!NotANumber(cell));
            }
        }
    }
}

void CheckTolerances(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<sheets::ToleranceStep> steps;
    try {
        steps = sheets::ReadTolerances(in, FileName);
    } catch (const sheets::ReadError& error) {
        CheckRefusal(error, text);
        return;
    }
    Require(!steps.empty());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Require(Sane(steps[i].fromKnots) && steps[i].fromKnots >= 0.0);
        Require(Sane(steps[i].toleranceKnots) && steps[i].toleranceKnots > 0.0);
        Require(i == 0 || steps[i].fromKnots > steps[i - 1].fromKnots);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<sheets::Sheet, 4> blanks = MakeSheets();
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckReadings(blanks[data[0] % blanks.size()], text);
    CheckTolerances(text);
    return 0;
}
