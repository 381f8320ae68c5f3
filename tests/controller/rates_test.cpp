// The figures of a move at a controlled rate: where a vertical rate hold starts and ends, the
// band a measured rate must keep, and the rate measured over a window.
#include "controller/rates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using controller::Seconds;

TEST(RateBand, TheHoldPassesItsAltitudeHalfWayThroughTheReadingWithinItsBounds)
{
    struct Row
    {
        const char* name;
        double altitudeFeet;
        double feetPerMinute;
        double startFeet; // when accepted
        double endFeet;
        const char* refusal; // a part of it, or nullptr
    };
    // 30 s settling and 60 s reading: a settling time and half a reading each side
    const Row rows[] = {
        {"climb", 10000, 2000, 8000, 12000, nullptr},
        {"descent", 10000, -2000, 12000, 8000, nullptr},
        {"start cut at the room's pressure, still settled before the altitude", 800, 1000, 0, 1800,
         nullptr},
        {"end cut at the maximum altitude, the reading still whole", 48200, 1000, 47200, 49000,
         nullptr},
        {"too little below the altitude to settle", 2000, 6000, 0, 0,
         "at 6000 ft/min the rate settles over 3000 ft, and 2000 ft is all there is before "
         "2000 ft between the room's pressure (0 ft) and the highest altitude allowed (49000 ft)"},
        {"band cut short by the maximum altitude", 48500, 3000, 0, 0,
         "at 3000 ft/min the settling and the reading take 4500 ft, and 3500 ft is all there is"},
        {"altitude above the maximum", 49500, 500, 0, 0,
         "the altitude 49500 ft of the rate hold does not lie between"},
        {"altitude below the room's pressure", -500, -500, 0, 0,
         "the altitude -500 ft of the rate hold does not lie between"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const controller::RateBand band = controller::PlanRateBand(
            row.altitudeFeet, row.feetPerMinute, Seconds(30), Seconds(60), 0.0, 49000.0);
        if (row.refusal == nullptr) {
            ASSERT_FALSE(band.refusal) << *band.refusal;
            EXPECT_NEAR(band.startFeet, row.startFeet, 1e-9);
            EXPECT_NEAR(band.endFeet, row.endFeet, 1e-9);
        } else {
            ASSERT_TRUE(band.refusal);
            EXPECT_NE(band.refusal->find(row.refusal), std::string::npos) << *band.refusal;
        }
    }
    EXPECT_EQ(controller::RateBandFor(-500), 20.0); // 2 % would be 10 ft/min
    EXPECT_EQ(controller::RateBandFor(3000), 60.0);
}

TEST(RateMeter, FitsTheLastWindowAndSaysWhenItIsFull)
{
    controller::RateMeter meter(Seconds(5));
    EXPECT_FALSE(meter.FeetPerMinute());
    // 1200 ft/min for 10 s, then -600 ft/min, read every 0.25 s with a saw-tooth of +/- 3 ft
    double feet = 1000.0;
    for (int i = 0; i <= 80; ++i) {
        const double t = 0.25 * i;
        if (i > 0) {
            feet += (t <= 10.0 ? 1200.0 : -600.0) / 60.0 * 0.25;
        }
        meter.Add(Seconds(t), feet + (i % 2 == 0 ? 3.0 : -3.0));
        EXPECT_EQ(meter.Full(), t >= 5.0) << t;
        if (t == 10.0) {
            EXPECT_NEAR(*meter.FeetPerMinute(), 1200.0, 12.0);
        }
    }
    // the climb has left the window
    EXPECT_NEAR(*meter.FeetPerMinute(), -600.0, 12.0);
}

} // namespace
