#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

TEST(Crossover, GivesTheAltitudeAndPressureWhereTheLimitsMeet)
{
    const CliRun text = Cli({"crossover", "--cas", "305", "--mach", "0.77"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, "Crossover of 305 kt CAS and Mach 0.77\n"
                        "Pressure altitude  27884 ft (8499.06 m)\n"
                        "Static pressure    331.04 hPa\n"
                        "Below 27884 ft the airspeed is the limit; above it, the Mach number.\n");

    // 301.30 kt is 155.002 m/s: a fifth of a metre above the 9 070.81 m of exactly 155 m/s.
    const CliRun json = Cli({"crossover", "--cas", "301.30", "--mach", "0.79", "--format", "json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out,
              "{\n  \"casKnots\": 301.30,\n  \"mach\": 0.79,\n  \"altitudeFeet\": 29759,\n"
              "  \"altitudeMetres\": 9070.62,\n  \"pressureHpa\": 304.21\n}\n");
}

TEST(Crossover, RefusesWhatHasNoCrossoverTheCalculatorCovers)
{
    ExpectRefused({"crossover", "--cas", "0", "--mach", "0.8"}, "--cas 0 is not an airspeed");
    ExpectRefused({"crossover", "--cas", "1200", "--mach", "0.8"}, "--cas 1200");
    ExpectRefused({"crossover", "--cas", "300", "--mach", "-0.8"}, "--mach -0.8 is not a Mach");
    ExpectRefused({"crossover", "--cas", "300", "--mach", "abc"}, "\"abc\" is not a number");
    ExpectRefused({"crossover", "--cas", "300"}, "--mach");
    // Mach 0.3 is slower than 300 kt at any altitude above the sea; they meet far below it.
    ExpectRefused({"crossover", "--cas", "300", "--mach", "0.3"},
                  "outside the -15000 to 120000 ft");
}

} // namespace
