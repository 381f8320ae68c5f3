// The calculator window's start: what it shows first, the checks of the regional settings and
// of another instance, the lock that tells one, and the message boxes the checks show.
#include "aircal_fixture.h"
#include "ui/calculator/program.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

using namespace aircal_fixture;

// Adds the start-up tests to the fixture. Every test and every data row gets a started window from
// init, also those that work with an environment or a window of their own beside it.
class AirCalStartupTest : public AirCalFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds init and cleanup as slots by their names, and the fixture has no slots, so
    // they are declared here. A failed check inside OpenWindow returns from that helper only;
    // nothing may be added after the call that relies on the window being ready.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void startUpShowsDefaultsWithFocusOnAltitude()
    {
        QCOMPARE(BoxTexts(), StartTexts);
        QCOMPARE(Labunit(0)->text(), QStringLiteral("inHg"));
        QCOMPARE(Labunit(1)->text(), QStringLiteral("feet"));
        QCOMPARE(Labunit(2)->text(), QStringLiteral("kts"));
        QCOMPARE(Labunit(0)->toolTip(), QStringLiteral("Changing Pressure Unit"));
        QCOMPARE(Labunit(1)->toolTip(), QStringLiteral("Changing Altitude Unit"));
        QCOMPARE(Labunit(2)->toolTip(), QStringLiteral("Changing Air Speed Unit"));
        QCOMPARE(Button(QStringLiteral("Command1"))->text(), QStringLiteral("MA=>KN"));
        QCOMPARE(Button(QStringLiteral("Command1"))->toolTip(),
                 QStringLiteral("Changing Air Speed with Mach No"));
        // The focus can be compared because OpenWindow waits until the window is active; before
        // that the application may have no focus widget.
        QCOMPARE(Focused(), Parm(3));
        // The whole text is selected, its leading blanks included, so the first key typed replaces
        // all seven characters.
        QCOMPARE(Parm(3)->selectedText(), QStringLiteral("    0.0"));
        QCOMPARE(Incr()->text(), QStringLiteral("  500"));
        QCOMPARE(Incr()->toolTip(), QStringLiteral("Altitude Increment"));
        QCOMPARE(m_window->windowTitle(),
                 QStringLiteral("Velmora V.1.10 - Trevanel  aircraft system/instruments testing"));
        QCOMPARE(m_window->size(), QSize(642, 235));
        // Equal smallest and largest sizes mean that the user cannot resize the window.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void startUpChecks_data()
    {
        QTest::addColumn<bool>("otherInstance");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousands");
        // Decides which half of the test a row uses. When it is true the last three columns are
        // not compared, so those rows fill them with empty texts and no icon.
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<ui::MessageIcon>("icon");

        const QString instance = QStringLiteral("Program velmora already executing");
        const QString name = QStringLiteral("velmora");
        const auto none = ui::MessageIcon::None;
        const auto error = ui::MessageIcon::Error;
        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        QTest::newRow("usual symbols")
            << false << s(".") << s(",") << true << s("") << s("") << none;
        // Both symbols have a second character here, and start-up must still succeed. For ".x" the
        // dot alone is judged.
        QTest::newRow("only the first characters count")
            << false << s(".x") << s(",,") << true << s("") << s("") << none;
        QTest::newRow("second instance")
            << true << s(".") << s(",") << false << instance << name << none;
        // The instance check comes first and ends start-up on its own.
        QTest::newRow("second instance, wrong symbols")
            << true << s(",") << s(".") << false << instance << name << none;
        QTest::newRow("symbols swapped")
            << false << s(",") << s(".") << false << SeparatorRefusal << s("") << error;
        QTest::newRow("decimal comma")
            << false << s(",") << s(",") << false << SeparatorRefusal << s("") << error;
        QTest::newRow("grouping dot")
            << false << s(".") << s(".") << false << SeparatorRefusal << s("") << error;
        QTest::newRow("grouping blank")
            << false << s(".") << s(" ") << false << SeparatorRefusal << s("") << error;
        // The helper decodes UTF-8, so the two bytes of this character become one no-break space.
        // Read as Latin-1 they would be two characters, and the row would test something else.
        QTest::newRow("grouping no-break space")
            << false << s(".") << s("\u00a0") << false << SeparatorRefusal << s("") << error;
        QTest::newRow("decimal missing")
            << false << s("") << s(",") << false << SeparatorRefusal << s("") << error;
        QTest::newRow("grouping missing")
            << false << s(".") << s("") << false << SeparatorRefusal << s("") << error;
    }

    void startUpChecks()
    {
        QFETCH(bool, otherInstance);
        QFETCH(QString, decimal);
        QFETCH(QString, thousands);
        QFETCH(bool, runs);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(ui::MessageIcon, icon);

        FakeEnvironment environment;
        environment.otherInstance = otherInstance;
        environment.decimal = decimal;
        environment.thousands = thousands;
        if (runs) {
            // The session is declared before the window, so the window, which is built on it, is
            // destroyed first.
            core::Session session;
            ui::AirCal window(session);
            QVERIFY(window.Load(environment));
            QVERIFY(environment.messages.isEmpty());
            return;
        }
        bool shown = false;
        // A refused start has three marks: the return value 1, a callback that is never called,
        // and a single message. In the row with a second instance and wrong symbols, that single
        // message shows that the symbols were no longer checked.
        QCOMPARE(ui::RunMainWindow(environment, [&](QWidget&) { shown = true; }), 1);
        QVERIFY(!shown);
        // The size is compared before the first message is read, since a failed comparison leaves
        // the function and so protects the index from an empty list.
        QCOMPARE(environment.messages.size(), 1);
        QCOMPARE(environment.messages[0].text, text);
        QCOMPARE(environment.messages[0].title, title);
        QCOMPARE(environment.messages[0].icon, icon);
    }

    void instanceLockHeldUntilItsOwnerEnds()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        {
            // The inner block sets the lifetime of the lock: first takes it with its call and
            // gives it up when the block ends. The other two environments must be turned away in
            // between, although they belong to the same process.
            ui::SystemStartupEnvironment first(directory.path());
            QVERIFY(!first.OtherInstanceRunning());
            ui::SystemStartupEnvironment second(directory.path());
            QVERIFY(second.OtherInstanceRunning());

            // An instance that has run for hours still holds its lock.
            QFile lock(directory.filePath(first.ExecutableName() + QStringLiteral(".lock")));
            // Opening for reading and writing keeps the content of the lock file, and the file
            // must be open for its time to be set.
            QVERIFY(lock.open(QIODevice::ReadWrite));
            // Moves the file's time back by 3 * 3600 = 10800 seconds. If a lock were judged by its
            // age, the third environment would now take it over while the first one still holds
            // it.
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                                     QFileDevice::FileModificationTime));
            lock.close();
            ui::SystemStartupEnvironment third(directory.path());
            QVERIFY(third.OtherInstanceRunning());
        }
        // Asked after the block, when all three environments are gone, so a lock left behind by
        // any of them would show up here.
        ui::SystemStartupEnvironment afterwards(directory.path());
        QVERIFY(!afterwards.OtherInstanceRunning());
    }

    void lockOfCrashedInstanceIsTakenOver()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        // A process that has ended, standing in for an instance that crashed holding the lock.
        QProcess gone;
        // The shell prints its own process number and ends. Once waitForFinished has returned,
        // that number belongs to a process that no longer runs, and trimmed takes off the line
        // end.
        gone.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        QVERIFY(gone.waitForFinished());
        const QByteArray deadPid = gone.readAllStandardOutput().trimmed();
        QVERIFY(!deadPid.isEmpty());

        ui::SystemStartupEnvironment environment(directory.path());
        QFile lock(directory.filePath(environment.ExecutableName() + QStringLiteral(".lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Writes the lock by hand as the process number, the application name and an empty third
        // line. With the number 4711 the file begins with 4711 on a line of its own. The number is
        // what tells that the owner is gone.
        lock.write(deadPid + '\n' + QCoreApplication::applicationName().toUtf8() + "\n\n");
        lock.close();
        QVERIFY(!environment.OtherInstanceRunning());
    }

    void realMessageBox_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<ui::MessageIcon>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QMessageBox::Icon>("shownIcon");

        QTest::newRow("second instance") << QStringLiteral("velmora") << ui::MessageIcon::None
                                         << QStringLiteral("Program velmora already executing")
                                         << QStringLiteral("velmora") << QMessageBox::NoIcon;
        // The title passed in is empty, and the box is expected to show the application's name in
        // its place.
        QTest::newRow("separators, the application's title")
            << QString() << ui::MessageIcon::Error << SeparatorRefusal
            << QCoreApplication::applicationName() << QMessageBox::Critical;
    }

    void realMessageBox()
    {
        QFETCH(QString, title);
        QFETCH(ui::MessageIcon, icon);
        QFETCH(QString, text);
        QFETCH(QString, shownTitle);
        QFETCH(QMessageBox::Icon, shownIcon);

        QTemporaryDir directory;
        ui::SystemStartupEnvironment environment(directory.path());
        QPointer<QMessageBox> seen;
        QString seenText;
        QString seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons seenButtons;
        // The box is modal: look at it from inside its own event loop, then press OK.
        std::function<void(int)> inspect = [&](int attemptsLeft) {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen) {
                if (attemptsLeft > 0) {
                    // The box may not be up yet at the first look. From 100 attempts, 50
                    // milliseconds apart, the search goes on for about five seconds before it
                    // gives up.
                    QTimer::singleShot(50, [&, attemptsLeft] { inspect(attemptsLeft - 1); });
                }
                return;
            }
            // Everything is copied out before OK is clicked, as the click ends the box and it may
            // be destroyed before the comparisons run.
            seenText = seen->text();
            seenTitle = seen->windowTitle();
            seenIcon = seen->icon();
            seenButtons = seen->standardButtons();
            seen->button(QMessageBox::Ok)->click();
        };
        // The timer has to be set before ShowMessage, which does not return until the box is
        // closed. Set after it, nothing would ever press OK.
        QTimer::singleShot(0, [&] { inspect(100); });
        environment.ShowMessage(text, title, icon);

        // If the box was never found, the text is still empty and this comparison fails, so a
        // missing box cannot pass unnoticed.
        QCOMPARE(seenText, text);
        QCOMPARE(seenTitle, shownTitle);
        QCOMPARE(seenIcon, shownIcon);
        QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(AirCalStartupTest)
#include "aircal_startup_test.moc"
