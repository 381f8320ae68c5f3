// The test-sheet window: entry in test order, refusals on the spot, settings that keep what
// remains, the focus and the screen, the reports. Every dialog answers from a script; the data
// folder is a temporary one.
#include "window_fixture.h"

using namespace sheet_window_fixture;

class SheetWindowTest : public SheetWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void typingMovesDownTheSheetInTestOrderAndGrades()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Scale, "-1000"));
        Type(QStringLiteral("-1005"));
        Enter();
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Scale, "0"));
        QCOMPARE(Cell(window, Test::Scale, 0, "Verdict"), QStringLiteral("PASS"));
        QCOMPARE(Overall(window), QStringLiteral("Verdict: INCOMPLETE"));
        Type(QStringLiteral("25")); // 20 ft allowed at sea level
        Enter();
        QCOMPARE(Cell(window, Test::Scale, 1, "Error"), QStringLiteral("25"));
        QCOMPARE(Cell(window, Test::Scale, 1, "Verdict"), QStringLiteral("FAIL"));
        QCOMPARE(Overall(window), QStringLiteral("Verdict: FAIL"));
        // From the top of scale error down to hysteresis, and through both readings of a row.
        TypeReading(window, Slot(Test::Scale, "20000"), QStringLiteral("20010"));
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Hysteresis, "10000"));
        TypeReading(window, Slot(Test::AfterEffect, ""), QStringLiteral("10"));
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::AfterEffect, "", 2));
        Type(QStringLiteral("30"));
        Enter();
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Friction, "1000"));
        QCOMPARE(Cell(window, Test::AfterEffect, 0, "Difference"), QStringLiteral("20"));
        QCOMPARE(Cell(window, Test::AfterEffect, 0, "Verdict"), QStringLiteral("PASS"));
        QVERIFY(window.IsModified());
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Velmora Test Sheet")));
    }

    void aNonNumberIsRefusedAndKept()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        const ReadingSlot slot = Slot(Test::Scale, "0");
        TypeReading(window, slot, QStringLiteral("12a"));
        QCOMPARE(window.Tables()->ItemOf(slot)->text(), QStringLiteral("12a"));
        QCOMPARE(window.Tables()->FocusedSlot(), slot); // stays to be corrected
        const QLabel* message = window.Tables()->MessageOf(Test::Scale);
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("Scale error, 0 feet, reading: \"12a\" is not a "
                                                 "number. Type the reading as digits, e.g. "
                                                 "10020 or -5."));
        QCOMPARE(Cell(window, Test::Scale, 1, "Verdict"), QStringLiteral("\u2014"));
        QVERIFY(!FirstOf(window, Test::Scale, "0"));
        Type(QStringLiteral("5"));
        Enter();
        QVERIFY(message->isHidden());
        QCOMPARE(FirstOf(window, Test::Scale, "0"), 5.0);
        QCOMPARE(Cell(window, Test::Scale, 1, "Verdict"), QStringLiteral("PASS"));
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Scale, "500"));
    }

    void anEncoderCodeIsGradedAndOneNeverSentIsRefusedAndKept()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        const ReadingSlot output = Slot(Test::Encoder, "18000", 2);
        PutReading(window, Slot(Test::Encoder, "18000"), QStringLiteral("18040"));
        TypeReading(window, output, QStringLiteral("000 000 000 000"));
        QCOMPARE(window.Tables()->ItemOf(output)->text(), QStringLiteral("000 000 000 000"));
        QCOMPARE(window.Tables()->FocusedSlot(), output); // stays to be corrected
        const QLabel* message = window.Tables()->MessageOf(Test::Encoder);
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().contains(QStringLiteral(
                     "second reading: the code 000 000 000 000 is never sent: C1 C2 C4 are 000")),
                 qPrintable(message->text()));
        QVERIFY(!SecondOf(window, Test::Encoder, "18000"));

        Type(QStringLiteral("000 110 101 010")); // 18000 ft
        Enter();
        QVERIFY(message->isHidden());
        QCOMPARE(SecondOf(window, Test::Encoder, "18000"), 18000.0);
        QCOMPARE(window.Document().readings.at({Test::Encoder, "18000"}).code,
                 std::optional<core::AltitudeCode>(core::AltitudeCode{0b000'110'101'010}));
        constexpr int row = 14; // -1000 ... 16000 ft come first
        QCOMPARE(Cell(window, Test::Encoder, row, "Difference"), QStringLiteral("-40"));
        QCOMPARE(Cell(window, Test::Encoder, row, "Verdict"), QStringLiteral("PASS"));

        // Saved and opened again, the cell holds the code as it was typed.
        const QString path = FilePath("coded.velmora-sheet");
        QVERIFY(window.SaveTo(path));
        Bench again(DataFolder());
        QVERIFY(again.window.OpenFile(path));
        QVERIFY(again.window.Document() == window.Document());
        QCOMPARE(again.window.Tables()->ItemOf(output)->text(), QStringLiteral("000 110 101 010"));
        QCOMPARE(Cell(again.window, Test::Encoder, row, "Difference"), QStringLiteral("-40"));
    }

    void anOpenedSheetGoesOnWhereTheTechnicianWas()
    {
        const QString path = FilePath("pending.velmora-sheet");
        QVERIFY(WriteBytes(path,
                           QByteArray::fromStdString(sheets::WriteSheetFile(ReadUpToCaseLeak()))));
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        QVERIFY(window.OpenFile(path));
        // No place kept: the first reading not taken, far down the sheet.
        const ReadingSlot next = Slot(Test::CaseLeak, "18000", 2);
        QCOMPARE(window.Tables()->FocusedSlot(), next);
        QCOMPARE(QApplication::focusWidget(), window.Tables()->TableOf(Test::CaseLeak));
        QTRY_VERIFY(InView(window, next));
        QVERIFY(!window.isWindowModified()); // the window's own move changes nothing
        Type(QStringLiteral("18010"));
        Enter();
        QCOMPARE(SecondOf(window, Test::CaseLeak, "18000"), 18010.0);
        QCOMPARE(Cell(window, Test::CaseLeak, 0, "Change"), QStringLiteral("10"));
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Baro, "28.10"));

        // Moved back to check a reading, saved: the sheet opens there again.
        const ReadingSlot checked = Slot(Test::Scale, "10000");
        QVERIFY(window.Tables()->FocusSlot(checked));
        QVERIFY(window.Document().current == checked);
        QVERIFY(window.Save());
        Bench again(DataFolder());
        Show(again.window);
        again.window.Start(path);
        QCOMPARE(again.window.Tables()->FocusedSlot(), checked);
        QTRY_VERIFY(InView(again.window, checked));
        QVERIFY(!again.window.isWindowModified());
        Type(QStringLiteral("10070"));
        Enter();
        QCOMPARE(FirstOf(again.window, Test::Scale, "10000"), 10070.0);
        QVERIFY(again.window.isWindowModified());
    }

    void tabGoesFromReadingToReadingAndOnlyTheFocusedTableShowsWhere()
    {
        const QString path = FilePath("pending.velmora-sheet");
        QVERIFY(WriteBytes(path,
                           QByteArray::fromStdString(sheets::WriteSheetFile(ReadUpToCaseLeak()))));
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        Show(window);
        window.Start(path);
        ui::SheetTables& tables = *window.Tables();
        const auto selected = [&](Test test) { return tables.TableOf(test)->selectedItems(); };
        const ReadingSlot leak = Slot(Test::CaseLeak, "18000", 2);
        QCOMPARE(tables.FocusedSlot(), leak);
        QCOMPARE(selected(Test::CaseLeak), QList<QTableWidgetItem*>{tables.ItemOf(leak)});
        QVERIFY(selected(Test::Scale).isEmpty());

        const struct
        {
            Qt::Key key;
            ReadingSlot lands;
        } moves[] = {
            {Qt::Key_Tab, Slot(Test::Baro, "28.10")}, // past the last reading: the next table
            {Qt::Key_Tab, Slot(Test::Baro, "28.50")}, // over the figures of two rows
            {Qt::Key_Backtab, Slot(Test::Baro, "28.10")},
            {Qt::Key_Backtab, leak}, // back into the table before, at its last reading
            {Qt::Key_Backtab, Slot(Test::CaseLeak, "18000", 1)},
        };
        for (const auto& move : moves) {
            QTest::keyClick(QApplication::focusWidget(), move.key);
            QCOMPARE(tables.FocusedSlot(), move.lands);
            QCOMPARE(QApplication::focusWidget(), tables.TableOf(move.lands.key.test));
            for (const Test test : {Test::CaseLeak, Test::Baro}) {
                QCOMPARE(selected(test).size(), test == move.lands.key.test ? 1 : 0);
            }
        }

        // Enter in an open editor too.
        QVERIFY(tables.FocusSlot(Slot(Test::Baro, "28.10")));
        Type(QStringLiteral("-1720"));
        Enter();
        QCOMPARE(tables.FocusedSlot(), Slot(Test::Baro, "28.50"));
        QCOMPARE(selected(Test::Baro).size(), 1);
        QVERIFY(selected(Test::CaseLeak).isEmpty());
        QVERIFY(tables.FocusSlot(leak));
        Type(QStringLiteral("18010"));
        Enter();
        QCOMPARE(tables.FocusedSlot(), Slot(Test::Baro, "28.10"));
        QVERIFY2(selected(Test::CaseLeak).isEmpty(), "after Enter");

        // Tab in an open editor enters the reading and goes on in the same way.
        QVERIFY(tables.FocusSlot(leak));
        Type(QStringLiteral("18010"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(SecondOf(window, Test::CaseLeak, "18000"), 18010.0);
        QCOMPARE(tables.FocusedSlot(), Slot(Test::Baro, "28.10"));
        QVERIFY(selected(Test::CaseLeak).isEmpty());
        QVERIFY(tables.FocusSlot(Slot(Test::Friction, "1000")));
        Type(QStringLiteral("1005"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(tables.FocusedSlot(), Slot(Test::Friction, "1000", 2));
        QCOMPARE(FirstOf(window, Test::Friction, "1000"), 1005.0);
    }

    void theWindowFitsALaptopScreen()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        QVERIFY(window.width() <= 1366 && window.height() <= 720);
        QVERIFY2(window.minimumSizeHint().width() <= 1366 &&
                     window.minimumSizeHint().height() <= 720,
                 qPrintable(QStringLiteral("%1 x %2")
                                .arg(window.minimumSizeHint().width())
                                .arg(window.minimumSizeHint().height())));
        window.resize(1366, 720);
        auto* kind = window.findChild<QComboBox*>(QStringLiteral("kind"));
        const auto* formScroll = window.findChild<QScrollArea*>(QStringLiteral("formScroll"));
        const auto* tablesScroll = window.findChild<QScrollArea*>(QStringLiteral("tablesScroll"));
        const auto* chart = window.findChild<QWidget*>(QStringLiteral("chart"));
        bench.dialogs.dropAnswer = true;
        // The widest tables: a target beside the pressure to set, the uncertainty and its ratio.
        EditSetting(window, "headHeight", QStringLiteral("2.5"));
        EditSetting(window, "setUncertainty", QStringLiteral("0.006"));
        for (const int index : {1, 0}) { // the leak sheet's many settings, then the altimeter's
            kind->setCurrentIndex(index);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::qWait(0);
            // Nothing wider than its column, so no box or column is out of reach sideways.
            QVERIFY(formScroll->widget()->minimumSizeHint().width() <=
                    formScroll->viewport()->width());
            QVERIFY(tablesScroll->widget()->minimumSizeHint().width() <=
                    tablesScroll->viewport()->width());
            // Every box can be scrolled into view.
            for (QWidget* box : formScroll->widget()->findChildren<QWidget*>()) {
                if (box->focusPolicy() == Qt::NoFocus || !box->isVisibleTo(&window)) {
                    continue;
                }
                const_cast<QScrollArea*>(formScroll)->ensureWidgetVisible(box);
                const QRect shown(box->mapTo(formScroll->viewport(), QPoint(0, 0)), box->size());
                QVERIFY2(formScroll->viewport()->rect().contains(shown),
                         qPrintable(box->objectName()));
            }
            // The tables' columns fill their width.
            for (const QTableWidget* table : window.findChildren<QTableWidget*>()) {
                if (!table->isVisibleTo(&window)) {
                    continue;
                }
                int columns = 0;
                for (int c = 0; c < table->columnCount(); ++c) {
                    columns += table->columnWidth(c);
                }
                QCOMPARE(columns, table->viewport()->width());
            }
        }
        // The chart as wide as its column, its height following its shape.
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->width(), chart->parentWidget()->width());
        QCOMPARE(chart->height(), chart->heightForWidth(chart->width()));
    }

    void exportsAndSaveAsProposeANameFromTheRecord()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        for (const auto& [name, text] :
             {std::pair{"aircraft", "N123/AB "}, {"date", "2024-05-02"}}) {
            auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(text));
        }
        const auto command = [&](const QString& text) {
            for (QAction* action : window.findChildren<QAction*>()) {
                if (action->text() == text) {
                    action->trigger();
                    return;
                }
            }
            QFAIL(qPrintable(text));
        };
        const QString stem = QStringLiteral("N123_AB-altimeter-2024-05-02");
        // Never saved: in the home folder; saved: in the sheet's own.
        for (const QDir& folder : {QDir::home(), QDir(m_dir->path())}) {
            bench.dialogs.suggested.clear();
            command(QStringLiteral("Export P&DF..."));
            command(QStringLiteral("Export &HTML..."));
            command(QStringLiteral("Save &As..."));
            QCOMPARE(bench.dialogs.suggested,
                     QStringList({folder.filePath(stem + QStringLiteral(".pdf")),
                                  folder.filePath(stem + QStringLiteral(".html")),
                                  folder.filePath(stem + QStringLiteral(".velmora-sheet"))}));
            QVERIFY(window.SaveTo(FilePath("elsewhere.velmora-sheet")));
        }
    }

    void aLowerMaximumKeepsTheReadingsWhosePointsRemain()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        PutReading(window, Slot(Test::Scale, "1000"), QStringLiteral("1010"));
        PutReading(window, Slot(Test::Scale, "20000"), QStringLiteral("20050"));
        PutReading(window, Slot(Test::Hysteresis, "10000"), QStringLiteral("10040"));
        const sheets::SheetDocument before = window.Document();

        bench.dialogs.dropAnswer = false;
        EditSetting(window, "maxAltitude", QStringLiteral("15000"));
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY(bench.dialogs.asked[0].startsWith(
            QStringLiteral("drop: 2 readings are for points this change takes off the sheet "
                           "(Scale error 20000, Hysteresis 10000)")));
        QVERIFY(window.Document() == before);
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("maxAltitude"))->text(),
                 QStringLiteral("20000"));

        bench.dialogs.dropAnswer = true;
        EditSetting(window, "maxAltitude", QStringLiteral("15000"));
        QCOMPARE(window.Document().readings.size(), 1u);
        QCOMPARE(FirstOf(window, Test::Scale, "1000"), 1010.0);
        QCOMPARE(window.Tables()->ItemOf(Slot(Test::Scale, "1000"))->text(),
                 QStringLiteral("1010"));
        QCOMPARE(window.Tables()->ItemOf(Slot(Test::Hysteresis, "7500"))->text(), QString());

        // Raising it, or changing the unit or head height, drops nothing and asks nothing.
        bench.dialogs.asked.clear();
        EditSetting(window, "maxAltitude", QStringLiteral("25000"));
        EditSetting(window, "headHeight", QStringLiteral("2.5"));
        window.findChild<QComboBox*>(QStringLiteral("pressureUnit"))->setCurrentIndex(2);
        QVERIFY(bench.dialogs.asked.isEmpty());
        QCOMPARE(FirstOf(window, Test::Scale, "1000"), 1010.0);
        QCOMPARE(Cell(window, Test::Scale, 3, "Pressure to set"), QStringLiteral("977.26"));
        QCOMPARE(Cell(window, Test::Scale, 3, "Target"), QStringLiteral("977.17"));
        QCOMPARE(Cell(window, Test::Scale, 3, "Verdict"), QStringLiteral("PASS"));

        // Without the encoder its section goes, once its readings may.
        PutReading(window, Slot(Test::Encoder, "1000"), QStringLiteral("1010"));
        bench.dialogs.asked.clear();
        window.findChild<QCheckBox*>(QStringLiteral("encoder"))->click();
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY(!window.Document().altimeter.encoder);
        QVERIFY(window.Tables()->TableOf(Test::Encoder) == nullptr);

        // A setting the sheet cannot be built with changes nothing and says why.
        EditSetting(window, "maxAltitude", QStringLiteral("60000"));
        QCOMPARE(window.Document().altimeter.maxAltitudeFeet, 25000.0);
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("settingsMessage"))
                    ->text()
                    .contains(QStringLiteral("at most 50000 ft")));
    }

    void aKindIsTakenOnceItsSettingsBuild()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        auto* kind = window.findChild<QComboBox*>(QStringLiteral("kind"));
        const auto* message = window.findChild<QLabel*>(QStringLiteral("settingsMessage"));
        kind->setCurrentIndex(2); // airspeed: no points and no tolerance yet
        QCOMPARE(window.Document().kind, sheets::SheetKind::Altimeter);
        QCOMPARE(kind->currentIndex(), 0);
        QVERIFY(message->text().startsWith(
            QStringLiteral("The airspeed indicator test needs its settings: give from 1 to "
                           "200 airspeed points.")));
        QVERIFY(window.findChild<QLineEdit*>(QStringLiteral("tolerances"))->isVisibleTo(&window));
        EditSetting(window, "points", QStringLiteral("60, 100"));
        QCOMPARE(window.Document().kind, sheets::SheetKind::Altimeter);
        // The message follows what is still missing.
        QVERIFY2(!message->isHidden() && message->text().startsWith(QStringLiteral(
                                             "The airspeed indicator test needs its settings: give "
                                             "the tolerance, from the instrument's manual.")),
                 qPrintable(message->text()));
        EditSetting(window, "tolerances", QStringLiteral("3"));
        QCOMPARE(window.Document().kind, sheets::SheetKind::Airspeed);
        QCOMPARE(kind->currentIndex(), 2);
        QVERIFY(message->isHidden());
        PutReading(window, Slot(Test::Airspeed, "100"), QStringLiteral("104"));
        QCOMPARE(Cell(window, Test::Airspeed, 1, "Verdict"), QStringLiteral("FAIL"));

        // The leak sheet builds as it stands; the airspeed reading goes only when allowed.
        bench.dialogs.dropAnswer = true;
        kind->setCurrentIndex(1);
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QCOMPARE(window.Document().kind, sheets::SheetKind::Leak);
        PutReading(window, Slot(Test::Leak, "1000"), QStringLiteral("1000"));
        PutReading(window, Slot(Test::Leak, "1000", 2), QStringLiteral("950"));
        QCOMPARE(Cell(window, Test::Leak, 0, "Loss"), QStringLiteral("50"));
        QCOMPARE(Overall(window), QStringLiteral("Verdict: PASS"));
    }

    void aReadingFarFromItsPointIsEnteredOnlyWhenConfirmed()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        // 18030 typed as 1803: 16197 ft from the point, where 100 ft is allowed.
        const ReadingSlot caseLeak = Slot(Test::CaseLeak, "18000", 2);
        TypeReading(window, caseLeak, QStringLiteral("1803"));
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY(bench.dialogs.asked[0].startsWith(QStringLiteral("far: ")));
        QVERIFY(bench.dialogs.asked[0].contains(QStringLiteral("1803")));
        QCOMPARE(SecondOf(window, Test::CaseLeak, "18000"), std::nullopt);
        QVERIFY(window.Tables()->IsRefused(caseLeak));
        QCOMPARE(window.Tables()->FocusedSlot(), caseLeak); // left where it can be put right
        QVERIFY(window.Tables()->ItemOf(caseLeak)->text() == QStringLiteral("1803"));

        bench.dialogs.farAnswer = true;
        TypeReading(window, Slot(Test::Scale, "10000"), QStringLiteral("100020"));
        QCOMPARE(bench.dialogs.asked.size(), 2);
        QCOMPARE(FirstOf(window, Test::Scale, "10000"), 100020.0);
        // Within ten tolerances nothing is asked.
        TypeReading(window, Slot(Test::Scale, "0"), QStringLiteral("150"));
        QCOMPARE(bench.dialogs.asked.size(), 2);
        QCOMPARE(FirstOf(window, Test::Scale, "0"), 150.0);
    }

    void thePressureToSetIsLargeAndFollowsTheFocus()
    {
        Bench bench(DataFolder());
        bench.window.Start();
        Show(bench.window);
        const auto* pressure = bench.window.findChild<QLabel*>(QStringLiteral("pressureToSet"));
        const auto* detail = bench.window.findChild<QLabel*>(QStringLiteral("pointDetail"));
        const QTableWidget* table = bench.window.Tables()->TableOf(Test::Scale);
        QVERIFY(QFontInfo(pressure->font()).pixelSize() >=
                3 * QFontInfo(table->font()).pixelSize());
        // 10000 ft in the standard atmosphere: 20.5770 inHg, 80 ft allowed.
        QVERIFY(bench.window.Tables()->FocusSlot(Slot(Test::Scale, "10000")));
        QCOMPARE(pressure->text(), QStringLiteral("20.5770 inHg"));
        QCOMPARE(detail->text(), QStringLiteral("Scale error at 10000 feet\nTarget 20.5770 inHg\n"
                                                "Tolerance \u00b180 feet"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(pressure->text().startsWith(QStringLiteral("19.0294")));
        QVERIFY(bench.window.Tables()->FocusSlot(Slot(Test::AfterEffect, "")));
        QCOMPARE(pressure->text(), QStringLiteral("\u2014"));
        QVERIFY(detail->text().contains(QStringLiteral("At atmospheric pressure")));

        // A pressurized airplane's allowed loss (2 % of about 22420 ft) is no whole figure:
        // beside the table it is rounded as in it, never to more than the rule allows.
        EditSetting(bench.window, "cabinDifferential", QStringLiteral("8.6"));
        bench.window.findChild<QComboBox*>(QStringLiteral("kind"))->setCurrentIndex(1);
        QCOMPARE(bench.window.Document().kind, sheets::SheetKind::Leak);
        QVERIFY(bench.window.Tables()->FocusSlot(bench.window.Tables()->Slots().front()));
        const QString allowed = Cell(bench.window, Test::Leak, 0, "Allowed (feet");
        QVERIFY2(allowed.startsWith(QStringLiteral("448.40")), qPrintable(allowed));
        QVERIFY2(detail->text().endsWith(QStringLiteral("Allowed at most ") + allowed +
                                         QStringLiteral(" feet")),
                 qPrintable(detail->text()));
    }

    void everyCellAndBoxHasAnAccessibleName()
    {
        Bench bench(DataFolder());
        bench.window.Start();
        ui::SheetTables& tables = *bench.window.Tables();
        const auto name = [&](const ReadingSlot& slot) {
            return tables.ItemOf(slot)->data(Qt::AccessibleTextRole).toString();
        };
        QCOMPARE(name(Slot(Test::Scale, "10000")),
                 QStringLiteral("Scale error, 10000 feet, reading"));
        QCOMPARE(name(Slot(Test::Friction, "1000", 2)),
                 QStringLiteral("Friction, 1000 feet, second reading"));
        QCOMPARE(name(Slot(Test::AfterEffect, "", 2)),
                 QStringLiteral("After effect, second reading"));
        QCOMPARE(name(Slot(Test::Baro, "28.10")),
                 QStringLiteral("Barometric scale error, 28.10 inches of mercury, reading"));
        for (const Test test : {Test::Scale, Test::Hysteresis, Test::AfterEffect, Test::Friction,
                                Test::CaseLeak, Test::Baro, Test::Encoder}) {
            const QTableWidget* table = tables.TableOf(test);
            QVERIFY(!table->accessibleName().isEmpty());
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    QVERIFY(!table->item(r, c)->data(Qt::AccessibleTextRole).toString().isEmpty());
                }
            }
        }
        for (const QWidget* box : bench.window.findChildren<QLineEdit*>()) {
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
        }
        for (const QWidget* box : bench.window.findChildren<QComboBox*>()) {
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
        }
    }

    void theReportsAreTheSheetsReport()
    {
        Bench bench(DataFolder());
        bench.window.Start();
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("25"));
        const QString html = FilePath("report.html");
        QVERIFY(bench.window.ExportHtml(html));
        QCOMPARE(Bytes(html),
                 QByteArray::fromStdString(sheets::HtmlReport(bench.window.Session().Graded())));
        // A4 is 595 by 842 points, Letter 612 by 792.
        const struct
        {
            QPageSize::PageSizeId size;
            QByteArray box;
        } pages[] = {{QPageSize::A4, "/MediaBox [0 0 595"},
                     {QPageSize::Letter, "/MediaBox [0 0 612"}};
        for (const auto& page : pages) {
            bench.window.SetPageSize(page.size);
            const QString pdf = FilePath("report.pdf");
            QVERIFY(bench.window.ExportPdf(pdf));
            const QByteArray bytes = Bytes(pdf);
            QVERIFY(bytes.startsWith("%PDF"));
            QVERIFY2(bytes.contains(page.box), page.box.constData());
        }
        QVERIFY(bench.dialogs.asked.isEmpty());
    }
};

QTEST_MAIN(SheetWindowTest)
#include "window_test.moc"
