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

// Rough decimal exponent of a plain number text ("0.0012E-3" gives -6), enough to tell an
// overflow from an underflow when the conversion reports one. The exponent is capped so that
// any number of digits is safe.
long RoughExponent(std::string_view mantissa, std::string_view exponent)
{
    long leadingInt = -1;
    long zerosAfterPoint = 0;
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
                leadingInt = -(zerosAfterPoint + 1);
            } else {
                ++zerosAfterPoint;
            }
        }
    }
    if (!found) {
        return 0;
    }
    long exp = 0;
    bool negative = false;
    for (char c : exponent) {
        if (c == '-') {
            negative = true;
        } else if (IsDigit(c) && exp < 1000000) {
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
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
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
        std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(),
                        exp);
        d.exponent = exp;
    }
    return d;
}

std::string GeneralText(double value, int significant, int fixedBelow)
{
    if (value == 0.0 || !std::isfinite(value)) {
        return "0";
    }
    Decimal d = ToDecimal(value, significant);
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    std::string text = d.negative ? "-" : "";
    const int e = d.exponent;
    const auto count = static_cast<int>(d.digits.size());
    if (e > -5 && e < fixedBelow) {
        if (e >= 0) {
            if (count <= e + 1) {
                text += d.digits + std::string(static_cast<std::size_t>(e + 1 - count), '0');
            } else {
                text += d.digits.substr(0, static_cast<std::size_t>(e + 1));
                text += '.';
                text += d.digits.substr(static_cast<std::size_t>(e + 1));
            }
        } else {
            text += "0.";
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
    if (exp.size() < 2) {
        text += '0';
    }
    text += exp;
    return text;
}

} // namespace

double ParseNumber(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            s.push_back(c);
        }
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            sawDigit = true;
        } else if (s[i] == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) {
        return 0.0;
    }
    const std::size_t mantissaEnd = i;
    std::size_t end = mantissaEnd;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        std::size_t k = j;
        while (k < s.size() && IsDigit(s[k])) {
            ++k;
        }
        if (k > j) {
            end = k;
        }
    }
    // from_chars takes "-" but not "+", so the sign is read here and put back as needed.
    std::string number = negative ? "-" : "";
    number.append(s, start, end - start);
    const std::string_view mantissa(s.data() + start, mantissaEnd - start);
    const std::string_view exponent(s.data() + mantissaEnd, end - mantissaEnd);
    return ToDouble(number, negative, mantissa, exponent);
}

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
    number += exponent;
    return ToDouble(number, negative, mantissa, exponent);
}

std::string NumberText(double value)
{
    return GeneralText(value, 15, 15);
}

std::string NumberTextSingle(float value)
{
    return GeneralText(static_cast<double>(value), 7, 7);
}

std::string SignedNumberText(float value)
{
    std::string digits = NumberTextSingle(value);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.erase(0, 1);
    }
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') {
        digits.erase(0, 1);
    }
    return (negative ? "-" : " ") + digits;
}

std::string FormatPattern(double value, std::string_view pattern)
{
    const std::size_t point = pattern.find('.');
    if (pattern.empty() || pattern.find_first_not_of("#0.") != std::string_view::npos ||
        (point != std::string_view::npos &&
         pattern.find('.', point + 1) != std::string_view::npos) ||
        !std::isfinite(value)) {
        return {};
    }
    const std::string_view before = pattern.substr(0, point);
    const std::size_t decimals = point == std::string_view::npos ? 0 : pattern.size() - point - 1;
    const bool showZeroInteger = before.find('0') != std::string_view::npos;

    const Decimal d = ToDecimal(value, 15);
    std::string integer;
    std::string fraction;
    if (value != 0.0) {
        const int pointPos = d.exponent + 1; // digits before the decimal point
        const auto count = static_cast<int>(d.digits.size());
        if (pointPos <= 0) {
            fraction = std::string(static_cast<std::size_t>(-pointPos), '0') + d.digits;
        } else if (pointPos >= count) {
            integer = d.digits + std::string(static_cast<std::size_t>(pointPos - count), '0');
        } else {
            integer = d.digits.substr(0, static_cast<std::size_t>(pointPos));
            fraction = d.digits.substr(static_cast<std::size_t>(pointPos));
        }
    }
    bool roundUp = false;
    if (fraction.size() > decimals) {
        roundUp = fraction[decimals] >= '5';
        fraction.resize(decimals);
    } else {
        fraction.append(decimals - fraction.size(), '0');
    }
    std::string all = integer + fraction;
    if (roundUp) {
        std::size_t k = all.size();
        while (k > 0 && all[k - 1] == '9') {
            all[k - 1] = '0';
            --k;
        }
        if (k == 0) {
            all.insert(all.begin(), '1');
        } else {
            ++all[k - 1];
        }
    }
    integer = all.substr(0, all.size() - decimals);
    fraction = all.substr(all.size() - decimals);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.empty() && decimals == 0 && !showZeroInteger) {
        return {};
    }
    // -0.0 (value < 0 is false) gets no sign; a negative value that rounds to zero keeps it.
    std::string text = value < 0.0 ? "-" : "";
    text += integer.empty() && showZeroInteger ? "0" : integer;
    if (decimals > 0) {
        text += '.';
        text += fraction;
    }
    return text;
}

std::string FitRight(std::string_view text, std::size_t n)
{
    if (text.size() >= n) {
        return std::string(text.substr(text.size() - n));
    }
    return std::string(n - text.size(), ' ') + std::string(text);
}

} // namespace core
