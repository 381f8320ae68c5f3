/*
 * Converts between pressure altitudes, twelve-line patterns and the texts that write them.
 * Everything rests on one bit layout: D1 at bit 11, the 500 ft step in bits 10 to 3 and the
 * position within the step in bits 2 to 0. Reading tries the written forms in turn, then validates
 * the pattern before an altitude is given. Encoding rounds to a band first and runs the decoding
 * arithmetic backwards. No state is kept between calls; failure comes back as an empty optional or
 * a sentence for the user.
 */
#include "core/altitude_code.h"

#include "core/number_text.h"

#include <cmath>
#include <vector>

namespace core {

namespace {

constexpr int D1Bit = 11;
constexpr std::size_t LongestQuote = 40;

// The 500 ft steps (D2 ... B4) and the 100 ft position within a step (C1 C2 C4) are each a
// reflected binary code, the decoding rule of ICAO Annex 10 Vol IV, Appendix to Chapter 3.
unsigned FromGray(unsigned gray)
{
    // Each binary bit is the XOR of the Gray bits at and above it, which is the XOR of all right
    // shifts: 110 gives 110 ^ 011 ^ 001 = 100, so 4.
    unsigned binary = 0;
    for (; gray != 0; gray >>= 1) {
        binary ^= gray;
    }
    return binary;
}

unsigned ToGray(unsigned binary)
{
    return binary ^ (binary >> 1);
}

unsigned CLines(AltitudeCode code)
{
    return code.lines & 7u;
}

unsigned StepLines(AltitudeCode code)
{
    // The mask drops D1, so a pattern with D1 on yields the same step as one without it;
    // InvalidCodeReason has to test D1 separately.
    return (code.lines >> 3) & 0xFFu;
}

// The altitude the rule gives before the table's range is checked: 500 N500 + 100 n - 1300,
// with n counted down on every other 500 ft step.
int RuleAltitude(AltitudeCode code)
{
    const unsigned steps = FromGray(StepLines(code));
    unsigned position = FromGray(CLines(code));
    // The patterns 001, 011, 010, 110 and 100 decode to 1, 2, 3, 4 and 7, and the 7 stands for
    // position 5. Pattern 111 decodes to 5 as well, so only the earlier validity check keeps it
    // from passing as an altitude.
    position = position == 7 ? 5 : position;
    // Counting down on odd steps lets neighbouring bands differ in one line. With C at 100, step 0
    // gives 500 - 1300 = -800 ft; step 1 turns position 5 into 1 and gives 500 + 100 - 1300 = -700
    // ft, with C unchanged.
    if (steps % 2 == 1) {
        position = 6 - position;
    }
    return 500 * static_cast<int>(steps) + 100 * static_cast<int>(position) - 1300;
}

std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text.substr(0, LongestQuote)) {
        // Bytes outside printable ASCII become question marks, one per byte, so a control
        // character or line break in the input cannot disturb the message.
        quoted += c >= ' ' && c <= '~' ? c : '?';
    }
    return quoted + (text.size() > LongestQuote ? "...\"" : "\"");
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The text split at blanks and commas.
std::vector<std::string_view> Words(std::string_view text)
{
    // The words are views into text and stay valid only as long as its characters do. Runs of
    // separators yield no empty words.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsBlank(text[at]) || text[at] == ',') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end]) && text[end] != ',') {
            ++end;
        }
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::optional<AltitudeCode> FromBits(std::string_view digits)
{
    if (digits.size() != CodeLineNames.size() ||
        digits.find_first_not_of("01") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint16_t lines = 0;
    for (char digit : digits) {
        // The first digit ends up in bit 11, as D1, because exactly twelve digits are shifted in.
        lines = static_cast<std::uint16_t>((lines << 1) | (digit == '1' ? 1u : 0u));
    }
    return AltitudeCode{lines};
}

// Twelve binary digits, or four groups of three with blanks between them.
std::optional<AltitudeCode> BitsForm(std::string_view text)
{
    if (const auto whole = FromBits(text)) {
        return whole;
    }
    std::string digits;
    const std::vector<std::string_view> groups = Words(text);
    // Words also splits at commas, so a comma has to be refused here on its own.
    if (groups.size() != 4 || text.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    for (std::string_view group : groups) {
        if (group.size() != 3) {
            return std::nullopt;
        }
        digits += group;
    }
    return FromBits(digits);
}

// The letters' lines as bit positions of x4 x2 x1, in the Mode A digits' order A B C D.
constexpr std::array<std::array<int, 3>, 4> ModeALines = {{
    {6, 7, 8},   // A4 A2 A1
    {3, 4, 5},   // B4 B2 B1
    {0, 1, 2},   // C4 C2 C1
    {9, 10, 11}, // D4 D2 D1
}};

std::optional<AltitudeCode> ModeAForm(std::string_view text)
{
    if (text.size() != 4 || text.find_first_not_of("01234567") != std::string_view::npos) {
        return std::nullopt;
    }
    unsigned lines = 0;
    for (std::size_t letter = 0; letter < 4; ++letter) {
        const unsigned digit = static_cast<unsigned>(text[letter] - '0');
        for (std::size_t weight = 0; weight < 3; ++weight) {
            // Weight 0 tests the digit's 4, matching the x4 x2 x1 order of the table. For "3520",
            // 3 sets A2 and A1, 5 sets B4 and B1, and 2 sets C2: 000 110 101 010.
            if ((digit >> (2 - weight)) & 1u) {
                lines |= 1u << ModeALines[letter][weight];
            }
        }
    }
    return AltitudeCode{static_cast<std::uint16_t>(lines)};
}

std::optional<std::size_t> LineIndex(std::string_view name)
{
    for (std::size_t i = 0; i < CodeLineNames.size(); ++i) {
        if (SameIgnoringCase(name, CodeLineNames[i])) {
            return i;
        }
    }
    return std::nullopt;
}

bool LooksLikeLineName(std::string_view word)
{
    // Only the letter is checked, so that "A7" goes on to earn a precise fault from NamesForm,
    // while a text that opens with an ordinary word gets the general message alone.
    return word.size() == 2 && std::string_view("ABCDabcd").find(word[0]) != std::string_view::npos;
}

// The names of the lines that are on, in any order; fault says why a text of names is none.
std::optional<AltitudeCode> NamesForm(std::string_view text, std::string& fault)
{
    const std::vector<std::string_view> words = Words(text);
    if (words.empty() || !LooksLikeLineName(words.front())) {
        return std::nullopt;
    }
    unsigned lines = 0;
    for (std::string_view word : words) {
        const std::optional<std::size_t> index = LineIndex(word);
        if (!index) {
            fault = Quoted(word) + " is not one of the lines D1 D2 D4 A1 A2 A4 B1 B2 B4 C1 C2 C4";
            return std::nullopt;
        }
        // The names run from the highest bit down: index 0, D1, is bit 11.
        const unsigned bit = 1u << (CodeLineNames.size() - 1 - *index);
        if (lines & bit) {
            fault = std::string(CodeLineNames[*index]) + " is named twice";
            return std::nullopt;
        }
        lines |= bit;
    }
    return AltitudeCode{static_cast<std::uint16_t>(lines)};
}

} // namespace

std::string InvalidCodeReason(AltitudeCode code)
{
    if (code.lines >> 12) {
        return "it holds more than the 12 lines D1 to C4";
    }
    if ((code.lines >> D1Bit) & 1u) {
        return "D1 is on, and no altitude uses D1";
    }
    const unsigned c = CLines(code);
    if (c == 0 || c == 5 || c == 7) {
        // With only the C bits set the text is nine zeros and then C1 C2 C4, so dropping nine
        // characters leaves the three digits wanted.
        return "C1 C2 C4 are " +
               CodeBitsText(AltitudeCode{static_cast<std::uint16_t>(c)}, false).substr(9) +
               ", which no altitude uses (only 001, 011, 010, 110 and 100)";
    }
    // RuleAltitude computes a number for any pattern, so it is meaningful only after the checks
    // above. Step 0 with positions 1 and 2 gives -1200 and -1100 ft, which the lower limit
    // refuses.
    const int altitude = RuleAltitude(code);
    if (altitude < LowestCodeAltitudeFeet) {
        return "it gives " + std::to_string(altitude) + " ft, below " +
               std::to_string(LowestCodeAltitudeFeet) + " ft where the code's bands begin";
    }
    if (altitude > HighestCodeAltitudeFeet) {
        return "it gives " + std::to_string(altitude) + " ft, above " +
               std::to_string(HighestCodeAltitudeFeet) + " ft where the code's bands end";
    }
    return {};
}

std::optional<int> DecodeAltitude(AltitudeCode code)
{
    if (!InvalidCodeReason(code).empty()) {
        return std::nullopt;
    }
    return RuleAltitude(code);
}

std::optional<int> BandAltitude(double altitudeFeet)
{
    // The first band's 50 ft fall to it as well: floor((a + 50) / 100) is -10 for all of them.
    if (!(altitudeFeet >= LowestCodeAltitudeFeet && altitudeFeet <= HighestCodeAltitudeFeet)) {
        // The condition is a negated "inside", so NaN, which fails every comparison, is refused
        // here too.
        return std::nullopt;
    }
    // Adding half a band puts the lower edge in the band: 18049 ft gives 18000, 18050 ft gives
    // 18100. Floor matters below zero: -949 ft gives -8.99, hence -9 and -900 ft, where truncation
    // would give -800.
    const double band = std::floor((altitudeFeet + CodeBandFeet / 2) / CodeBandFeet);
    return static_cast<int>(band) * CodeBandFeet;
}

std::optional<AltitudeCode> EncodeAltitude(double altitudeFeet)
{
    const std::optional<int> band = BandAltitude(altitudeFeet);
    if (!band) {
        return std::nullopt;
    }
    // The rule run backwards: hundreds above -1200 ft are 5 N500 + n - 1.
    const auto hundreds = static_cast<unsigned>((*band + 1200) / 100);
    // The band is at least -1000 ft, so hundreds is at least 2 and cannot wrap. For 18000 ft it is
    // 192: step 38, position 3, and the code 000 110 101 010.
    const unsigned steps = hundreds / 5;
    unsigned position = hundreds % 5 + 1;
    if (steps % 2 == 1) {
        position = 6 - position;
    }
    // Position 5 goes through 7 because ToGray(7) is 100, the pattern decoding maps back to 5.
    // Steps reach at most 255, so D1 stays off.
    const unsigned c = ToGray(position == 5 ? 7 : position);
    return AltitudeCode{static_cast<std::uint16_t>((ToGray(steps) << 3) | c)};
}

std::string CodeBitsText(AltitudeCode code, bool grouped)
{
    std::string text;
    for (int bit = 11; bit >= 0; --bit) {
        if (grouped && bit != 11 && bit % 3 == 2) {
            text += ' ';
        }
        text += ((code.lines >> bit) & 1u) ? '1' : '0';
    }
    return text;
}

std::string CodeLinesText(AltitudeCode code)
{
    std::string text;
    for (std::size_t i = 0; i < CodeLineNames.size(); ++i) {
        if ((code.lines >> (CodeLineNames.size() - 1 - i)) & 1u) {
            text += (text.empty() ? "" : " ") + std::string(CodeLineNames[i]);
        }
    }
    return text;
}

std::string ModeAText(AltitudeCode code)
{
    std::string text;
    for (const std::array<int, 3>& letter : ModeALines) {
        unsigned digit = 0;
        for (int bit : letter) {
            // The table lists each letter's x4 line first, so shifting left rebuilds the octal
            // digit that ModeAForm takes apart.
            digit = (digit << 1) | ((code.lines >> bit) & 1u);
        }
        text += static_cast<char>('0' + digit);
    }
    return text;
}

bool IsCodeBitsText(std::string_view text)
{
    return BitsForm(Trimmed(text)).has_value();
}

CodeReading ReadAltitudeCode(std::string_view text, CodeForms forms)
{
    const std::string trimmed = Trimmed(text);
    CodeReading reading;
    if (trimmed.empty()) {
        reading.fault = "no code is given";
        return reading;
    }
    std::string formFault;
    reading.code = BitsForm(trimmed);
    // Under CodeForms::Bits the other forms are not even tried, so "3520" is refused instead of
    // being taken for a code.
    if (!reading.code && forms == CodeForms::Any) {
        reading.code = ModeAForm(trimmed);
        if (!reading.code) {
            reading.code = NamesForm(trimmed, formFault);
        }
    }
    if (!reading.code) {
        reading.fault =
            Quoted(trimmed) + " is not an altitude code" +
            (formFault.empty() ? "" : " (" + formFault + ")") +
            (forms == CodeForms::Any
                 ? "; write the 12 lines D1 D2 D4 A1 A2 A4 B1 B2 B4 C1 C2 C4 as binary digits "
                   "(\"000 110 101 010\"), the 4 Mode A digits (\"3520\") or the names of the "
                   "lines that are on (\"A1 A2 B1 B4 C2\")"
                 : "; write the 12 lines D1 D2 D4 A1 A2 A4 B1 B2 B4 C1 C2 C4 as binary digits");
        return reading;
    }
    // A well-written but invalid pattern keeps its code beside the fault, so a caller can tell it
    // from unreadable text, where code is empty.
    reading.altitudeFeet = DecodeAltitude(*reading.code);
    if (!reading.altitudeFeet) {
        reading.fault = "the code " + CodeBitsText(*reading.code, true) +
                        " is never sent: " + InvalidCodeReason(*reading.code);
    }
    return reading;
}

} // namespace core
