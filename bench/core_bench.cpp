// Timing of the number text that every box read and write goes through.
#include "core/number_text.h"

#include <benchmark/benchmark.h>
#include <string_view>

namespace {

void BM_ParseNumber(benchmark::State& state, std::string_view text)
{
    for (auto _ : state) {
        std::string_view t = text;
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(core::ParseNumber(t));
    }
}

BENCHMARK_CAPTURE(BM_ParseNumber, box_text, std::string_view(" 29.9213"));
BENCHMARK_CAPTURE(BM_ParseNumber, fifteen_digits, std::string_view("29.9312999997765"));
BENCHMARK_CAPTURE(BM_ParseNumber, negative, std::string_view(" -15000"));
BENCHMARK_CAPTURE(BM_ParseNumber, exponent, std::string_view("4.911615E-05"));
BENCHMARK_CAPTURE(BM_ParseNumber, blanks_inside, std::string_view("   1 000.5  "));
BENCHMARK_CAPTURE(BM_ParseNumber, not_a_number, std::string_view("abc"));
BENCHMARK_CAPTURE(BM_ParseNumber, overflow, std::string_view("1E400"));

void BM_FormatPattern(benchmark::State& state, double value, core::NumberPattern pattern)
{
    // Read from a volatile copy on every pass: benchmark::DoNotOptimize on a local double lets
    // GCC 12 drop the value, and the loop then formats whatever was on the stack.
    const volatile double source = value;
    for (auto _ : state) {
        core::NumberPattern p = pattern;
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(core::FormatPattern(source, p));
    }
}

BENCHMARK_CAPTURE(BM_FormatPattern, pressure, 29.9212712, core::NumberPattern("#0.0000"));
BENCHMARK_CAPTURE(BM_FormatPattern, airspeed, 331.07341952783986, core::NumberPattern("###0.00"));
BENCHMARK_CAPTURE(BM_FormatPattern, altitude, 35000.0, core::NumberPattern("#####0.0"));
BENCHMARK_CAPTURE(BM_FormatPattern, carry, 9.99995, core::NumberPattern("#0.0000"));
BENCHMARK_CAPTURE(BM_FormatPattern, whole, -15000.0, core::NumberPattern("######"));
BENCHMARK_CAPTURE(BM_FormatPattern, zero, 0.0, core::NumberPattern("######"));
BENCHMARK_CAPTURE(BM_FormatPattern, tiny, 0.00004911615, core::NumberPattern("#0.0000"));

} // namespace
