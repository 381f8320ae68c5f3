// How the calculator turns text into numbers and numbers into text. Every box is read with
// ParseNumber and written with FormatPattern + FitRight; none of it depends on the process locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Lenient: blanks anywhere are dropped, the longest leading number is read, anything else
// reads as 0. Beyond the double range it gives the largest finite double of that sign, below
// it 0, so no infinity or NaN ever comes out.
double ParseNumber(std::string_view text);

// The whole text (outer blanks aside) must be one number; "," may group the integer digits.
std::optional<double> StrictNumber(std::string_view text);

// General texts: 15 significant digits (7 for the single), fixed or "1E-05" notation.
std::string NumberText(double value);
std::string NumberTextSingle(float value);
// The increment box's text: " .01", " 500", "-.5".
std::string SignedNumberText(float value);

// '#' and '0' places with at most one '.', and nothing else.
constexpr bool IsNumberPattern(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("#0.") == std::string_view::npos &&
           text.find('.') == text.rfind('.');
}

// One of the program's fixed patterns ("#0.0000", "######", ...). Every pattern is a literal of
// the program, so it is checked as the program is built: an unknown one does not compile,
// where a check at run time could only give an empty box.
class NumberPattern
{
public:
    consteval NumberPattern(const char* text) : m_text(text)
    {
        if (!IsNumberPattern(m_text)) {
            throw "not a number pattern"; // not a constant expression, so the build stops here
        }
    }

    constexpr std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
};

// value under pattern; rounds the 15-digit decimal form half away from zero. A value that is
// not a number or infinite gives the empty text.
std::string FormatPattern(double value, NumberPattern pattern);

// The last n characters, right-aligned with leading blanks in exactly n columns.
std::string FitRight(std::string_view text, std::size_t n);

// text without its leading and trailing blanks: a box's right-aligned text as a table shows it.
std::string Trimmed(std::string_view text);

// value with a fixed number of decimals, for figures beside the boxes (references, sheets); a
// value that rounds to zero shows no sign.
std::string FixedText(double value, int decimals);

// The items of a comma-separated list as typed between the commas, blanks kept: one item for a
// text without a comma, an empty item for each empty place ("1,,2" has three).
std::vector<std::string_view> ListItems(std::string_view text);

// Names as a sentence lists them: "a, b or c" with conjunction "or".
std::string SpokenList(const std::vector<std::string>& names, std::string_view conjunction);

// Equal when ASCII letters are compared without regard to case; unit and format names.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// text with its ASCII capitals made small; other bytes as they are.
std::string AsciiLower(std::string_view text);

} // namespace core
