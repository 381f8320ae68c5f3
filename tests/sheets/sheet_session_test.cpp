// The working sheet without a window: where a reading lands, where a restored sheet goes on,
// which readings are refused or asked about, what a change of settings drops, which row a
// pressure controller sets next and what the sheet keeps of what it held.
#include "sheets/bench_pressures.h"
#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "sheets/sheet_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using sheets::EntryResult;
using sheets::ReadingPlace;
using sheets::SheetDocument;
using sheets::SheetSession;
using T = sheets::Test;

ReadingPlace At(T test, const std::string& point, int which = 1)
{
    return {{test, point}, which};
}

TEST(SheetSession, EnteredReadingMovesTheSheetOnInTheSameChange)
{
    SheetSession session;
    ASSERT_EQ(session.Document().current, At(T::Scale, "-1000"));
    ASSERT_EQ(session.Enter(At(T::Scale, "-1000"), " -1010 ").result, EntryResult::Entered);
    // What a recovery file written now holds: the reading, and the next reading as the place.
    const SheetDocument kept = session.Document();
    EXPECT_EQ(kept.readings.at({T::Scale, "-1000"}).first, -1010.0);
    EXPECT_EQ(kept.current, At(T::Scale, "0"));

    // The window is killed before anything else is written: a restore goes on at the next
    // reading, and what is typed there lands in its own row.
    SheetSession restored;
    restored.Load(kept);
    const auto place = restored.PlaceToGoOn();
    ASSERT_EQ(place, At(T::Scale, "0"));
    ASSERT_EQ(restored.Enter(*place, "5").result, EntryResult::Entered);
    EXPECT_EQ(restored.Document().readings.at({T::Scale, "-1000"}).first, -1010.0);
    EXPECT_EQ(restored.Document().readings.at({T::Scale, "0"}).first, 5.0);
    EXPECT_EQ(restored.Document().current, At(T::Scale, "500"));
}

TEST(SheetSession, TextsThatAreNoReadingChangeNothing)
{
    struct Case
    {
        const char* name;
        ReadingPlace place;
        const char* text;
        EntryResult result;
    };
    const Case cases[] = {
        {"a word", At(T::Scale, "0"), "ten", EntryResult::Refused},
        {"a code no altitude uses", At(T::Encoder, "2000", 2), "000 000 000 000",
         EntryResult::Refused},
        {"a code where no code is read", At(T::Scale, "2000"), "000 000 110 001",
         EntryResult::Refused},
        {"a code where the encoder is read", At(T::Encoder, "2000", 2), "000 000 110 001",
         EntryResult::Entered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session;
        const SheetDocument before = session.Document();
        EXPECT_EQ(session.Enter(c.place, c.text).result, c.result);
        if (c.result != EntryResult::Entered) {
            EXPECT_EQ(session.Document(), before);
        }
    }
}

TEST(SheetSession, ClearingAReadingKeepsThePlace)
{
    SheetSession session;
    session.Enter(At(T::Scale, "0"), "5");
    ASSERT_TRUE(session.MoveTo(At(T::Scale, "0")));
    ASSERT_EQ(session.Enter(At(T::Scale, "0"), "").result, EntryResult::Entered);
    EXPECT_EQ(session.Document().readings.count({T::Scale, "0"}), 0U);
    EXPECT_EQ(session.Document().current, At(T::Scale, "0"));
}

// Far means more than ten times the row's tolerance from the point: 14 CFR 43 App. E allows
// 20 ft at 0 ft, 80 ft at 10000 ft and 25 ft on the barometric scale (28.10 inHg: -1727 ft
// published), and the case leak 100 ft at 18000 ft.
TEST(SheetSession, FarReadingsAreEnteredOnlyOnceConfirmed)
{
    struct Case
    {
        const char* name;
        ReadingPlace place;
        const char* text;
        bool far;
    };
    const Case cases[] = {
        {"just inside ten tolerances", At(T::Scale, "0"), "200", false},
        {"just beyond them", At(T::Scale, "0"), "201", true},
        {"a digit too many", At(T::Scale, "10000"), "100020", true},
        {"below the point", At(T::Scale, "10000"), "1020", true},
        {"case leak, thousands of feet out", At(T::CaseLeak, "18000", 2), "1800", true},
        {"case leak in range", At(T::CaseLeak, "18000", 2), "18030", false},
        {"barometric scale, from the published difference", At(T::Baro, "28.10"), "-1720", false},
        {"barometric scale, the altitude typed", At(T::Baro, "28.10"), "1720", true},
        {"after effect has no point to be far from", At(T::AfterEffect, ""), "40000", false},
        {"encoder output typed as a code far out", At(T::Encoder, "2000", 2), "000 110 101 010",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session;
        const SheetDocument before = session.Document();
        const sheets::Entry asked = session.Enter(c.place, c.text);
        if (!c.far) {
            EXPECT_EQ(asked.result, EntryResult::Entered);
            continue;
        }
        ASSERT_EQ(asked.result, EntryResult::Far);
        ASSERT_TRUE(asked.far.has_value());
        EXPECT_EQ(asked.far->unitName, "feet"); // what the question names
        EXPECT_EQ(session.Document(), before);
        EXPECT_EQ(session.Enter(c.place, c.text, true).result, EntryResult::Entered);
        EXPECT_TRUE(session.Document().readings.count(c.place.key) == 1);
    }
}

TEST(SheetSession, NextUnreadPassesOverTheEncoderAndWrapsToTheFirst)
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed = {{100, 150}, 0, {{0, 2}}};
    SheetSession session;
    session.Load(document);
    EXPECT_EQ(session.NextUnread(), At(T::Airspeed, "100"));
    session.Enter(At(T::Airspeed, "100"), "101");
    EXPECT_EQ(session.NextUnread(), At(T::Airspeed, "150"));
    session.Enter(At(T::Airspeed, "150"), "150");
    EXPECT_EQ(session.NextUnread(), At(T::Airspeed, "100"));
    // The last reading entered has none after it: the sheet stays there.
    EXPECT_EQ(session.Document().current, At(T::Airspeed, "150"));

    SheetSession altimeter;
    for (const ReadingPlace& place : altimeter.Places()) {
        if (place.key.test != T::Encoder && place.key.test != T::Baro) {
            altimeter.Enter(place, place.key.point.empty() ? "0" : place.key.point, true);
        }
    }
    EXPECT_EQ(altimeter.NextUnread()->key.test, T::Baro);
}

TEST(SheetSession, SettingsChangeDropsOnlyWhatItTakesOffAndGoesOn)
{
    SheetSession session;
    session.Enter(At(T::Scale, "20000"), "20010");
    session.Enter(At(T::Scale, "0"), "5");
    ASSERT_EQ(session.Document().current, At(T::Scale, "500"));

    SheetDocument next = session.Document();
    next.altimeter.maxAltitudeFeet = 10000;
    sheets::SettingsChange change = session.PrepareSettings(next);
    ASSERT_EQ(change.off.size(), 1U);
    EXPECT_EQ(change.off.front().point, "20000");
    EXPECT_EQ(session.Document().altimeter.maxAltitudeFeet, 20000); // nothing taken yet
    session.ApplySettings(std::move(change));
    EXPECT_EQ(session.Document().readings.count({T::Scale, "20000"}), 0U);
    EXPECT_EQ(session.Document().readings.at({T::Scale, "0"}).first, 5.0);
    EXPECT_EQ(session.Document().current, At(T::Scale, "500"));

    SheetDocument bad = session.Document();
    bad.altimeter.maxAltitudeFeet = -5000;
    EXPECT_THROW(session.PrepareSettings(bad), sheets::SettingError);
}

TEST(SheetSession, SignedSheetTakesNoReadingAndNoMove)
{
    SheetSession session;
    session.MarkSigned(true);
    const SheetDocument before = session.Document();
    EXPECT_EQ(session.Enter(At(T::Scale, "0"), "5").result, EntryResult::Refused);
    EXPECT_FALSE(session.MoveTo(At(T::Scale, "500")));
    EXPECT_EQ(session.Document(), before);
}

// An airspeed sheet: its readings, and the question about a far one, are in its speed unit.
TEST(SheetSession, FarAirspeedIsMeasuredInTheSpeedUnit)
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Airspeed;
    document.airspeed = {{100, 150}, 0, {{0, 2}}};
    SheetSession session(document);
    const sheets::Entry asked = session.Enter(At(T::Airspeed, "100"), "1000");
    ASSERT_EQ(asked.result, EntryResult::Far);
    EXPECT_EQ(asked.far->unitName, "kts");
    EXPECT_EQ(asked.far->expected, 100.0);
}

TEST(SheetSession, NextTestKeepsTheInstrumentAndDropsWhatWasTaken)
{
    SheetSession session;
    sheets::Record record = session.Document().record;
    record.aircraft = "N123AB";
    record.date = "2024-05-02";
    session.SetRecord(record);
    session.RecordApplied({T::Scale, "0"}, {29.92, std::nullopt});
    session.Enter(At(T::Scale, "0"), "5");

    const SheetDocument next = sheets::NextTestOf(session.Document(), "2025-05-02");
    EXPECT_EQ(next.record.aircraft, "N123AB");
    EXPECT_EQ(next.record.date, "2025-05-02");
    EXPECT_EQ(next.altimeter, session.Document().altimeter);
    EXPECT_TRUE(next.readings.empty());
    // What the controller held belonged to the readings taken at it, not to the next test.
    EXPECT_TRUE(next.applied.empty());
    SheetSession started(next);
    EXPECT_EQ(started.Document().current, At(T::Scale, "-1000"));
}

// F6 on the default altimeter sheet: scale rows, then hysteresis, friction (two readings a
// row) and the case leak set a pressure; the barometric scale and the encoder rows do not.
TEST(SheetSession, NextRowToSetGoesOnFromTheRowLastSet)
{
    struct Case
    {
        const char* name;
        std::optional<sheets::ReadingKey> from;
        std::optional<sheets::ReadingKey> lastSet;
        std::optional<ReadingPlace> next;
    };
    const sheets::ReadingKey zero{T::Scale, "0"};
    const sheets::ReadingKey friction{T::Friction, "1000"};
    const sheets::ReadingKey caseLeak{T::CaseLeak, "18000"};
    const Case cases[] = {
        {"the row itself, not set yet", zero, std::nullopt, At(T::Scale, "0")},
        {"the row itself, another set last", zero, friction, At(T::Scale, "0")},
        {"on from the row last set", zero, zero, At(T::Scale, "1000")}, // 500 is read
        {"a row of two readings is passed whole", friction, friction, At(T::Friction, "2000")},
        {"from a row without a pressure, the next with one", sheets::ReadingKey{T::AfterEffect, ""},
         std::nullopt, At(T::Friction, "1000")},
        {"after the last row that sets a pressure", caseLeak, caseLeak, std::nullopt},
        {"from nowhere", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session;
        session.Enter(At(T::Scale, "500"), "505");
        EXPECT_EQ(session.NextRowToSet(c.from, c.lastSet), c.next);
    }
}

TEST(SheetSession, LeakTestIsTheSheetsLeakRowWhereverTheTechnicianIs)
{
    SheetSession altimeter;
    const sheets::ReadingKey caseLeak{T::CaseLeak, "18000"};
    EXPECT_EQ(altimeter.LeakRow(sheets::ReadingKey{T::Scale, "0"}), caseLeak);
    EXPECT_EQ(altimeter.LeakRow(std::nullopt), caseLeak);
    EXPECT_EQ(altimeter.LeakMinutes(caseLeak), sheets::CaseLeakMinutes);
    EXPECT_TRUE(altimeter.TakesReading(At(T::CaseLeak, "18000", 2)));

    SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.leak.minutes = 3;
    SheetSession leak(document);
    const sheets::ReadingKey row{T::Leak, "1000"};
    EXPECT_EQ(leak.LeakRow(row), row);
    EXPECT_EQ(leak.LeakMinutes(row), 3.0);
    EXPECT_TRUE(leak.TakesReading(At(T::Leak, "1000", 2)));
    // A loss given in the settings: the row takes no two readings to measure.
    document.leak.lossFeet = 20;
    leak.Load(document);
    EXPECT_FALSE(leak.TakesReading(At(T::Leak, "1000", 2)));

    SheetDocument airspeed;
    airspeed.kind = sheets::SheetKind::Airspeed;
    airspeed.airspeed = {{100, 150}, 0, {{0, 2}}};
    EXPECT_EQ(SheetSession(airspeed).LeakRow(sheets::ReadingKey{T::Airspeed, "100"}), std::nullopt);
}

TEST(SheetSession, ControllerReadingsReachOnlyAnUnsignedSheetsRows)
{
    struct Case
    {
        const char* name;
        sheets::ReadingKey key;
        bool isSigned;
        bool takes;
    };
    const Case cases[] = {
        {"a scale row", {T::Scale, "0"}, false, true},
        {"the case leak", {T::CaseLeak, "18000"}, false, true},
        {"a row that sets no pressure", {T::Baro, "28.10"}, false, false},
        {"a row no longer on the sheet", {T::Scale, "25000"}, false, false},
        {"a scale row of a signed sheet", {T::Scale, "0"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session;
        session.MarkSigned(c.isSigned);
        EXPECT_EQ(session.TakesFromController(c.key), c.takes);
    }

    // Held or measured after the sheet was signed: nothing reaches it.
    SheetSession session;
    session.MarkSigned(true);
    const SheetDocument before = session.Document();
    EXPECT_THROW(session.RecordApplied({T::Scale, "0"}, {29.92, std::nullopt}), sheets::InputError);
    EXPECT_THROW(session.PutLeakMeasured({T::CaseLeak, "18000"}, 15.0, 15.0, 14.9),
                 sheets::InputError);
    session.PutMeasured({T::CaseLeak, "18000"}, {18000.0, 17990.0});
    EXPECT_EQ(session.Document(), before);
}

TEST(SheetSession, MeasuredLeakKeepsTheHeldPressureAndBothReadings)
{
    SheetSession session;
    const sheets::ReadingKey key{T::CaseLeak, "18000"};
    const double held = sheets::ShownPressuresToSet(session.Graded(), key)->staticPressure;
    session.PutLeakMeasured(key, held, held, held + 0.01);
    EXPECT_EQ(session.Document().applied.at(key).staticPressure, held);
    const sheets::EnteredReading& read = session.Document().readings.at(key);
    ASSERT_TRUE(read.first && read.second);
    // Pressure rising over the minute: the altimeter comes down.
    EXPECT_GT(*read.first, *read.second);
    EXPECT_TRUE(session.HasReading(key));
    EXPECT_FALSE(session.HasReading({T::Scale, "0"}));
}

// VMO 305 kt and MMO 0.77 cross at 27884 ft: below it the warning limit is VMO + 6 kt.
SheetDocument Overspeed(double vmoKnots = 305)
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Overspeed;
    document.overspeed.vmoKnots = vmoKnots;
    document.overspeed.mmo = 0.77;
    document.overspeed.altitudesFeet = {10000, 20000};
    return document;
}

SheetDocument Vsi()
{
    SheetDocument document;
    document.kind = sheets::SheetKind::Vsi;
    document.vsi.ratesFeetPerMinute = {1000, -500};
    document.vsi.altitudeFeet = 2500;
    document.vsi.tolerances = {{500, 100}, {1000, 200}};
    return document;
}

TEST(SheetSession, AnOverspeedRowRampsFromBelowItsLimitToACeilingPastIt)
{
    struct Case
    {
        const char* name;
        SheetDocument document;
        sheets::ReadingKey key;
        bool isSigned;
        std::optional<sheets::RampPlan> ramp;
    };
    const Case cases[] = {
        {"VMO + 6 kt at 10000 ft",
         Overspeed(),
         {T::Overspeed, "10000"},
         false,
         sheets::RampPlan{10000, 291, 321}},
        {"each row at its own altitude",
         Overspeed(),
         {T::Overspeed, "20000"},
         false,
         sheets::RampPlan{20000, 291, 321}},
        // a limit of 16 kt: a ramp cannot start below no airspeed
        {"a limit closer to 0 than the start",
         Overspeed(10),
         {T::Overspeed, "10000"},
         false,
         sheets::RampPlan{10000, 0, 26}},
        {"a row not on the sheet", Overspeed(), {T::Overspeed, "15000"}, false, std::nullopt},
        {"a signed sheet", Overspeed(), {T::Overspeed, "10000"}, true, std::nullopt},
        {"a scale row", SheetDocument{}, {T::Scale, "0"}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session(c.document);
        session.MarkSigned(c.isSigned);
        const std::optional<sheets::RampPlan> ramp = session.RampAt(c.key);
        ASSERT_EQ(ramp.has_value(), c.ramp.has_value());
        if (ramp) {
            EXPECT_EQ(ramp->altitudeFeet, c.ramp->altitudeFeet);
            EXPECT_EQ(ramp->startKnots, c.ramp->startKnots);
            EXPECT_EQ(ramp->ceilingKnots, c.ramp->ceilingKnots);
        }
        EXPECT_FALSE(session.RateHoldAt(c.key).has_value());
    }
}

TEST(SheetSession, AVerticalSpeedRowHoldsItsRateAboutTheSheetsAltitude)
{
    SheetSession session(Vsi());
    const std::optional<sheets::RateHoldPlan> descent = session.RateHoldAt({T::Vsi, "-500"});
    ASSERT_TRUE(descent);
    EXPECT_EQ(descent->altitudeFeet, 2500.0);
    EXPECT_EQ(descent->feetPerMinute, -500.0);
    EXPECT_FALSE(session.RateHoldAt({T::Vsi, "500"}).has_value());
    EXPECT_FALSE(session.RampAt({T::Vsi, "-500"}).has_value());
    session.MarkSigned(true);
    EXPECT_FALSE(session.RateHoldAt({T::Vsi, "-500"}).has_value());
}

// The measured airspeed is kept as the sheet shows and grades a reading, to a thousandth: a
// warning a hair past the limit that shows as the limit passes, as a typed one would.
TEST(SheetSession, AWarningHeardIsEnteredAsShownWithWhatWasApplied)
{
    struct Case
    {
        const char* name;
        double casKnots;
        double reading;
        sheets::Verdict verdict;
    };
    const Case cases[] = {
        {"below the limit", 309.87654, 309.877, sheets::Verdict::Pass},
        {"shown as the limit", 311.0004, 311, sheets::Verdict::Pass},
        {"a thousandth past it", 311.0006, 311.001, sheets::Verdict::Fail},
    };
    const sheets::ReadingKey key{T::Overspeed, "10000"};
    const sheets::AppliedPressure applied{20.577, 22.251};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetSession session(Overspeed());
        session.PutWarningHeard(key, c.casKnots, applied, 5.0);
        EXPECT_EQ(session.Document().readings.at(key).first, c.reading);
        EXPECT_EQ(session.Graded().sections.front().rows.front().verdict, c.verdict);
        EXPECT_EQ(session.Document().applied.at(key), applied);
        EXPECT_EQ(session.Document().appliedRates.at(key), 5.0);
        // on to the next row, as after a typed reading
        EXPECT_EQ(session.Document().current, At(T::Overspeed, "20000"));
    }

    // Refused whole: nothing of it is kept.
    const struct
    {
        const char* name;
        sheets::ReadingKey key;
        double knotsPerMinute;
        bool isSigned;
    } refused[] = {
        {"a signed sheet", key, 5.0, true},
        {"a row not on the sheet", {T::Overspeed, "15000"}, 5.0, false},
        {"a ramp that did not rise", key, 0.0, false},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        SheetSession session(Overspeed());
        session.MarkSigned(r.isSigned);
        const SheetDocument before = session.Document();
        EXPECT_THROW(session.PutWarningHeard(r.key, 300, applied, r.knotsPerMinute),
                     sheets::InputError);
        EXPECT_EQ(session.Document(), before);
    }
}

TEST(SheetSession, AnAppliedRateIsKeptWithItsRowUntilTheRowGoes)
{
    SheetSession session(Vsi());
    const sheets::ReadingKey climb{T::Vsi, "1000"};
    session.RecordAppliedRate(climb, 1012.4);
    EXPECT_EQ(session.Document().appliedRates.at(climb), 1012.4);
    EXPECT_EQ(session.Graded().appliedRates.at(climb), 1012.4);
    // Not kept where no rate is moved at, nor as no number.
    EXPECT_THROW(session.RecordAppliedRate({T::Vsi, "2000"}, 2000), sheets::InputError);
    EXPECT_THROW(session.RecordAppliedRate(climb, std::nan("")), sheets::InputError);
    EXPECT_THROW(SheetSession().RecordAppliedRate({T::Scale, "0"}, 5), sheets::InputError);
    EXPECT_EQ(session.Document().appliedRates.size(), 1u);

    // The rate goes with its row when a change of settings takes the row off, and is not carried
    // on to the next test.
    SheetDocument fewer = session.Document();
    fewer.vsi.ratesFeetPerMinute = {-500};
    const sheets::SettingsChange change = session.PrepareSettings(fewer);
    EXPECT_EQ(change.off, std::vector<sheets::ReadingKey>{climb});
    EXPECT_TRUE(sheets::NextTestOf(session.Document(), "2025-05-02").appliedRates.empty());
    session.ApplySettings(change);
    EXPECT_TRUE(session.Document().appliedRates.empty());
}

} // namespace
