// The test-sheet window driving a simulated two-module controller over TCP: a whole altimeter
// sheet set row by row, the readings typed as a technician would, the case leak measured by
// the controller, and the controller vented at the end. The simulator and the window run on
// one clock that the driver's sleeps step, fifty times faster than real time, so the sheet's
// minute of leak takes a second.
#include "controller/safety.h"
#include "sheets/published_tables.h"
#include "sheets/set_points.h"
#include "simulated_bench.h"
#include "staged_dialogs.h"
#include "ui/sheet_window/tables.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace {

using sheets::Test;

// The leak the simulator's static module is given, and how closely the window must measure it.
constexpr double LeakFeetPerMinute = 250.0;
constexpr double LeakToleranceFeetPerMinute = 5.0;
using simulated_bench::JobTimeoutMs;
using simulated_bench::Serve;
using simulated_bench::ShowConnected;
using simulated_bench::WaitIdle;

// "28.3346" as the controller is sent it, with the seven decimals the driver writes.
QString SentAs(const std::string& shown)
{
    QString text = QString::fromStdString(shown);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0) {
        text += QLatin1Char('.');
    }
    return text + QString(7 - decimals, QLatin1Char('0'));
}

} // namespace

class SheetControllerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    std::deque<std::string> Received(simulator::Server& server)
    {
        return server.WithInstrument(
            [](simulator::Instrument& instrument) { return instrument.Received(); });
    }

private Q_SLOTS:
    void aWholeAltimeterSheetIsSetRowByRowLeakMeasuredAndVented()
    {
        auto clock = simulated_bench::TestClock();
        simulator::SimSettings sim;
        // The case leak is tested at 18000 ft; the leak lets the static pressure rise toward
        // the room's at the rate of 250 ft/min of descent there.
        sim.leakHpaPerMinute[0] =
            std::abs(controller::StaticRateAt(controller::PressureUnit::Hpa,
                                              sheets::CaseLeakAltitudeFeet, LeakFeetPerMinute)) *
            60.0;
        const std::unique_ptr<simulator::Server> served = Serve(*clock, sim);
        simulator::Server& server = *served;

        sheets::SheetDocument document;
        document.record.aircraft = "N123AB";
        document.record.date = "2026-12-15";
        document.altimeter.maxAltitudeFeet = 23000;
        const QString path = m_folder.filePath(QStringLiteral("sheet.velmora-sheet"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(sheets::WriteSheetFile(document)));
        file.close();

        Bench bench(m_folder.filePath(QStringLiteral("data")));
        ui::SheetWindow& window = bench.window;
        QVERIFY(window.OpenFile(path));
        ShowConnected(window, server, clock);
        if (QTest::currentTestFailed()) {
            return;
        }

        // Row by row in the order the readings are taken.
        std::vector<sheets::ReadingKey> rows;
        for (const ui::ReadingSlot& slot : window.Tables()->Slots()) {
            if (rows.empty() || rows.back() != slot.key) {
                rows.push_back(slot.key);
            }
        }
        int set = 0;
        std::optional<sheets::ReadingKey> leakRow;
        for (const sheets::ReadingKey& key : rows) {
            const std::optional<sheets::SetPoints> points =
                sheets::PressuresToSetOf(window.Session().Graded(), key);
            if (!points) {
                continue;
            }
            if (key.test == Test::CaseLeak) {
                leakRow = key;
                continue;
            }
            QVERIFY(window.Tables()->FocusSlot({key, 1}));
            QVERIFY(window.SetCurrentPoint());
            WaitIdle(window);
            ++set;
            // The set-point sent is the sheet's pressure to set, to its shown digits.
            QString sent;
            for (const std::string& line : Received(server)) {
                if (line.rfind(":SOUR1 ", 0) == 0) {
                    sent = QString::fromStdString(line.substr(7));
                }
            }
            QVERIFY2(sent == SentAs(points->staticPressure.text),
                     qPrintable(sent + QStringLiteral(" sent; said: ") +
                                bench.dialogs.asked.join(QLatin1Char('\n'))));
            QVERIFY2(window.Document().applied.count(key) == 1,
                     qPrintable(QString::fromStdString(key.point)));
            // The technician reads the instrument, on its point, and types it.
            for (int which : {1, 2}) {
                if (window.Tables()->ItemOf({key, which}) == nullptr) {
                    continue;
                }
                QVERIFY(window.Tables()->FocusSlot({key, which}));
                // Each key to the widget with the focus: the first opens the cell's editor.
                for (const char c : key.point) {
                    QTest::keyClick(QApplication::focusWidget(), c);
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                const auto typed = window.Document().readings.find(key);
                QVERIFY2(typed != window.Document().readings.end(),
                         qPrintable(QString::fromStdString(key.point) +
                                    QStringLiteral(" not typed, focus on ") +
                                    QApplication::focusWidget()->objectName()));
                QCOMPARE(which == 1 ? typed->second.first : typed->second.second,
                         std::optional<double>(std::stod(key.point)));
            }
        }
        QVERIFY(set > 10);

        QVERIFY(leakRow.has_value());
        QVERIFY(window.Tables()->FocusSlot({*leakRow, 1}));
        QVERIFY(window.RunLeakTest());
        WaitIdle(window);
        const sheets::EnteredReading leak = window.Document().readings.at(*leakRow);
        QVERIFY(leak.first && leak.second);
        const double measured = (*leak.first - *leak.second) / sheets::CaseLeakMinutes;
        QVERIFY2(std::abs(measured - LeakFeetPerMinute) <= LeakToleranceFeetPerMinute,
                 qPrintable(QString::number(measured)));
        QVERIFY(window.Document().applied.count(*leakRow) == 1);

        QVERIFY(window.VentController());
        WaitIdle(window);
        const simulator::ModuleView vented = server.WithInstrument(
            [](simulator::Instrument& instrument) { return instrument.View(1); });
        QVERIFY(!vented.controlling);
        QVERIFY2(std::abs(vented.pressureHpa - sim.ambientHpa) < 1.0,
                 qPrintable(QString::number(vented.pressureHpa)));

        // Every row that sets a pressure keeps what was applied, in the record and its report.
        for (const sheets::ReadingKey& key : rows) {
            if (sheets::PressuresToSetOf(window.Session().Graded(), key)) {
                QVERIFY(window.Document().applied.count(key) == 1);
            }
        }
        // Leaving gives the front panel back (the line may reach the simulator a moment after the
        // window has sent it); the vent left nothing under control to switch off.
        window.DisconnectController();
        QTRY_VERIFY(server.WithInstrument(
            [](simulator::Instrument& instrument) { return instrument.Local(); }));
        server.Stop();
    }

    void stopHoldsWhereItStandsAndF6GoesToTheNextRowWithoutAReading()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("stop")));
        ui::SheetWindow& window = bench.window;
        ui::ControllerChoice choice;
        choice.climbFeetPerMinute = 200; // minutes of the simulator's time to the row
        ShowConnected(window, server, clock, choice);
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        QVERIFY(state != nullptr);

        // Stop (F8) on the way: both sides held where they stand, control on.
        const sheets::ReadingKey row{Test::Scale, "1000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(window.SetCurrentPoint());
        QTRY_VERIFY2_WITH_TIMEOUT(state->text().contains(QStringLiteral("pitot ")) ||
                                      state->text().contains(QStringLiteral("static ")),
                                  qPrintable(state->text() + bench.dialogs.asked.join(u'\n')),
                                  JobTimeoutMs);
        QTest::qWait(200);
        window.StopController();
        WaitIdle(window);
        QVERIFY2(state->text().contains(QStringLiteral("held where they stand, control on")),
                 qPrintable(state->text() + bench.dialogs.asked.join(u'\n')));
        const double target = controller::StaticPressureAt(controller::PressureUnit::Hpa, 1000);
        for (int module : {1, 2}) {
            const simulator::ModuleView view = server.WithInstrument(
                [module](simulator::Instrument& instrument) { return instrument.View(module); });
            QVERIFY(view.controlling);
            QVERIFY2(std::abs(view.setPointHpa - view.pressureHpa) < 1.0,
                     qPrintable(QString::number(view.setPointHpa)));
            QVERIFY2(view.setPointHpa > target + 5.0,
                     qPrintable(QString::number(view.setPointHpa)));
        }
        QCOMPARE(window.Document().applied.count(row), std::size_t{0});

        // F6 from the row last set skips the next row, which has a reading.
        std::vector<sheets::ReadingKey> after;
        bool past = false;
        for (const ui::ReadingSlot& slot : window.Tables()->Slots()) {
            if (slot.key == row) {
                past = true;
            } else if (past && (after.empty() || after.back() != slot.key) &&
                       sheets::PressuresToSetOf(window.Session().Graded(), slot.key)) {
                after.push_back(slot.key);
            }
        }
        QVERIFY(after.size() >= 2);
        QVERIFY(window.Tables()->FocusSlot({after[0], 1}));
        for (const char c : after[0].point) {
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window.Document().readings.count(after[0]) == 1);
        // a row with a reading is set again only after asking; refused, nothing moves
        QVERIFY(window.Tables()->FocusSlot({after[0], 1}));
        QVERIFY(!window.SetCurrentPoint());
        QVERIFY(bench.dialogs.asked.last().startsWith(QStringLiteral("drop: ")));
        QVERIFY(!window.Controller()->IsBusy());
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(window.SetNextPoint());
        QCOMPARE(window.Tables()->FocusedRow(), std::optional<sheets::ReadingKey>(after[1]));
        window.StopController();
        WaitIdle(window);
        window.DisconnectController();
        server.Stop();
    }

    void aHeldRowIsWatchedLiveAndALostLinkIsSaidAtOnce()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("held")));
        ui::SheetWindow& window = bench.window;
        ShowConnected(window, server, clock);
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* state = window.findChild<QLabel*>(QStringLiteral("controllerState"));
        QVERIFY(state != nullptr);

        QVERIFY(window.Tables()->FocusSlot({{Test::Scale, "1000"}, 1}));
        QVERIFY(window.SetCurrentPoint());
        WaitIdle(window);
        // Both sides live, once a second of the controller's time. The simulated modules hold
        // within their noise, a foot or two of altitude and a few knots across the pitot line,
        // and the pitot side is as often a hair below the static side as above it.
        static const QRegularExpression held(
            QStringLiteral("held, read the instrument: static [0-9.]+ inHg, pitot [0-9.]+ inHg, "
                           "(999|1000|1001) ft, .*, in limits$"));
        QTRY_VERIFY2_WITH_TIMEOUT(held.match(state->text()).hasMatch(), qPrintable(state->text()),
                                  JobTimeoutMs);
        QVERIFY(bench.dialogs.asked.isEmpty());

        // The controller goes away while the row is held: said within 2 s, and never "held".
        server.WithInstrument([](simulator::Instrument& instrument) {
            instrument.AddFault({simulator::FaultKind::Drop, "*", 0, 0, {}});
        });
        QTRY_VERIFY_WITH_TIMEOUT(!bench.dialogs.asked.isEmpty(), 2000);
        QVERIFY2(bench.dialogs.asked.last().startsWith(
                     QStringLiteral("error: The pressure controller: ")),
                 qPrintable(bench.dialogs.asked.last()));
        QVERIFY(!window.Controller()->IsConnected());
        QVERIFY2(!state->text().contains(QStringLiteral("held")), qPrintable(state->text()));
        server.Stop();
    }

    void aLostLinkIsAMessageAndLosesNoReading()
    {
        auto clock = simulated_bench::TestClock();
        const std::unique_ptr<simulator::Server> served = Serve(*clock);
        simulator::Server& server = *served;
        Bench bench(m_folder.filePath(QStringLiteral("lost")));
        ui::SheetWindow& window = bench.window;
        ShowConnected(window, server, clock);
        if (QTest::currentTestFailed()) {
            return;
        }

        const sheets::ReadingKey row{Test::Scale, "1000"};
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        for (const char c : std::string("1010")) {
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const sheets::EnteredReadings typed = window.Document().readings;
        QCOMPARE(typed.at(row).first, std::optional<double>(1010));

        // The controller goes away in the middle of setting the row again, asked and agreed.
        bench.dialogs.dropAnswer = true;
        server.WithInstrument([](simulator::Instrument& instrument) {
            instrument.AddFault({simulator::FaultKind::Drop, ":OUTP", 0, 0, {}});
        });
        QVERIFY(window.Tables()->FocusSlot({row, 1}));
        QVERIFY(window.SetCurrentPoint());
        WaitIdle(window);
        QVERIFY(!window.Controller()->IsConnected());
        // Said, with what the lost link may have left under control.
        QVERIFY(!bench.dialogs.asked.isEmpty());
        const QString said = bench.dialogs.asked.last();
        QVERIFY2(said.startsWith(QStringLiteral("error: The pressure controller: ")) &&
                     said.contains(QStringLiteral("may still be under control")),
                 qPrintable(said));
        QCOMPARE(window.Document().readings, typed);
        QCOMPARE(window.Document().applied.count(row), std::size_t{0});
        server.Stop();
    }
};

QTEST_MAIN(SheetControllerTest)
#include "window_controller_test.moc"
