// libFuzzer target over the number text: any bytes as a typed text and as the bits of a double,
// each value under every pattern of the program. Besides running clean under the sanitizers it
// checks what every caller relies on: ParseNumber is finite, FitRight gives exactly n columns, a
// pattern's text reads back as its value to within the rounding it was given.
#include "core/number_text.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::array<core::NumberPattern, 13> Patterns = {
    "#0.0000", "0.0000",   "##0.000", "#0.000", "0.000",   "###0.00", "##0.0",
    "####0.0", "#####0.0", "####0",   "#####0", "######0", "######",
};

std::size_t DecimalsOf(std::string_view pattern)
{
    const std::size_t point = pattern.find('.');
    return point == std::string_view::npos ? 0 : pattern.size() - point - 1;
}

void CheckPattern(double value, core::NumberPattern pattern)
{
    const std::string text = core::FormatPattern(value, pattern);
    if (!std::isfinite(value)) {
        Require(text.empty());
        return;
    }
    if (text.empty()) {
        // Only "######" leaves out a value that rounds to 0.
        Require(pattern.Text() == "######" && std::fabs(value) < 0.5 + 1e-9);
        return;
    }
    Require(text.find_first_not_of("-.0123456789") == std::string::npos);
    Require(text.find('-', 1) == std::string::npos);
    Require((text[0] == '-') == (value < 0.0));
    const std::size_t decimals = DecimalsOf(pattern.Text());
    const std::size_t point = text.find('.');
    Require(decimals == 0 ? point == std::string::npos : point == text.size() - decimals - 1);
    if (std::fabs(value) < 1e15 && decimals < 20) {
        // Rounded once to 15 digits and once to the pattern's decimals.
        const double tolerance = 0.5 * std::pow(10.0, -static_cast<double>(decimals)) +
                                 std::fabs(value) * 1e-14 + 1e-300;
        Require(std::fabs(core::ParseNumber(text) - value) <= tolerance);
    }
}

void CheckValue(double value)
{
    for (core::NumberPattern pattern : Patterns) {
        CheckPattern(value, pattern);
    }
    const std::string general = core::NumberText(value);
    if (std::isfinite(value)) {
        const double back = core::ParseNumber(general);
        Require(std::fabs(back - value) <= std::fabs(value) * 1e-14);
    }
    if (std::isfinite(value) && std::fabs(value) < 1e38) {
        const std::string increment = core::SignedNumberText(static_cast<float>(value));
        Require(!increment.empty() && (increment[0] == ' ' || increment[0] == '-'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double parsed = core::ParseNumber(text);
    Require(std::isfinite(parsed));
    Require(!(parsed == 0.0 && std::signbit(parsed)));

    const auto strict = core::StrictNumber(text);
    if (strict) {
        Require(std::isfinite(*strict));
        // Without grouping commas the strict text is one the lenient parse reads the same.
        if (text.find(',') == std::string_view::npos) {
            Require(*strict == parsed);
        }
    }

    CheckValue(parsed);
    if (size >= sizeof(double)) {
        double bits = 0.0;
        std::memcpy(&bits, data, sizeof bits);
        CheckValue(bits);
    }

    const std::size_t width = size > 0 ? data[0] : 7;
    for (std::size_t n : {width, std::size_t{5}, std::size_t{7}}) {
        const std::string fitted = core::FitRight(text, n);
        Require(fitted.size() == n);
        if (text.size() >= n) {
            Require(fitted == text.substr(text.size() - n));
        } else {
            Require(fitted.compare(n - text.size(), text.size(), text) == 0);
            Require(fitted.find_first_not_of(' ') >= n - text.size());
        }
    }
    return 0;
}
