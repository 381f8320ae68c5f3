// The test-sheet window's moves at a controlled rate against a simulated two-module controller
// over TCP: an overspeed row's airspeed ramped until Warning Heard (F9), or to its ceiling of the
// warning limit and 10 kt without it, and a vertical speed row's rate held until it counts as
// held. The simulator and the window run on one clock that the driver's sleeps step, fifty times
// faster than real time. Figures are checked within the simulator's noise, never exactly.
#include "controller/safety.h"
#include "simulated_bench.h"
#include "staged_dialogs.h"
#include "ui/sheet_window/tables.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

using controller::PressureUnit;
using sheets::Test;

using simulated_bench::JobTimeoutMs;
using simulated_bench::Serve;
using simulated_bench::WaitIdle;
// VMO 305 kt below the crossover with MMO 0.77: the warning limit is VMO + 6 kt.
constexpr double WarningLimitKnots = 311.0;
// How far apart two airspeeds may lie that the simulator's pressure noise alone parts: its
// sensors' noise is a few thousandths of a percent of full scale, some 0.1 kt at 300 kt.
constexpr double NoiseKnots = 0.3;

// The simulator's pressures without noise, in hPa, and the airspeed across them.
controller::PitotStatic TruePair(simulator::Server& server)
{
    return server.WithInstrument([](simulator::Instrument& instrument) {
        return controller::PitotStatic{instrument.View(1).pressureHpa,
                                       instrument.View(2).pressureHpa};
    });
}

double TrueKnots(simulator::Server& server)
{
    const controller::PitotStatic pair = TruePair(server);
    return controller::AirspeedKnots(PressureUnit::Hpa,
                                     std::max(pair.pitotPressure - pair.staticPressure, 0.0));
}

sheets::SheetDocument Overspeed()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Overspeed;
    document.overspeed.vmoKnots = 305;
    document.overspeed.mmo = 0.77;
    document.overspeed.altitudesFeet = {10000, 20000};
    document.record.date = "2026-12-15";
    return document;
}

} // namespace

class SheetRateMovesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // document opened, the window shown, active and connected to the simulator on its clock.
    void OpenConnected(Bench& bench, const sheets::SheetDocument& document,
                       const simulator::Server& server,
                       std::shared_ptr<const controller::Clock> clock, ui::ControllerChoice choice)
    {
        ui::SheetWindow& window = bench.window;
        const QString path = m_folder.filePath(QStringLiteral("sheet.velmora-sheet"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(sheets::WriteSheetFile(document)));
        file.close();
        QVERIFY(window.OpenFile(path));
        simulated_bench::ShowConnected(window, server, std::move(clock), std::move(choice));
    }

    // Both modules under control, standing at their set-points.
    static void VerifyHeld(simulator::Server& server)
    {
        for (int module : {1, 2}) {
            const simulator::ModuleView view = server.WithInstrument(
                [module](simulator::Instrument& instrument) { return instrument.View(module); });
            QVERIFY(view.controlling);
            QVERIFY2(std::abs(view.setPointHpa - view.pressureHpa) < 0.2,
                     qPrintable(QString::number(view.setPointHpa - view.pressureHpa)));
        }
    }

private Q_SLOTS:
    void warningHeardStopsTheRampAndKeepsTheAirspeedMeasuredAsTheReading()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("heard")));
        ui::SheetWindow& window = bench.window;
        OpenConnected(bench, Overspeed(), server, clock, {}); // the default 5 kt/min
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        auto* moves = window.findChild<QLabel*>(QStringLiteral("moveState"));
        auto* heard = window.findChild<QAction*>(QStringLiteral("warningHeard"));
        auto* hold = window.findChild<QAction*>(QStringLiteral("holdRate"));
        QVERIFY(state && moves && heard && hold);

        const sheets::ReadingKey row{Test::Overspeed, "10000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(!heard->isEnabled()); // nothing ramps yet
        QVERIFY(!hold->isEnabled());  // an overspeed row has no rate to hold
        QVERIFY(window.RampAirspeed());
        QVERIFY(heard->isEnabled());
        // An instrument whose warning sounds 5 kt below the limit: heard once the airspeed
        // across it has passed that, on the ramp from 20 kt below the limit.
        constexpr double tripKnots = WarningLimitKnots - 5.0;
        QTRY_VERIFY2_WITH_TIMEOUT(TrueKnots(server) >= tripKnots,
                                  qPrintable(state->text() + bench.dialogs.asked.join(u'\n')),
                                  JobTimeoutMs);
        QVERIFY2(moves->text().endsWith(QStringLiteral(" kt")), qPrintable(moves->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        WaitIdle(window);
        QVERIFY2(bench.dialogs.asked.isEmpty(), qPrintable(bench.dialogs.asked.join(u'\n')));

        // The reading is the airspeed measured when the ramp stopped, where it is held.
        const auto read = window.Document().readings.find(row);
        QVERIFY(read != window.Document().readings.end() && read->second.first);
        const double reading = *read->second.first;
        // After it was heard and short of the ceiling: how soon after depends on how long a busy
        // machine's window took to send the key, a tenth of a second of it five of the ramp's
        // seconds.
        QVERIFY2(reading >= tripKnots && reading < WarningLimitKnots + 10.0 - NoiseKnots,
                 qPrintable(QString::number(reading)));
        QVERIFY2(std::abs(TrueKnots(server) - reading) < NoiseKnots,
                 qPrintable(QString::number(TrueKnots(server)) + QStringLiteral(" held, read ") +
                            QString::number(reading)));
        // The pressures applied then give that airspeed, and the ramp's rate is kept with them.
        const sheets::AppliedPressure applied = window.Document().applied.at(row);
        QVERIFY(applied.totalPressure.has_value());
        const double appliedKnots = controller::AirspeedKnots(
            PressureUnit::InHg, *applied.totalPressure - applied.staticPressure);
        QVERIFY2(std::abs(appliedKnots - reading) < 0.001, qPrintable(QString::number(reading)));
        QCOMPARE(window.Document().appliedRates.at(row), 5.0);
        QVERIFY2(state->text().contains(QStringLiteral("warning heard at ")),
                 qPrintable(state->text()));
        QVERIFY(moves->text().startsWith(QStringLiteral("Warning heard at ")));
        QVERIFY(!heard->isEnabled());

        // Held there, and watched: a while later the airspeed has not moved.
        VerifyHeld(server);
        QTest::qWait(500);
        QVERIFY2(std::abs(TrueKnots(server) - reading) < NoiseKnots,
                 qPrintable(QString::number(TrueKnots(server))));
        QTRY_VERIFY2_WITH_TIMEOUT(state->text().contains(QStringLiteral("; held: static ")),
                                  qPrintable(state->text()), JobTimeoutMs);
        window.DisconnectController();
        server.Stop();
    }

    // On the way to the ramp's start the airspeed moves at the pair's rate, far faster than the
    // ramp's: an airspeed measured then is no reading of the warning, and is not kept as one.
    void aWarningHeardBeforeTheRampBeginsKeepsNothingAndHolds()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("early")));
        ui::SheetWindow& window = bench.window;
        ui::ControllerChoice choice;
        choice.airspeedKnotsPerMinute = 150; // minutes of the simulator's time to the start
        OpenConnected(bench, Overspeed(), server, clock, choice);
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        QVERIFY(state != nullptr);
        const sheets::ReadingKey row{Test::Overspeed, "10000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(window.RampAirspeed());
        QTRY_VERIFY2_WITH_TIMEOUT(TrueKnots(server) >= 50.0,
                                  qPrintable(state->text() + bench.dialogs.asked.join(u'\n')),
                                  JobTimeoutMs);
        window.WarningHeard();
        WaitIdle(window);
        QVERIFY2(state->text().contains(QStringLiteral("the warning was heard before the ramp "
                                                       "began, below its start: nothing is kept; "
                                                       "both sides held where they stand")),
                 qPrintable(state->text()));
        QCOMPARE(window.Document().readings.count(row), std::size_t{0});
        QCOMPARE(window.Document().applied.count(row), std::size_t{0});
        QVERIFY(TrueKnots(server) < WarningLimitKnots - 20.0);
        VerifyHeld(server);
        window.DisconnectController();
        server.Stop();
    }

    void aRampWithoutTheWarningStopsAndHoldsAtItsCeilingAndSaysSo()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("ceiling")));
        ui::SheetWindow& window = bench.window;
        ui::ControllerChoice choice;
        choice.rampKnotsPerMinute = 30; // the technician's, faster than the default
        OpenConnected(bench, Overspeed(), server, clock, choice);
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        QVERIFY(state != nullptr);

        const sheets::ReadingKey row{Test::Overspeed, "20000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        // The rate chosen shows beside the ramp's button.
        const auto* rate = window.findChild<QLabel*>(QStringLiteral("rampRate"));
        QVERIFY(rate != nullptr && rate->isVisible());
        QCOMPARE(rate->text(), QStringLiteral("at 30 kt/min"));
        QVERIFY(window.RampAirspeed());
        // The airspeed across the indicator, looked at all through the ramp: never past the
        // ceiling.
        double highest = 0.0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { highest = std::max(highest, TrueKnots(server)); });
        watch.start(10);
        WaitIdle(window);
        watch.stop();
        constexpr double ceiling = WarningLimitKnots + 10.0;
        QVERIFY2(highest <= ceiling + 0.01, qPrintable(QString::number(highest)));
        QVERIFY2(std::abs(TrueKnots(server) - ceiling) < NoiseKnots,
                 qPrintable(QString::number(TrueKnots(server))));

        // Said plainly, and nothing taken for a reading.
        QVERIFY2(state->text().contains(QStringLiteral("ceiling")), qPrintable(state->text()));
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY2(bench.dialogs.asked.first().startsWith(
                     QStringLiteral("warning: The pressure controller: The ramp reached its "
                                    "ceiling of 321.0 kt")),
                 qPrintable(bench.dialogs.asked.first()));
        QCOMPARE(window.Document().readings.count(row), std::size_t{0});
        QCOMPARE(window.Document().applied.count(row), std::size_t{0});
        QCOMPARE(window.Document().appliedRates.count(row), std::size_t{0});

        // Held at the ceiling.
        VerifyHeld(server);
        QTest::qWait(500);
        QVERIFY(std::abs(TrueKnots(server) - ceiling) < NoiseKnots);
        window.DisconnectController();
        server.Stop();
    }

    void aHeldVerticalRateIsSaidOnceSteadyAndKeptWithItsRow()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Vsi;
        document.vsi.ratesFeetPerMinute = {1000, -500};
        document.vsi.tolerances = {{500, 100}, {1000, 200}};
        document.record.date = "2026-12-15";
        Bench bench(m_folder.filePath(QStringLiteral("rate")));
        ui::SheetWindow& window = bench.window;
        OpenConnected(bench, document, server, clock, {}); // settled after the default 30 s
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        auto* moves = window.findChild<QLabel*>(QStringLiteral("moveState"));
        auto* ramp = window.findChild<QAction*>(QStringLiteral("rampAirspeed"));
        QVERIFY(state && moves && ramp);

        const sheets::ReadingKey row{Test::Vsi, "1000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(!ramp->isEnabled()); // a vertical speed row has no airspeed to ramp
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("pointDetail"))
                    ->text()
                    .contains(QStringLiteral("The rate held through 2000 feet")));
        QVERIFY(window.HoldRate());
        QTRY_VERIFY2_WITH_TIMEOUT(moves->text().startsWith(QStringLiteral("Rate Held: ")),
                                  qPrintable(moves->text() + bench.dialogs.asked.join(u'\n')),
                                  JobTimeoutMs);
        // The rate measured and kept lies within the band of the row's rate, and so does the
        // simulator's own (its static side falls on a climb).
        const double band = controller::RateBandFor(1000);
        QTRY_VERIFY_WITH_TIMEOUT(window.Document().appliedRates.count(row) == 1, JobTimeoutMs);
        const double kept = window.Document().appliedRates.at(row);
        QVERIFY2(std::abs(kept - 1000) <= band, qPrintable(QString::number(kept)));
        const simulator::ModuleView moving = server.WithInstrument(
            [](simulator::Instrument& instrument) { return instrument.View(1); });
        const double trueRate =
            -moving.movedHpaPerSecond /
            controller::StaticRateAt(
                PressureUnit::Hpa,
                controller::PressureAltitudeFeet(PressureUnit::Hpa, moving.pressureHpa), 1.0);
        QVERIFY2(std::abs(trueRate - 1000) <= band, qPrintable(QString::number(trueRate)));
        QVERIFY(window.Controller()->IsBusy()); // still held while the technician reads

        // The technician has read: Stop holds both sides where they stand, the rate kept.
        window.StopController();
        WaitIdle(window);
        QVERIFY2(state->text().contains(QStringLiteral(": rate hold stopped; both sides held")),
                 qPrintable(state->text()));
        VerifyHeld(server);
        QCOMPARE(window.Document().appliedRates.at(row), kept);
        QVERIFY2(bench.dialogs.asked.isEmpty(), qPrintable(bench.dialogs.asked.join(u'\n')));
        window.DisconnectController();
        server.Stop();
    }
};

QTEST_MAIN(SheetRateMovesTest)
#include "window_rate_moves_test.moc"
