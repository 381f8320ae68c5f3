#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace core {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// A growing text that stays on the stack up to a size no box text reaches.
class NumberBuffer
{
public:
    // An empty m_heap means the text lives in m_local. The 65th character copies the 64 local ones
    // to the heap, and from then on everything is appended there, so view() can give one
    // contiguous piece.
    void push_back(char c)
    {
        if (m_heap.empty() && m_size < sizeof m_local) {
            m_local[m_size++] = c;
            return;
        }
        if (m_heap.empty()) {
            m_heap.assign(m_local, m_size);
        }
        m_heap.push_back(c);
        ++m_size;
    }
    // Meant for shrinking: growing a text still held in m_local would expose characters that were
    // not set.
    void resize(std::size_t size)
    {
        m_size = size;
        if (!m_heap.empty()) {
            m_heap.resize(size);
        }
    }
    std::size_t size() const { return m_size; }
    std::string_view view() const
    {
        // The view points into this object, so a later push_back or resize can leave it stale.
        return m_heap.empty() ? std::string_view(m_local, m_size) : std::string_view(m_heap);
    }

private:
    char m_local[64];
    std::size_t m_size = 0;
    std::string m_heap;
};

// Rough decimal exponent of a plain number text ("0.0012E-3" gives -6), enough to tell an
// overflow from an underflow when the conversion reports one. The exponent saturates far beyond
// any text length, so a run of zeros can never outweigh a capped exponent.
long long RoughExponent(std::string_view mantissa, std::string_view exponent)
{
    // Starts at -1 so that the first integer digit that counts brings it to 0: "120" ends at 2,
    // the exponent of 1.2E2.
    long long leadingInt = -1;
    long long zerosAfterPoint = 0;
    bool afterPoint = false;
    bool found = false;
    for (char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint) {
            if (found || c != '0') {
                found = true;
                ++leadingInt;
            }
        } else if (!found) {
            if (c != '0') {
                found = true;
                // The first nonzero digit after n zeros has exponent -(n + 1): in "0.0012" two
                // zeros give -3, and "E-3" then makes it -6.
                leadingInt = -(zerosAfterPoint + 1);
            } else {
                ++zerosAfterPoint;
            }
        }
    }
    if (!found) {
        return 0;
    }
    constexpr long long cap = 100'000'000'000'000'000;
    long long exp = 0;
    bool negative = false;
    for (char c : exponent) {
        if (c == '-') {
            negative = true;
        } else if (IsDigit(c) && exp < cap) {
            exp = exp * 10 + (c - '0');
        }
    }
    return leadingInt + (negative ? -exp : exp);
}

// The nearest double to a validated number text without a "+" sign; saturates instead of
// overflowing and flushes to 0 instead of underflowing.
double ToDouble(std::string_view number, bool negative, std::string_view mantissa,
                std::string_view exponent)
{
    double value = 0.0;
    // On an out-of-range result from_chars leaves value untouched, so neither the sign nor the
    // direction can be read from it. That is why the caller passes the sign and the two parts
    // separately.
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
        // The range of a double ends hundreds of powers of ten away from 1 on both sides, so the
        // sign of a rough exponent is enough: "-1E400" becomes the most negative finite double and
        // "1E-400" becomes 0.
        if (RoughExponent(mantissa, exponent) > 0) {
            value = std::numeric_limits<double>::max();
            return negative ? -value : value;
        }
        return 0.0;
    }
    if (ec != std::errc()) {
        return 0.0;
    }
    // A typed "-0" is plain zero: it must never show as "-0.0".
    if (value == 0.0) {
        return 0.0;
    }
    return value;
}

struct Decimal
{
    bool negative = false;
    std::string digits; // significant digits, no point
    int exponent = 0;   // decimal exponent of the first digit
};

// value in scientific form with the given number of significant digits.
Decimal ToDecimal(double value, int significant)
{
    char buffer[64];
    // The precision counts digits after the point, hence one less than the significant digits.
    // 338.64 with 7 digits is written "3.386400e+02", giving digits "3386400" and exponent 2.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (IsDigit(text[i])) {
            d.digits.push_back(text[i]);
        }
    }
    if (i < text.size()) {
        int exp = 0;
        // from_chars refuses a leading "+", so that sign is stepped over, while a "-" stays part
        // of the number. Scientific output has a sign after its "e", so text[i + 1] exists.
        std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(),
                        exp);
        d.exponent = exp;
    }
    return d;
}

// Writes value with trailing zeros dropped, in fixed form for exponents from -4 up to fixedBelow -
// 1 and in the "1E-05" form outside them.
std::string GeneralText(double value, int significant, int fixedBelow)
{
    if (value == 0.0 || !std::isfinite(value)) {
        return "0";
    }
    // Rounding comes before the choice of notation, so the exponent is that of the rounded number:
    // 9999999.6 with 7 digits becomes 1.000000e+07 and is shown as "1E+07".
    Decimal d = ToDecimal(value, significant);
    // One digit must remain, because the scientific branch reads d.digits[0].
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    std::string text = d.negative ? "-" : "";
    const int e = d.exponent;
    const auto count = static_cast<int>(d.digits.size());
    if (e > -5 && e < fixedBelow) {
        if (e >= 0) {
            // The digits end at or before the units place, so zeros fill the gap: 500 has the
            // digit "5" and e = 2, and needs 2 + 1 - 1 = 2 zeros.
            if (count <= e + 1) {
                text += d.digits + std::string(static_cast<std::size_t>(e + 1 - count), '0');
            } else {
                text += d.digits.substr(0, static_cast<std::size_t>(e + 1));
                text += '.';
                text += d.digits.substr(static_cast<std::size_t>(e + 1));
            }
        } else {
            text += "0.";
            // With e = -2, as for 0.01, one zero goes between the point and the first digit.
            text += std::string(static_cast<std::size_t>(-e - 1), '0');
            text += d.digits;
        }
        return text;
    }
    text += d.digits[0];
    if (count > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    text += e < 0 ? "E-" : "E+";
    const std::string exp = std::to_string(e < 0 ? -e : e);
    // The exponent has at least two digits, as in "1E-05"; three-digit exponents are written
    // whole.
    if (exp.size() < 2) {
        text += '0';
    }
    text += exp;
    return text;
}

} // namespace

double ParseNumber(std::string_view text)
{
    // The number's characters with the blanks left out, gathered on the stack for every text a
    // box can hold; only an absurdly long number goes to the heap.
    NumberBuffer number;
    std::size_t i = 0;
    // Skips blanks and peeks at the character without consuming it, so the caller advances i after
    // accepting one. At the end it gives a null character, which matches no accepted case and so
    // stops the loops below.
    const auto next = [&]() -> char {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        return i < text.size() ? text[i] : '\0';
    };
    bool negative = false;
    if (const char c = next(); c == '+' || c == '-') {
        negative = c == '-';
        ++i;
    }
    // from_chars takes "-" but not "+", so only a minus is kept.
    if (negative) {
        number.push_back('-');
    }
    // The mantissa starts after the minus, because RoughExponent would count a "-" as a leading
    // digit.
    const std::size_t start = number.size();
    bool sawDigit = false;
    bool sawPoint = false;
    for (char c = next();; c = next()) {
        if (IsDigit(c)) {
            sawDigit = true;
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            // A second point, a comma or any other character ends the number here, so "1,234"
            // reads as 1 and "1.2.3" as 1.2.
            break;
        }
        number.push_back(c);
        ++i;
    }
    // A sign or a point alone is not a number; without this check from_chars would be given a text
    // such as "." to convert.
    if (!sawDigit) {
        return 0.0;
    }
    const std::size_t mantissaEnd = number.size();
    if (const char c = next(); c == 'e' || c == 'E') {
        number.push_back(c);
        ++i;
        if (const char sign = next(); sign == '+' || sign == '-') {
            number.push_back(sign);
            ++i;
        }
        const std::size_t digitsStart = number.size();
        for (char d = next(); IsDigit(d); d = next()) {
            number.push_back(d);
            ++i;
        }
        // An exponent without digits is no exponent: the number ends before its "E".
        if (number.size() == digitsStart) {
            number.resize(mantissaEnd);
        }
    }
    const std::string_view all = number.view();
    return ToDouble(all, negative, all.substr(start, mantissaEnd - start), all.substr(mantissaEnd));
}

// Unlike ParseNumber, this refuses the text as soon as something does not fit: inner blanks, an
// exponent without digits or trailing characters all give nullopt. Newlines are not trimmed
// either.
std::optional<double> StrictNumber(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) {
        ++first;
    }
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) {
        --last;
    }
    const std::string_view t = text.substr(first, last - first);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::string mantissa;
    bool sawDigit = false;
    // Grouping commas may stand only between integer digits.
    for (; i < t.size(); ++i) {
        if (IsDigit(t[i])) {
            sawDigit = true;
            mantissa.push_back(t[i]);
        } else if (t[i] == ',' && sawDigit && i + 1 < t.size() && IsDigit(t[i + 1])) {
            continue;
        } else {
            break;
        }
    }
    if (i < t.size() && t[i] == '.') {
        mantissa.push_back('.');
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            sawDigit = true;
            mantissa.push_back(t[i]);
        }
    }
    // Digits on either side of the point are enough: "5." and ".5" both pass, "." does not.
    if (!sawDigit) {
        return std::nullopt;
    }
    std::string exponent;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        exponent.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            exponent.push_back(t[i]);
            ++i;
        }
        const std::size_t digitsStart = i;
        for (; i < t.size() && IsDigit(t[i]); ++i) {
            exponent.push_back(t[i]);
        }
        if (i == digitsStart) {
            return std::nullopt;
        }
    }
    if (i != t.size()) {
        return std::nullopt;
    }
    std::string number = negative ? "-" : "";
    number += mantissa;
    // A plus sign may stay in the exponent, since from_chars accepts it there, though not at the
    // start of the number.
    number += exponent;
    return ToDouble(number, negative, mantissa, exponent);
}

std::string NumberText(double value)
{
    return GeneralText(value, 15, 15);
}

std::string NumberTextSingle(float value)
{
    // Seven digits hide the noise of widening a float: 0.01f is 0.00999999977... as a double and
    // still shows as "0.01".
    return GeneralText(static_cast<double>(value), 7, 7);
}

std::string SignedNumberText(float value)
{
    std::string digits = NumberTextSingle(value);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.erase(0, 1);
    }
    // The size test and the test for the point keep a plain "0" from losing its only digit.
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') {
        digits.erase(0, 1);
    }
    return (negative ? "-" : " ") + digits;
}

namespace {

// pattern is a NumberPattern's text or FixedText's "0.00...".
std::string FormatValidPattern(double value, std::string_view pattern)
{
    if (!std::isfinite(value)) {
        return {};
    }
    const std::size_t point = pattern.find('.');
    const std::string_view before = pattern.substr(0, point);
    // Just two things are taken from the pattern: the number of places after the point, and
    // whether the integer part holds a "0". The count of "#" sets no width, so 12345 under "#0"
    // gives "12345".
    const std::size_t decimals = point == std::string_view::npos ? 0 : pattern.size() - point - 1;
    const bool showZeroInteger = before.find('0') != std::string_view::npos;

    // The 15 significant digits and the place of the decimal point among them.
    char scientific[32];
    // Rounding starts from 15 digits rather than the exact binary value: 1.005 is stored slightly
    // below 1.005, but its 15-digit form is 1.00500000000000, so two decimals give "1.01".
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                       std::chars_format::scientific, 14);
    char digits[15];
    std::size_t count = 0;
    const char* c = scientific;
    for (; c < written.ptr && *c != 'e'; ++c) {
        if (IsDigit(*c) && count < sizeof digits) {
            digits[count++] = *c;
        }
    }
    int exponent = 0;
    if (c + 1 < written.ptr) {
        std::from_chars(c + (c[1] == '+' ? 2 : 1), written.ptr, exponent);
    }
    // Digit k of the plain decimal form, counted from the first written place: the integer
    // digits, then the fraction with any zeros that lead it. Zero has no digits at all.
    const long long pointPos = value == 0.0 ? 0 : static_cast<long long>(exponent) + 1;
    const long long leadingZeros = pointPos < 0 ? -pointPos : 0;
    const auto integerCount = static_cast<std::size_t>(pointPos > 0 ? pointPos : 0);
    const auto digitAt = [&](std::size_t k) {
        if (value == 0.0 || static_cast<long long>(k) < leadingZeros) {
            return '0';
        }
        const auto index = static_cast<std::size_t>(static_cast<long long>(k) - leadingZeros);
        return index < count ? digits[index] : '0';
    };

    // The kept digits behind one spare place for a carry, rounded half away from zero.
    const std::size_t kept = integerCount + decimals;
    std::string text;
    text.reserve(kept + 3);
    text.push_back('0');
    for (std::size_t k = 0; k < kept; ++k) {
        text.push_back(digitAt(k));
    }
    if (digitAt(kept) >= '5') {
        // The spare "0" in front stops the run of nines, so k cannot pass the start. 9.996 with
        // two decimals goes from "0999" to "1000" and ends as "10.00".
        std::size_t k = text.size() - 1;
        while (text[k] == '9') {
            text[k--] = '0';
        }
        ++text[k];
    }
    // Leading zeros of the integer part go; a zero integer part shows as "0" or not at all.
    const std::size_t integerEnd = 1 + integerCount;
    std::size_t first = 0;
    // The search stops at integerEnd, so the zeros of the fraction survive and the decimals keep
    // their count.
    while (first < integerEnd && text[first] == '0') {
        ++first;
    }
    // The integer part is zero. Under "####" a zero value gives the empty text, under "#.00" 0.5
    // gives ".50", and a "0" before the point brings one zero back.
    if (first == integerEnd) {
        if (decimals == 0 && !showZeroInteger) {
            return {};
        }
        if (showZeroInteger) {
            --first;
        }
    }
    text.erase(0, first);
    if (decimals > 0) {
        // The point is placed from the right end, so it lands correctly whether or not a carry
        // added an integer digit.
        text.insert(text.size() - decimals, 1, '.');
    }
    // -0.0 (value < 0 is false) gets no sign; a negative value that rounds to zero keeps it.
    if (value < 0.0) {
        text.insert(0, 1, '-');
    }
    return text;
}

} // namespace

std::string FormatPattern(double value, NumberPattern pattern)
{
    return FormatValidPattern(value, pattern.Text());
}

std::string FitRight(std::string_view text, std::size_t n)
{
    if (text.size() >= n) {
        return std::string(text.substr(text.size() - n));
    }
    return std::string(n - text.size(), ' ') + std::string(text);
}

std::string Trimmed(std::string_view text)
{
    // Only spaces are trimmed here; tabs and newlines stay.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string FixedText(double value, int decimals)
{
    // The number of decimals is known only at run time, so the pattern cannot be a NumberPattern
    // and goes straight to FormatValidPattern. Zero or negative decimals leave "0", a whole
    // number.
    std::string pattern = "0";
    if (decimals > 0) {
        pattern += '.';
        pattern.append(static_cast<std::size_t>(decimals), '0');
    }
    std::string text = FormatValidPattern(value, pattern);
    // FormatValidPattern keeps the minus of a value rounded to zero, so -0.001 with two decimals
    // arrives as "-0.00" and leaves as "0.00". An infinite value or NaN arrives empty.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

// The items are views into text, so the characters behind it must outlive the returned list.
std::vector<std::string_view> ListItems(std::string_view text)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return items;
        }
        // After a trailing comma start equals text.size(), which substr allows, so "1," ends with
        // an empty item.
        start = comma + 1;
    }
}

std::string SpokenList(const std::vector<std::string>& names, std::string_view conjunction)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // The conjunction replaces the last comma, so two names are joined by it alone; a
            // single name stands as it is and an empty list gives "".
            list += i + 1 == names.size() ? " " + std::string(conjunction) + " " : ", ";
        }
        list += names[i];
    }
    return list;
}

namespace {

char AsciiLowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // Passing both end iterators makes texts of different length unequal instead of reading past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLowerChar(x) == AsciiLowerChar(y); });
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = AsciiLowerChar(c);
    }
    return lower;
}

} // namespace core
