// The altitude reporting code an encoder hands to a Mode C transponder: twelve lines, each on or
// off, giving the pressure altitude in 100 ft bands from -1000 ft to 126 700 ft. Decoding,
// encoding, and the forms a technician writes a code in (the lines as binary digits, the Mode A
// octal digits, the names of the lines that are on).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The lines in the order the code's tables list them; a code's digits are written in this order.
inline constexpr std::array<std::string_view, 12> CodeLineNames = {
    "D1", "D2", "D4", "A1", "A2", "A4", "B1", "B2", "B4", "C1", "C2", "C4"};

// The twelve lines as bits, D1 the highest (bit 11) and C4 the lowest (bit 0).
struct AltitudeCode
{
    std::uint16_t lines = 0;

    bool operator==(const AltitudeCode&) const = default;
    auto operator<=>(const AltitudeCode&) const = default;
};

// The bands the code reports (ICAO Annex 10 Vol IV, Appendix to Chapter 3): the first is 50 ft
// wide, -1000 to -950 ft, and reports -1000 ft; each later one is 100 ft wide and centred on
// its altitude, up to the last, 126 650 to 126 750 ft, which reports 126 700 ft.
inline constexpr int LowestCodeAltitudeFeet = -1000;
inline constexpr int HighestCodeAltitudeFeet = 126700;
inline constexpr int CodeBandFeet = 100;
inline constexpr int CodeBandCount = 1278;

// Why a pattern of lines is never sent, or empty when it is a code of the table: D1 on, C1 C2 C4
// of 000, 101 or 111, or an altitude outside the table's bands.
std::string InvalidCodeReason(AltitudeCode code);
// The altitude of the code's band; nothing exactly when InvalidCodeReason gives a reason.
std::optional<int> DecodeAltitude(AltitudeCode code);
// The code of the band that holds an altitude: a band holds its lower edge, not its upper one.
// Nothing outside -1000 to 126 700 ft, the altitudes the code reports.
std::optional<AltitudeCode> EncodeAltitude(double altitudeFeet);
// The altitude of the band that holds altitudeFeet, under the same rule.
std::optional<int> BandAltitude(double altitudeFeet);

// The written forms. Bits: "000110101010", or grouped "000 110 101 010".
std::string CodeBitsText(AltitudeCode code, bool grouped);
// The names of the lines that are on, in table order, blank-separated ("D4 A1 B2 C1").
std::string CodeLinesText(AltitudeCode code);
// The Mode A digits A B C D, each 4 x4 + 2 x2 + x1 of its letter ("3520").
std::string ModeAText(AltitudeCode code);

// Which forms a text may take: any of them, or only the binary digits (where a number could
// otherwise be read as an altitude, four octal digits are one).
enum class CodeForms
{
    Any,
    Bits,
};

// A code read from text, outer blanks aside, and decoded. Exactly one of altitudeFeet and fault
// is set; code is set whenever the text is written as a code, valid or not.
struct CodeReading
{
    std::optional<AltitudeCode> code;
    std::optional<int> altitudeFeet;
    std::string fault; // "the code 000 000 000 000 is never sent: C1 C2 C4 are 000, ..."
};
CodeReading ReadAltitudeCode(std::string_view text, CodeForms forms = CodeForms::Any);

// Whether text is written as 12 binary digits, grouped or not: such a text is a code, never an
// altitude.
bool IsCodeBitsText(std::string_view text);

} // namespace core
