// What the test-sheet window keeps: files that round-trip or are refused untouched, changes
// asked about on closing, and nothing typed lost to a kill, a full or read-only place, or a
// second window on the same file. The kill tests run this program again as the window to kill.
#include "window_fixture.h"

using namespace sheet_window_fixture;

// Each test drives real windows over a temporary folder, makes one save, close, fail or die, and
// then judges by the file's bytes or by a fresh Bench what survived. Benches made on the same
// DataFolder() meet through the files there, which is how a later window is offered a dead one's
// reading. The kill tests start this same executable with a flag; main() then runs a child
// function in place of the tests, and the parent learns how far the child got from its output line
// or its exit status.
class SheetWindowKeepingTest : public SheetWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. Assigning the new folder destroys the
    // previous QTemporaryDir and removes its files, so no recovery file or recent-files list
    // carries over from one test to the next.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // The settings are typed before the readings because PutReading writes straight into the cell
    // that ItemOf finds, so a reading's row has to stand in its table already.
    void saveAndOpenRoundTripEveryField()
    {
        Bench first(DataFolder());
        ui::SheetWindow& window = first.window;
        window.Start();
        // Emptied first, so that a default already in the box does not run into the typed text.
        // The keys go to the box itself, and editingFinished is emitted by hand because neither
        // Return nor a loss of focus follows to raise it.
        const auto type = [&](const char* name, const QString& text) {
            auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
            box->setText(QString());
            QTest::keyClicks(box, text);
            Q_EMIT box->editingFinished();
        };
        type("aircraft", QStringLiteral("N123AB"));
        type("instrumentPart", QStringLiteral("Altimeter \"B\" <2>"));
        type("instrumentSerial", QStringLiteral("77812"));
        type("testSet", QStringLiteral("Set 7"));
        type("testSetSerial", QStringLiteral("S-19"));
        type("testSetDue", QStringLiteral("2025-01-31"));
        type("technician", QStringLiteral("J. Smith"));
        type("certificate", QStringLiteral("A&P 1234567"));
        type("date", QStringLiteral("2024-05-02"));
        // Index 1 is psi, as the check on the document below confirms.
        window.findChild<QComboBox*>(QStringLiteral("pressureUnit"))->setCurrentIndex(1);
        type("headHeight", QStringLiteral("-2.5"));
        type("hoseTemperature", QStringLiteral("21"));
        type("setUncertainty", QStringLiteral("0.003"));
        type("maxAltitude", QStringLiteral("23000"));
        type("baroRange", QStringLiteral("28.5, 30.9"));
        type("elevation", QStringLiteral("500"));
        type("testAltitude", QStringLiteral("1500"));
        type("cabinDifferential", QStringLiteral("8.6"));
        type("fieldPressure", QStringLiteral("1013.5"));
        type("minutes", QStringLiteral("2"));
        type("setLeak", QStringLiteral("20"));
        type("loss", QStringLiteral("40"));
        type("points", QStringLiteral("60, 80, 100"));
        type("airspeedAltitude", QStringLiteral("5000"));
        type("tolerances", QStringLiteral("0: 3, 90: 4"));
        PutReading(window, Slot(Test::Scale, "23000"), QStringLiteral("23010"));
        // A second reading with no first: the row must keep the gap and not move the value into
        // first place.
        PutReading(window, Slot(Test::Friction, "1000", 2), QStringLiteral("1030"));
        PutReading(window, Slot(Test::Encoder, "18000"), QStringLiteral("18090"));
        PutReading(window, Slot(Test::Encoder, "18000", 2), QStringLiteral("17900"));
        PutReading(window, Slot(Test::Baro, "28.50"), QStringLiteral("-1250.5"));

        // A reference to the first window's own document, not a copy, so that window has to
        // outlive the comparison with the second one below.
        const sheets::SheetDocument& typed = window.Document();
        QCOMPARE(typed.setup.pressureUnit, sheets::PressureUnit::Psi);
        QCOMPARE(typed.setup.setUncertainty, 0.003);
        QCOMPARE(typed.leak.lossFeet, 40.0);
        QCOMPARE(typed.airspeed.tolerances.size(), 2u);
        QCOMPARE(typed.record.instrumentPart, std::string("Altimeter \"B\" <2>"));
        QCOMPARE(typed.record.certificate, std::string("A&P 1234567"));
        QCOMPARE(typed.leak.fieldPressure, 1013.5);
        // Five values were put in but four entries are kept: the two Encoder values at 18000 are
        // the first and second reading of one key.
        QCOMPARE(typed.readings.size(), 4u);

        const QString path = FilePath("n123ab.velmora-sheet");
        QVERIFY(window.SaveTo(path));
        QVERIFY(!window.IsModified());
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Velmora Test Sheet \u2014 n123ab.velmora-sheet[*]"));

        Bench second(DataFolder());
        QVERIFY(second.window.OpenFile(path));
        QVERIFY(second.window.Document() == typed);
        // Compares what the boxes show, which equal documents alone would not prove. Boxes are
        // paired by object name, so unnamed ones are passed over, as is the line edit inside a
        // spin box, whose name Qt gives to all of them alike.
        for (auto* box : window.findChildren<QLineEdit*>()) {
            if (!box->objectName().isEmpty() &&
                box->objectName() != QStringLiteral("qt_spinbox_lineedit")) {
                auto* other = second.window.findChild<QLineEdit*>(box->objectName());
                QVERIFY2(other != nullptr, qPrintable(box->objectName()));
                QCOMPARE(other->text(), box->text());
            }
        }
        QCOMPARE(second.window.Tables()->ItemOf(Slot(Test::Baro, "28.50"))->text(),
                 QStringLiteral("-1250.5"));
        QVERIFY(second.store.RecentFiles().contains(QFileInfo(path).absoluteFilePath()));
    }

    // Qt Test finds this table by its name, that of the test plus _data. The column closed is what
    // close() must return, and saved is whether the file must exist afterwards; the two differ for
    // Discard.
    void closingWithChangesAsks_data()
    {
        QTest::addColumn<ui::SaveAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel stays open") << ui::SaveAnswer::Cancel << false << false;
        QTest::newRow("discard closes") << ui::SaveAnswer::Discard << true << false;
        QTest::newRow("save saves, then closes") << ui::SaveAnswer::Save << true << true;
    }

    // The box limits what it takes while the file holds UTF-8, where 400 of these characters would
    // be 1200 bytes. Whatever the box accepts must also be accepted when the file is read back.
    void theLongestRecordTextSavesAndOpens()
    {
        Bench first(DataFolder());
        first.window.Start();
        auto* aircraft = first.window.findChild<QLineEdit*>(QStringLiteral("aircraft"));
        // Three bytes each in the file; more than the box takes.
        for (int k = 0; k < 400; ++k) {
            // keyClick takes a plain char, which cannot hold this character, so the key event is
            // sent with its text given and no real key code.
            QTest::sendKeyEvent(QTest::Click, aircraft, Qt::Key_unknown, QString(QChar(0x20ac)),
                                Qt::NoModifier);
        }
        const QString path = FilePath("long.velmora-sheet");
        QVERIFY(first.window.SaveTo(path));

        Bench second(DataFolder());
        QVERIFY(second.window.OpenFile(path));
        QVERIFY(second.window.Document() == first.window.Document());
        // Without this the test would pass on two empty texts, had the box ignored the keys.
        QVERIFY(!second.window.Document().record.aircraft.empty());
    }

    void closingWithChangesAsks()
    {
        QFETCH(ui::SaveAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        Bench bench(DataFolder());
        bench.window.Start();
        bench.window.show();
        QVERIFY(bench.window.close()); // nothing typed: no question
        QVERIFY(bench.dialogs.asked.isEmpty());
        // The first close hid the window, so it is shown again for the close that has something to
        // ask about.
        bench.window.show();
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        QVERIFY(bench.store.HasRecovery());
        bench.dialogs.saveAnswer = answer;
        // Given without an extension, yet the file looked for below is closed.velmora-sheet: the
        // window has to add it. The path matters in the Save row, since an untitled sheet has no
        // place of its own.
        bench.dialogs.chosenPath = FilePath("closed");
        QCOMPARE(bench.window.close(), closed);
        // One entry in the Save row as well, so choosing the path is not counted among the
        // questions.
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY(bench.dialogs.asked[0].startsWith(QStringLiteral("save: The sheet \"Untitled\"")));
        QCOMPARE(QFile::exists(FilePath("closed.velmora-sheet")), saved);
        // Closed on purpose, nothing is left to recover; still open, the recovery stays.
        QCOMPARE(bench.store.HasRecovery(), !closed);
    }

    void aDamagedOrNewerFileIsRefusedUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The damaged rows start from what the writer produces now, so the damage is all that sets
        // them apart from a file that opens.
        const std::string good = sheets::WriteSheetFile(sheets::SheetDocument{});
        QByteArray newer = QByteArray::fromStdString(good);
        // Matches the writer's exact spelling of the version. Should that change, nothing is
        // replaced, the file opens and the row fails, which is the sign to update this text.
        newer.replace("\"version\": 2", "\"version\": 99");
        QTest::newRow("cut short") << QByteArray::fromStdString(good.substr(0, 100))
                                   << QStringLiteral("the file is not JSON");
        QTest::newRow("newer") << newer
                               << QStringLiteral("written by a newer Velmora (file version 99)");
        // The length is given because the bytes end in two zeros; taken as a C string they would
        // stop after eight.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                                << QStringLiteral("the file is not JSON");
    }

    void aDamagedOrNewerFileIsRefusedUntouched()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = FilePath("bad.velmora-sheet");
        QVERIFY(WriteBytes(path, bytes));
        Bench bench(DataFolder());
        bench.window.Start();
        // Gives the window something unsaved to lose, so that a refused open which had already
        // cleared the sheet would be noticed.
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        const sheets::SheetDocument before = bench.window.Document();
        QVERIFY(!bench.window.OpenFile(path));
        // The error alone: the window does not ask about the unsaved reading for a file it cannot
        // open.
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY2(bench.dialogs.asked[0].startsWith(QStringLiteral("error: Could not open "
                                                                  "\"bad.velmora-sheet\": ")),
                 qPrintable(bench.dialogs.asked[0]));
        QVERIFY2(bench.dialogs.asked[0].contains(message), qPrintable(bench.dialogs.asked[0]));
        QVERIFY(bench.dialogs.asked[0].endsWith(QStringLiteral("Nothing was changed.")));
        QCOMPARE(Bytes(path), bytes);
        QVERIFY(bench.window.Document() == before);
        QVERIFY(bench.window.FilePath().isEmpty());
        QVERIFY(bench.window.IsModified());
    }

    // The order matters: the child reports its readings kept, a window opened while it lives is
    // offered nothing, and after the kill the next window is offered the restore.
    void aKilledWindowsReadingIsRestored()
    {
        QProcess child;
        // The child's errors go to this process's own error output, while its standard output
        // stays readable here for the line that says it is ready.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-enter-reading"), DataFolder()});
        QVERIFY(child.waitForStarted());
        // Data may arrive in part of a line, so it waits until a whole one is there. A child that
        // exits early or stays silent for 30 seconds fails the test instead of hanging it.
        while (!child.canReadLine()) {
            QVERIFY2(child.waitForReadyRead(30000), "the child never entered its reading");
        }
        QCOMPARE(child.readLine(), QByteArray("entered\n"));

        // A window whose process lives keeps its recovery to itself.
        {
            Bench alive(DataFolder());
            alive.window.Start();
            QVERIFY(alive.dialogs.asked.isEmpty());
        }

        child.kill(); // SIGKILL: no handler, no clean-up
        // The process has to be gone before the next window looks, or its recovery would still
        // count as that of a living window.
        QVERIFY(child.waitForFinished());

        Bench later(DataFolder());
        later.dialogs.restoreAnswer = ui::RestoreAnswer::Restore;
        Show(later.window); // as the program starts: shown, then offered the restore
        later.window.Start();
        QCOMPARE(later.dialogs.asked.size(), 1);
        QVERIFY(later.dialogs.asked[0].startsWith(
            QStringLiteral("restore: A test sheet window ended without closing (a new sheet")));
        QCOMPARE(FirstOf(later.window, Test::Scale, "-1000"), -1005.0);
        QCOMPARE(later.window.Tables()->ItemOf(Slot(Test::Scale, "-1000"))->text(),
                 QStringLiteral("-1005"));
        // Typed, never entered, yet kept.
        QCOMPARE(SecondOf(later.window, Test::Friction, "1000"), 1030.0);
        QCOMPARE(later.window.Tables()->ItemOf(Slot(Test::Friction, "1000", 2))->text(),
                 QStringLiteral("1030"));
        QVERIFY(later.window.IsModified());
        QVERIFY(later.store.HasRecovery()); // now this window's own
        // The technician goes on where the dead window was, not at the first reading left,
        // typing into what has the focus.
        const ReadingSlot was = Slot(Test::Friction, "1000", 2);
        QCOMPARE(later.window.Tables()->FocusedSlot(), was);
        QTRY_VERIFY(InView(later.window, was));
        Type(QStringLiteral("1035"));
        Enter();
        QCOMPARE(SecondOf(later.window, Test::Friction, "1000"), 1035.0);
        // Scale 0 is the first reading left after -1000, where the typing would have landed had
        // the restore gone to the first gap.
        QCOMPARE(FirstOf(later.window, Test::Scale, "0"), std::nullopt);
        // Friction 1000 now has its second reading, so Enter moves on to the first reading of the
        // next point, 2000.
        QCOMPARE(later.window.Tables()->FocusedSlot(), Slot(Test::Friction, "2000"));

        // Restored once: the next window is not offered it again.
        Bench third(DataFolder());
        third.window.Start();
        QVERIFY(third.dialogs.asked.isEmpty());
    }

    // Here the kill falls between the keeping of the entry and whatever follows it. A restore that
    // went back to -1000 would let the next typed value overwrite a good reading.
    void aWindowKilledRightAfterAnEnterGoesOnAtTheNextReading()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-die-on-enter"), DataFolder()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        // Death by a signal is reported as a crash. A child that returned one of its error codes
        // would count as a normal exit and fail here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Bench later(DataFolder());
        later.dialogs.restoreAnswer = ui::RestoreAnswer::Restore;
        Show(later.window);
        later.window.Start();
        QCOMPARE(FirstOf(later.window, Test::Scale, "-1000"), -1005.0);
        QCOMPARE(later.window.Tables()->FocusedSlot(), Slot(Test::Scale, "0"));
        Type(QStringLiteral("5"));
        Enter();
        // Checked again after typing: the 5 must have gone to the next row and left this one as it
        // was.
        QCOMPARE(FirstOf(later.window, Test::Scale, "-1000"), -1005.0);
        QCOMPARE(FirstOf(later.window, Test::Scale, "0"), 5.0);
    }

    // Relies on the limit on file size that POSIX systems set per process, so no real disk has to
    // be filled.
    void aSaveOntoAFullPlaceKeepsTheEarlierFile()
    {
        Bench bench(DataFolder());
        bench.window.Start();
        const QString path = FilePath("full.velmora-sheet");
        QVERIFY(bench.window.SaveTo(path));
        const QByteArray earlier = Bytes(path);
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));

        // The largest file this process may write is smaller than the sheet: as on a full disk.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error that the window can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // The soft limit alone is lowered. The hard one stays, so the process may raise it again
        // afterwards without privileges.
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Kept in a variable and checked after the limit is restored: a failing QVERIFY returns at
        // once and would leave the limit on for the tests that follow.
        const bool saved = bench.window.Save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QVERIFY2(bench.dialogs.asked[0].startsWith(
                     QStringLiteral("error: Could not save \"full.velmora-sheet\": ")),
                 qPrintable(bench.dialogs.asked[0]));
        QCOMPARE(Bytes(path), earlier);
        QVERIFY(bench.window.IsModified());
        // The sheet is the one file there, so the failed save left no partial or temporary file
        // beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("full.velmora-sheet")});
        QVERIFY(bench.window.Save()); // room again: the same sheet saves
        QCOMPARE(sheets::ReadSheetFile(Bytes(path).toStdString()), bench.window.Document());
    }

    void aSaveIntoAReadOnlyFolderKeepsTheEarlierFile()
    {
        const QString folder = FilePath("read-only");
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("sheet.velmora-sheet"));
        const QByteArray earlier = QByteArray::fromStdString(sheets::WriteSheetFile({}));
        QVERIFY(WriteBytes(path, earlier));
        // Without write permission on the folder no file in it can be created, renamed or removed,
        // though the sheet itself can still be read.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
        Bench bench(DataFolder());
        QVERIFY(bench.window.OpenFile(path));
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        QString refusal;
        // The temporary folder is opened to all because it is created for its owner alone.
        // Otherwise the other user would fail to reach the sheet at all, and the refusal would not
        // come from the read-only folder.
        if (Root()) {
            // Root writes anywhere; a user without rights tries the save in a child.
            QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7777)));
            refusal = SaveAsNobody(bench);
        } else {
            QVERIFY(!bench.window.Save());
            refusal = bench.dialogs.asked.join(QLatin1Char('\n'));
        }
        QVERIFY2(
            refusal.startsWith(QStringLiteral("error: Could not save \"sheet.velmora-sheet\"")),
            qPrintable(refusal));
        QCOMPARE(Bytes(path), earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList{QStringLiteral("sheet.velmora-sheet")});
    }

    // Window b opens the file before a changes it, so b's view is out of date when it saves. It
    // must ask first: refused, a's bytes stay; agreed, b's sheet replaces them whole, without a's
    // reading at 0.
    void twoWindowsOnOneFileAreToldOfEachOther()
    {
        const QString path = FilePath("shared.velmora-sheet");
        Bench a(DataFolder());
        a.window.Start();
        QVERIFY(a.window.SaveTo(path));
        Bench b(DataFolder());
        QVERIFY(b.window.OpenFile(path));
        QCOMPARE(b.dialogs.asked.size(), 1);
        QVERIFY(b.dialogs.asked[0].startsWith(
            QStringLiteral("warning: \"shared.velmora-sheet\" is open in another Velmora Test "
                           "Sheet window too.")));

        PutReading(a.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        QVERIFY(a.window.Save());
        const QByteArray fromA = Bytes(path);
        PutReading(b.window, Slot(Test::Scale, "500"), QStringLiteral("510"));
        b.dialogs.overwriteAnswer = false;
        QVERIFY(!b.window.Save());
        // The second entry is the overwrite question; the first was the warning on opening.
        QCOMPARE(b.dialogs.asked.size(), 2);
        QVERIFY(b.dialogs.asked[1].startsWith(
            QStringLiteral("overwrite: \"shared.velmora-sheet\" has changed on disk")));
        QCOMPARE(Bytes(path), fromA);
        b.dialogs.overwriteAnswer = true;
        QVERIFY(b.window.Save());
        QCOMPARE(sheets::ReadSheetFile(Bytes(path).toStdString()), b.window.Document());

        // Once both have closed, a third window has the file to itself.
        QVERIFY(a.window.close());
        QVERIFY(b.window.close());
        Bench c(DataFolder());
        QVERIFY(c.window.OpenFile(path));
        QVERIFY(c.dialogs.asked.isEmpty());
    }
};

namespace {

// The sheet in the recovery file of the one window on dataFolder; an empty one when there is
// none yet.
sheets::SheetDocument Recovered(const QString& dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QStringLiteral("recovery")));
    const QStringList files = folder.entryList({QStringLiteral("*.velmora-sheet")}, QDir::Files);
    // Several files are treated like none, since nothing here tells which one is the child's. The
    // empty sheet has no reading, so the caller's polling simply goes on.
    if (files.size() != 1) {
        return {};
    }
    try {
        return sheets::ReadSheetFile(Bytes(folder.filePath(files[0])).toStdString());
    } catch (const sheets::SheetFileError&) {
        return {}; // caught between two writes
    }
}

// The far side of the kill test: a window on dataFolder that takes one reading, has another
// typed but not entered, says so once its recovery file holds both, and waits to be killed.
int EnterReadingAndWait(const QString& dataFolder)
{
    Bench bench(dataFolder);
    bench.window.Start();
    bench.window.show();
    bench.window.activateWindow();
    // Type sends its keys to the widget with the focus, so they would have nowhere to go before
    // the window is active. An error code returned here ends the child without its line, and the
    // waiting parent fails.
    if (!QTest::qWaitForWindowActive(&bench.window)) {
        return 2;
    }
    // No slot is chosen first: the window starts on the first reading, Scale -1000, which is where
    // the parent looks for this value.
    Type(QStringLiteral("-1005"));
    Enter();
    // Checked with no wait, so the entry has to be on disk by the time Enter returns.
    if (!bench.store.HasRecovery()) {
        return 3;
    }
    // Then a jump down the sheet, and a reading typed there but not entered.
    bench.window.Tables()->FocusSlot(Slot(Test::Friction, "1000", 2));
    Type(QStringLiteral("1030"));
    const sheets::ReadingKey friction{Test::Friction, "1000"};
    // Text still in the open editor may reach the recovery file a little later, so the file itself
    // is polled for up to five seconds. Announcing it sooner would let the parent kill the window
    // before the text was kept.
    if (!QTest::qWaitFor([&] { return Recovered(dataFolder).readings[friction].second == 1030.0; },
                         5000)) {
        return 4;
    }
    std::printf("entered\n");
    // Output to a pipe is buffered, so without the flush the line would stay in this process and
    // the parent would wait in vain.
    std::fflush(stdout);
    return QApplication::exec();
}

// The far side of the kill-after-Enter test: a window on dataFolder that dies the moment its
// first reading is entered, before anything after the entry has run.
int EnterReadingAndDie(const QString& dataFolder)
{
    Bench bench(dataFolder);
    bench.window.Start();
    bench.window.show();
    bench.window.activateWindow();
    if (!QTest::qWaitForWindowActive(&bench.window)) {
        return 2;
    }
    // Connected after the window's own handling, so it runs once the entry is kept.
    QObject::connect(bench.window.Tables(), &ui::SheetTables::ReadingTyped,
                     [] { kill(getpid(), SIGKILL); });
    Type(QStringLiteral("-1005"));
    // The signal is emitted within this call and its slot runs directly, so the process dies
    // before Enter returns.
    Enter();
    return 3; // never reached
}

} // namespace

// Written out in place of QTEST_MAIN because the child flags must be caught before qExec, which
// would try to read them as its own options.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Three arguments: the program, the flag and the data folder that the child shares with its
    // parent.
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--child-enter-reading")) {
        return EnterReadingAndWait(arguments[2]);
    }
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--child-die-on-enter")) {
        return EnterReadingAndDie(arguments[2]);
    }
    SheetWindowKeepingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_keeping_test.moc"
