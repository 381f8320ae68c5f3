/*
 * Drives the AirCal main window with simulated mouse and key events and compares what it shows:
 * box texts, focus, tool tips, cursors and the state of the spin timer. The window is opened
 * before and closed after each test and each data row. Parm indices 0 to 5 are Pstat, Pdin, Ptot,
 * Altitude, Airspeed and MachNo, the order in which the expected text lists are written too.
 * Stepping is tested both by calling the timer's slot by hand, which fixes the number of ticks,
 * and with the real timer. The test that ends the program must stay last, as Qt Test runs slots in
 * declaration order.
 */
#include "aircal_fixture.h"
#include "ui/calculator/delta_calc.h"
#include "ui/calculator/program.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>

using namespace aircal_fixture;

// The forward declaration lets the metatype below name the class before it is defined. The
// metatype has to be declared at namespace scope ahead of the first addColumn or QFETCH that uses
// the function type, or those would not compile.
class AirCalTest;
Q_DECLARE_METATYPE(std::function<void(AirCalTest*)>)

class AirCalTest : public AirCalFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, but after the matching _data function, which runs
    // once per test. The window is therefore not there yet when rows are built, so rows hold
    // indices, object names or callables instead of widget pointers.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void tabVisitsControlsInOrder()
    {
        // The order is a closed ring of 21 stops: Parm3 comes last, and a Tab from Parm3 leads to
        // Parm5, the first entry. It also shows that Tab order does not follow the Parm indices.
        const QStringList expected = {
            QStringLiteral("Parm5"),     QStringLiteral("Parm0"),     QStringLiteral("Parm1"),
            QStringLiteral("Parm2"),     QStringLiteral("SSpinUp3"),  QStringLiteral("SSpinDwn3"),
            QStringLiteral("SSpinUp4"),  QStringLiteral("SSpinDwn4"), QStringLiteral("SSpinUp5"),
            QStringLiteral("SSpinDwn5"), QStringLiteral("SSpinUp0"),  QStringLiteral("SSpinDwn0"),
            QStringLiteral("SSpinUp1"),  QStringLiteral("SSpinDwn1"), QStringLiteral("SSpinUp2"),
            QStringLiteral("SSpinDwn2"), QStringLiteral("Command1"),  QStringLiteral("incr"),
            QStringLiteral("Parm4"),     QStringLiteral("Command2"),  QStringLiteral("Parm3")};
        QStringList visited;
        for (qsizetype k = 0; k < expected.size(); ++k) {
            // The focused widget is looked up anew on each pass, because every Tab must go to the
            // control the previous one reached. The names are compared only after the full round,
            // so a mismatch is reported against the whole list.
            QTest::keyClick(Focused(), Qt::Key_Tab);
            visited.append(Focused()->objectName());
        }
        QCOMPARE(visited, expected);
    }

    void enterFollowsRoute_data()
    {
        // The columns from and to are Parm indices. The increment is the text expected in incr on
        // arrival, right-aligned to five characters and without a zero before the point, so 0.01
        // reads as two spaces and .01.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("tip");

        const QString pressure = QStringLiteral("Pressure Increment");
        // The three pressures form a cycle of their own, 0 to 1 to 2 and back to 0, and share one
        // increment, so incr reads the same at each stop.
        QTest::newRow("Pstat to Pdin") << 0 << 1 << QStringLiteral("  .01") << pressure;
        QTest::newRow("Pdin to Ptot") << 1 << 2 << QStringLiteral("  .01") << pressure;
        QTest::newRow("Ptot back to Pstat") << 2 << 0 << QStringLiteral("  .01") << pressure;
        QTest::newRow("Altitude to Airspeed")
            << 3 << 4 << QStringLiteral("    5") << QStringLiteral("Air Speed Increment");
        QTest::newRow("Airspeed back to Altitude")
            << 4 << 3 << QStringLiteral("  500") << QStringLiteral("Altitude Increment");
        // Altitude and Airspeed lead to each other, but no box leads to MachNo: Enter there joins
        // the pair at Altitude.
        QTest::newRow("MachNo to Altitude, not Airspeed")
            << 5 << 3 << QStringLiteral("  500") << QStringLiteral("Altitude Increment");
    }

    void enterFollowsRoute()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, increment);
        QFETCH(QString, tip);

        // A click picks the starting box, so each row is independent of the focus the window opens
        // with. The check that follows keeps a failed click from looking like a wrong route.
        QTest::mouseClick(Parm(from), Qt::LeftButton);
        QCOMPARE(Focused(), Parm(from));
        QTest::keyClick(Focused(), Qt::Key_Return);
        QCOMPARE(Focused(), Parm(to));
        // Arriving by Enter selects the whole text, so the next typed digits replace the old value
        // instead of being added to it.
        QCOMPARE(Parm(to)->selectedText(), Parm(to)->text());
        QCOMPARE(Incr()->text(), increment);
        QCOMPARE(Incr()->toolTip(), tip);
    }

    void focusByClickSelectsWholeText_data()
    {
        // Boxes are given by object name here, since incr is a line edit as well but has no Parm
        // index.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("tip");

        QTest::newRow("Pstat") << QStringLiteral("Parm0") << QStringLiteral("  .01")
                               << QStringLiteral("Pressure Increment");
        QTest::newRow("MachNo") << QStringLiteral("Parm5") << QStringLiteral(" .001")
                                << QStringLiteral("Mach No Increment");
        // incr keeps showing the increment of the box that had the focus.
        QTest::newRow("incr") << QStringLiteral("incr") << QStringLiteral("  500")
                              << QStringLiteral("Altitude Increment");
    }

    void focusByClickSelectsWholeText()
    {
        QFETCH(QString, box);
        QFETCH(QString, increment);
        QFETCH(QString, tip);

        auto* clicked = m_window->findChild<QLineEdit*>(box);
        // Off the text's end, where a plain click would only place the cursor.
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(4, clicked->height() / 2));
        QCOMPARE(Focused(), clicked);
        // With an empty box the next comparison would match an empty selection and prove nothing.
        QVERIFY(!clicked->text().isEmpty());
        QCOMPARE(clicked->selectedText(), clicked->text());
        QCOMPARE(Incr()->text(), increment);
        QCOMPARE(Incr()->toolTip(), tip);
    }

    void leavingBoxRecomputesFromIt_data()
    {
        // Each row carries the action that takes the focus away. It gets the test object as an
        // argument when it is run, by which time the window exists.
        QTest::addColumn<std::function<void(AirCalTest*)>>("leave");
        QTest::addColumn<QString>("nowFocused");

        using Leave = std::function<void(AirCalTest*)>;
        QTest::newRow("Enter") << Leave([](AirCalTest*) {
            QTest::keyClick(Focused(), Qt::Key_Return);
        }) << QStringLiteral("Parm4");
        QTest::newRow("Tab") << Leave([](AirCalTest*) { QTest::keyClick(Focused(), Qt::Key_Tab); })
                             << QStringLiteral("Parm5");
        // Enter and Tab follow a fixed route out of the box, while the clicks leave it for a place
        // of their own choosing. The result in the boxes has to be the same in all five rows.
        QTest::newRow("click on another box")
            << Leave([](AirCalTest* test) { QTest::mouseClick(test->Parm(0), Qt::LeftButton); })
            << QStringLiteral("Parm0");
        QTest::newRow("click on incr")
            << Leave([](AirCalTest* test) { QTest::mouseClick(test->Incr(), Qt::LeftButton); })
            << QStringLiteral("incr");
        QTest::newRow("click on Command1") << Leave([](AirCalTest* test) {
            QTest::mouseClick(test->Button(QStringLiteral("Command1")), Qt::LeftButton);
        }) << QStringLiteral("Command1");
    }

    void leavingBoxRecomputesFromIt()
    {
        QFETCH(std::function<void(AirCalTest*)>, leave);
        QFETCH(QString, nowFocused);

        // Type fills the box without confirming, which leaves it to the row's action to end the
        // edit. The static pressure of altitude 0, 29.9213, must still stand at this point.
        Type(Parm(3), QStringLiteral("10000"));
        QCOMPARE(Parm(0)->text(), QStringLiteral("29.9213")); // nothing happens while typing
        leave(this);
        QCOMPARE(Focused()->objectName(), nowFocused);
        // Altitude 10000 gives Pstat 20.5770. Airspeed is 0, so Pdin is 0 and Ptot equals Pstat:
        // 20.5770 + 0.0000.
        QCOMPARE(BoxTexts(),
                 Texts({"20.5770", " 0.0000", "20.5770", "10000.0", "   0.00", " 0.0000"}));
    }

    // Activating another window of the same program takes the focus from the box too, and must end
    // the edit just as Enter or Tab does.
    void switchingToDeltaWindowLeavesTheBox()
    {
        QTest::mouseClick(Button(QStringLiteral("Command2")), Qt::LeftButton);
        auto* delta = m_window->findChild<ui::DeltaCalc*>();
        QVERIFY(delta && delta->isVisible());
        // Activation is reported by the window system through the event loop, so the test has to
        // wait for it rather than compare at once.
        QTRY_COMPARE(QApplication::activeWindow(), delta);
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        // The typing happens only after the main window is active again, so that the next
        // activation change is what makes the box lose its focus.
        Type(Parm(3), QStringLiteral("10000"));

        delta->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), delta);
        QCOMPARE(Parm(3)->text(), QStringLiteral("10000.0"));
        QCOMPARE(Parm(0)->text(), QStringLiteral("20.5770"));
        // The recomputed altitude must reach the delta window as well, not only the boxes of the
        // main window.
        QCOMPARE(delta->findChild<QLineEdit*>(QStringLiteral("feet0"))->text(),
                 QStringLiteral("10000.0"));
    }

    void typedValuesAlongTheRoute()
    {
        Enter(3, QStringLiteral("10000"));
        QCOMPARE(Focused(), Parm(4));
        // No clearing is needed before these keys: Enter moved here and selected the old text,
        // which the first digit replaces.
        QTest::keyClicks(Focused(), QStringLiteral("250"));
        QTest::keyClick(Focused(), Qt::Key_Return);
        QCOMPARE(Focused(), Parm(3));
        // Both typed values stay in force. Pstat comes from 10000 ft, Pdin from 250 kts, and Ptot
        // is their sum: 20.5770 + 3.1002 = 23.6772.
        QCOMPARE(BoxTexts(),
                 Texts({"20.5770", " 3.1002", "23.6772", "10000.0", " 250.00", " 0.4522"}));
    }

    void textThatIsNoNumberReadsAsZero_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // Read as zero, the letters leave the window at altitude 0, so the boxes show the
        // sea-level pressure 29.9213.
        QTest::newRow("letters in Altitude")
            << 3 << QStringLiteral("abc")
            << Texts({"29.9213", " 0.0000", "29.9213", "    0.0", "   0.00", " 0.0000"});
        // Zero is below the static pressure's low limit, which is the highest altitude.
        QTest::newRow("emptied Pstat")
            << 0 << QString()
            << Texts({" 0.1303", " 0.0000", " 0.1303", " 120000", "   0.00", " 0.0000"});
    }

    void textThatIsNoNumberReadsAsZero()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);

        QTest::mouseClick(Parm(index), Qt::LeftButton);
        // The click has selected the whole text, so one Delete empties the box. For the row with
        // nothing to type, the box is then left empty, which is the case under test.
        QTest::keyClick(Focused(), Qt::Key_Delete);
        QTest::keyClicks(Focused(), typed);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QCOMPARE(BoxTexts(), expected);
    }

    void incrementBoxClampsAndStores_data()
    {
        // The value typed for param is seen three times: formatted is what incr shows once it is
        // left, otherShows what it shows for a second parameter, and paramShows what it shows on
        // return to the first. The format differs between them: 0.05 becomes 0.050 on leaving, but
        // reads .05, padded to five characters, when the box is chosen again.
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<int>("other");
        QTest::addColumn<QString>("otherShows");
        QTest::addColumn<QString>("paramShows");

        // Together with the next row and the last one this goes from 1 to 2, from 2 to 0 and from
        // 0 to 1, so each pressure is once the source and once the reader of the shared increment.
        QTest::newRow("pressure, shared by all three")
            << 1 << QStringLiteral("0.05") << QStringLiteral("0.050") << 2
            << QStringLiteral("  .05") << QStringLiteral("  .05");
        QTest::newRow("pressure, shared with Pstat")
            << 2 << QStringLiteral("2") << QStringLiteral("2.000") << 0 << QStringLiteral("    2")
            << QStringLiteral("    2");
        // Pstat still shows its .01 after the altitude increment has become 750, so the store for
        // one kind of value does not touch another.
        QTest::newRow("altitude, its own only")
            << 3 << QStringLiteral("750") << QStringLiteral("  750") << 0 << QStringLiteral("  .01")
            << QStringLiteral("  750");
        // 20000 is cut to the upper limit 10000, and 0.5 in the next row is raised to the lower
        // limit 1. Airspeed and Mach have upper limits of their own, 100 and 1.
        QTest::newRow("above the largest")
            << 3 << QStringLiteral("20000") << QStringLiteral("10000") << 4
            << QStringLiteral("    5") << QStringLiteral("10000");
        QTest::newRow("below the smallest")
            << 3 << QStringLiteral("0.5") << QStringLiteral("    1") << 5 << QStringLiteral(" .001")
            << QStringLiteral("    1");
        QTest::newRow("airspeed above the largest")
            << 4 << QStringLiteral("150") << QStringLiteral("100.0") << 3 << QStringLiteral("  500")
            << QStringLiteral("  100");
        QTest::newRow("mach above the largest")
            << 5 << QStringLiteral("2") << QStringLiteral("1.000") << 4 << QStringLiteral("    5")
            << QStringLiteral("    1");
        // The letters read as zero, which lies below the smallest pressure increment, so the lower
        // limit 0.001 is stored and not a zero step.
        QTest::newRow("no number: the smallest")
            << 0 << QStringLiteral("abc") << QStringLiteral("0.001") << 1 << QStringLiteral(" .001")
            << QStringLiteral(" .001");
    }

    void incrementBoxClampsAndStores()
    {
        QFETCH(int, param);
        QFETCH(QString, typed);
        QFETCH(QString, formatted);
        QFETCH(int, other);
        QFETCH(QString, otherShows);
        QFETCH(QString, paramShows);

        // This click makes param the current parameter, and that decides where the value typed
        // into incr is stored.
        QTest::mouseClick(Parm(param), Qt::LeftButton);
        Type(Incr(), typed);
        // Backwards out of incr lands on Command1, which shows incr as its leaving left it.
        QTest::keyClick(Focused(), Qt::Key_Backtab);
        QCOMPARE(Focused(), Button(QStringLiteral("Command1")));
        QCOMPARE(Incr()->text(), formatted);
        // Choosing another parameter overwrites the text in incr. Only after that does the way
        // back to param prove that the value was stored and not just left standing in the box.
        QTest::mouseClick(Parm(other), Qt::LeftButton);
        QCOMPARE(Incr()->text(), otherShows);
        QTest::mouseClick(Parm(param), Qt::LeftButton);
        QCOMPARE(Incr()->text(), paramShows);
    }

    void enterInIncrementBoxReturnsToCurrentParam()
    {
        // Pdin becomes the current parameter and stays so while incr has the focus, which is how
        // Enter finds its way back.
        QTest::mouseClick(Parm(1), Qt::LeftButton);
        Type(Incr(), QStringLiteral("0.2"));
        QTest::keyClick(Focused(), Qt::Key_Return);
        QCOMPARE(Focused(), Parm(1));
        QCOMPARE(Parm(1)->selectedText(), Parm(1)->text());
        QCOMPARE(Incr()->text(), QStringLiteral("   .2"));
    }

    void stepPressShowsIncrementKeepsToolTip()
    {
        // The click presses and releases Airspeed's button. It brings Airspeed's increment, 5,
        // into incr, while the tool tip still names Altitude.
        QTest::mouseClick(SpinUp(4), Qt::LeftButton);
        QCOMPARE(Incr()->text(), QStringLiteral("    5"));
        QCOMPARE(Incr()->toolTip(), QStringLiteral("Altitude Increment"));
        // Airspeed's button was pressed last: Enter in incr goes to Airspeed, not Altitude.
        QTest::mouseClick(Incr(), Qt::LeftButton);
        QTest::keyClick(Focused(), Qt::Key_Return);
        QCOMPARE(Focused(), Parm(4));
        // The tool tip catches up only now, when the Airspeed box itself takes the focus.
        QCOMPARE(Incr()->toolTip(), QStringLiteral("Air Speed Increment"));
    }

    void stepPressLeavesTheBoxFirst()
    {
        // The altitude is typed but not confirmed, so the recomputation seen below can only come
        // from the press taking the focus away.
        Type(Parm(3), QStringLiteral("10000"));
        QTest::mousePress(SpinUp(4), Qt::LeftButton);
        QCOMPARE(Focused(), SpinUp(4));
        QCOMPARE(Parm(0)->text(), QStringLiteral("20.5770"));
        // One tick is fed by hand: Airspeed goes from 0 to 5. Altitude must keep the typed 10000,
        // which shows that the step worked on the new state and not on the one before the edit.
        m_window->SpinTimerTimer();
        QTest::mouseRelease(SpinUp(4), Qt::LeftButton);
        QCOMPARE(Parm(4)->text(), QStringLiteral("   5.00"));
        QCOMPARE(Parm(3)->text(), QStringLiteral("10000.0"));
    }

    void holdingStepsOncePerTick_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expected");

        // Three ticks of 500 ft make 1500 ft, so the press itself adds no step of its own.
        // Downwards the same count gives -1500 and a pressure above the 29.9213 of altitude 0.
        QTest::newRow("up") << true
                            << Texts({"28.3346", " 0.0000", "28.3346", " 1500.0", "   0.00",
                                      " 0.0000"});
        QTest::newRow("down") << false
                              << Texts({"31.5792", " 0.0000", "31.5792", "-1500.0", "   0.00",
                                        " 0.0000"});
    }

    void holdingStepsOncePerTick()
    {
        QFETCH(bool, up);
        QFETCH(QStringList, expected);

        QPushButton* button = up ? SpinUp(3) : SpinDwn(3);
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(SpinTimer()->isActive());
        for (int tick = 0; tick < 3; ++tick) {
            // The slot is called directly, so the number of steps is set by the loop and not by
            // the clock.
            m_window->SpinTimerTimer();
        }
        QCOMPARE(BoxTexts(), expected);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(SpinTimer()->isActive()); // the next tick stops it
        // The tick after the release only stops the timer. If it stepped too, the altitude would
        // read 2000 instead of 1500.
        m_window->SpinTimerTimer();
        QVERIFY(!SpinTimer()->isActive());
        QCOMPARE(BoxTexts(), expected);
    }

    void holdingStepsWithTheRealTimer()
    {
        QTest::mousePress(SpinUp(3), Qt::LeftButton);
        // Waiting runs the event loop, so real ticks arrive. The release must follow as soon as
        // 1500 shows, before a fourth tick adds another 500; the long timeout only gives slow
        // machines room.
        QTRY_COMPARE_WITH_TIMEOUT(Parm(3)->text(), QStringLiteral(" 1500.0"), 10000);
        QTest::mouseRelease(SpinUp(3), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SpinTimer()->isActive(), 10000);
        QCOMPARE(BoxTexts(),
                 Texts({"28.3346", " 0.0000", "28.3346", " 1500.0", "   0.00", " 0.0000"}));
    }

    void steppingStopsAtLimit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("altitude");
        QTest::addColumn<QString>("pstat");

        // The start values lie less than one step from the limit: 119800 + 500 would be 120300 and
        // is held at 120000, and -14800 - 500 would be -15300 and is held at -15000.
        QTest::newRow("highest altitude") << QStringLiteral("119800") << true
                                          << QStringLiteral(" 120000") << QStringLiteral(" 0.1303");
        QTest::newRow("lowest altitude") << QStringLiteral("-14800") << false
                                         << QStringLiteral(" -15000") << QStringLiteral("50.1220");
    }

    void steppingStopsAtLimit()
    {
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, altitude);
        QFETCH(QString, pstat);

        // The start altitude is confirmed with Enter, so the step counts from a value that has
        // been computed and not from text still being edited.
        Enter(3, start);
        QPushButton* button = up ? SpinUp(3) : SpinDwn(3);
        QTest::mousePress(button, Qt::LeftButton);
        m_window->SpinTimerTimer();
        QCOMPARE(Parm(3)->text(), altitude);
        QCOMPARE(Parm(0)->text(), pstat);
        // The cursor changes on the very tick that reaches the limit, while the button is still
        // down.
        QVERIFY(HasCursor(button, Qt::ForbiddenCursor));

        // Still held: the value stays at the limit and the next tick stops the timer.
        m_window->SpinTimerTimer();
        QVERIFY(!SpinTimer()->isActive());
        QCOMPARE(Parm(3)->text(), altitude);
        QVERIFY(HasCursor(button, Qt::ForbiddenCursor));
        QTest::mouseRelease(button, Qt::LeftButton);
        // Qt sets this attribute when a widget is given a cursor and clears it when that cursor is
        // unset, so the check shows that the release removes the button's cursor instead of
        // setting another one.
        QVERIFY(!button->testAttribute(Qt::WA_SetCursor));
    }

    // A QPushButton reacts by itself to the left button only, so right and middle presses need
    // handling of their own to start the timer.
    void anyMouseButtonSteps_data()
    {
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void anyMouseButtonSteps()
    {
        QFETCH(Qt::MouseButton, mouseButton);

        Enter(4, QStringLiteral("250"));
        QTest::mousePress(SpinDwn(4), mouseButton);
        QVERIFY(SpinTimer()->isActive());
        m_window->SpinTimerTimer();
        // One step down from 250 gives 245. The tick after the release must leave it there and not
        // go on to 240.
        QCOMPARE(Parm(4)->text(), QStringLiteral(" 245.00"));
        QTest::mouseRelease(SpinDwn(4), mouseButton);
        m_window->SpinTimerTimer();
        QVERIFY(!SpinTimer()->isActive());
        QCOMPARE(Parm(4)->text(), QStringLiteral(" 245.00"));
    }

    // A press released before the first tick steps once; a longer one steps once per tick. The
    // stop that follows recomputes the pressed parameter; recomputing Pstat, which no one
    // stepped, would turn Altitude into "   -0.0".
    void pressStepsAtLeastOnce_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("20 ms") << 20;
        QTest::newRow("80 ms") << 80;
        QTest::newRow("250 ms") << 250; // two ticks on an idle machine
    }

    void pressStepsAtLeastOnce()
    {
        QFETCH(int, holdMs);
        // The spy counts the timer's real timeouts, starting before the press so that no tick is
        // missed.
        QSignalSpy ticks(SpinTimer(), &QTimer::timeout);
        QTest::mousePress(SpinUp(4), Qt::LeftButton);
        QTest::qWait(holdMs);
        // The count is taken before the release. The tick that stops the timer comes later and
        // must not count as a step.
        const auto ticksWhileHeld = static_cast<int>(ticks.count());
        QTest::mouseRelease(SpinUp(4), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SpinTimer()->isActive(), 10000);
        // One step per tick while held, and one for a press that saw no tick; the count of
        // ticks, not the clock, decides, so a busy machine cannot make this flaky.
        const int steps = std::max(1, ticksWhileHeld);
        // The whole part is padded to four characters: one step gives 5.00 after three spaces, two
        // steps give 10.00 after two.
        QCOMPARE(Parm(4)->text(), QStringLiteral("%1.00").arg(5 * steps, 4));
        QCOMPARE(Parm(3)->text(), QStringLiteral("    0.0"));
    }

    void unitClicksCycleAndConvert_data()
    {
        // The category picks the unit label: 0 pressure, 1 altitude, 2 airspeed. An editIndex of
        // -1 means that nothing is entered first. The lists names and texts hold one entry per
        // click, the last of them back at the unit the cycle started from.
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("editIndex");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("texts");

        // The three pressures, recomputed in turn, rewrite every box; the tiny altitude comes
        // from the rounded pressure texts.
        QTest::newRow("pressure, four clicks")
            << 0 << -1 << QString()
            << QStringList{QStringLiteral("P.S.I."), QStringLiteral("h.Pa"), QStringLiteral("mmHg"),
                           QStringLiteral("inHg")}
            << QList<QStringList>{
                   Texts({"14.6962", " 0.0000", "14.6962", "   -0.0", "   0.00", " 0.0000"}),
                   Texts({"1013.25", "   0.00", "1013.25", "   -0.0", "   0.00", " 0.0000"}),
                   Texts({" 760.00", "   0.00", " 760.00", "    0.0", "   0.00", " 0.0000"}),
                   Texts({"29.9213", " 0.0000", "29.9213", "   -0.0", "   0.00", " 0.0000"})};
        // Pdin and Airspeed are not recomputed and keep the plain text of their zero.
        QTest::newRow("altitude, two clicks")
            << 1 << 3 << QStringLiteral("1000")
            << QStringList{QStringLiteral("meters"), QStringLiteral("feet")}
            << QList<QStringList>{Texts({"28.8557", "0", "28.8557", "  304.8", "0", " 0.0000"}),
                                  Texts({"28.8557", "0", "28.8557", " 1000.0", "0", " 0.0000"})};
        // Ptot follows Pdin through the units: 29.9213 + 0.4814 = 30.4027, and 29.9213 + 0.4815 =
        // 30.4028 in the middle step. Altitude is not recomputed here and keeps its plain zero.
        QTest::newRow("airspeed, three clicks")
            << 2 << 4 << QStringLiteral("100")
            << QStringList{QStringLiteral("Km/h"), QStringLiteral("mph"), QStringLiteral("kts")}
            << QList<QStringList>{
                   Texts({"29.9213", " 0.4814", "30.4027", "0", " 185.19", " 0.0000"}),
                   Texts({"29.9213", " 0.4815", "30.4028", "0", " 115.07", " 0.0000"}),
                   Texts({"29.9213", " 0.4814", "30.4027", "0", " 100.00", " 0.0000"})};
    }

    void unitClicksCycleAndConvert()
    {
        QFETCH(int, category);
        QFETCH(int, editIndex);
        QFETCH(QString, editText);
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, texts);

        if (editIndex >= 0) {
            Enter(editIndex, editText);
        }
        QWidget* focusedBefore = Focused();
        for (qsizetype click = 0; click < names.size(); ++click) {
            // Each click starts from the texts the previous one left, so rounding carries over
            // from one unit to the next, as it does for a user.
            QTest::mouseClick(Labunit(category), Qt::LeftButton);
            QCOMPARE(Labunit(category)->text(), names[click]);
            QCOMPARE(BoxTexts(), texts[click]);
        }
        QCOMPARE(Focused(), focusedBefore); // labels never take the focus
    }

    void unitClickReadsTextStillBeingTyped()
    {
        // The box is not left: the unit click has to read 1000 from its text and turn it into
        // 304.8. Had it used the last computed altitude, the box would show a converted 0.
        Type(Parm(3), QStringLiteral("1000"));
        QTest::mouseClick(Labunit(1), Qt::LeftButton);
        QCOMPARE(Focused(), Parm(3));
        QCOMPARE(Parm(3)->text(), QStringLiteral("  304.8"));
    }

    void machSwitchFlipsFaceOnly()
    {
        QPushButton* command1 = Button(QStringLiteral("Command1"));
        QVERIFY(HasCursor(command1, Qt::SizeVerCursor));
        QTest::mouseClick(command1, Qt::LeftButton);
        QCOMPARE(command1->text(), QStringLiteral("MA=>FT"));
        QCOMPARE(command1->toolTip(), QStringLiteral("Changing Altitude with Mach No"));
        // Changing the direction alone must not recompute anything: the boxes still hold the texts
        // of the start, which a recomputation would reformat.
        QCOMPARE(BoxTexts(), StartTexts);
        QTest::mouseClick(command1, Qt::LeftButton);
        QCOMPARE(command1->text(), QStringLiteral("MA=>KN"));
        QCOMPARE(command1->toolTip(), QStringLiteral("Changing Air Speed with Mach No"));
        QCOMPARE(BoxTexts(), StartTexts);
    }

    void unitClickRelabelsShownDeltaWindow()
    {
        QTest::mouseClick(Button(QStringLiteral("Command2")), Qt::LeftButton);
        auto* delta = m_window->findChild<ui::DeltaCalc*>();
        QVERIFY(delta && delta->isVisible());
        QTest::mouseClick(Labunit(0), Qt::LeftButton);
        // The delta window has two pressure labels, labunit0 and labunit3, and one click in the
        // main window must change both.
        QCOMPARE(delta->findChild<QLabel*>(QStringLiteral("labunit0"))->text(),
                 QStringLiteral("P.S.I."));
        QCOMPARE(delta->findChild<QLabel*>(QStringLiteral("labunit3"))->text(),
                 QStringLiteral("P.S.I."));
        QTest::mouseClick(Labunit(1), Qt::LeftButton);
        QCOMPARE(delta->findChild<QLabel*>(QStringLiteral("labunit1"))->text(),
                 QStringLiteral("meters"));
    }

    // Runs last: ending the program leaves the application unable to run further event loops.
    void closingEndsProgramWithDeltaWindow()
    {
        QTest::mouseClick(Button(QStringLiteral("Command2")), Qt::LeftButton);
        // A QPointer, because closing may delete the delta window; it then turns null instead of
        // dangling.
        QPointer<ui::DeltaCalc> delta = m_window->findChild<ui::DeltaCalc*>();
        QVERIFY(delta && delta->isVisible());

        // Quitting the application also ends this local loop and hands it the exit code, so 0
        // means that closing the window ended the program. The second timer ends the loop with -1
        // if that does not happen within 10 seconds.
        QEventLoop program;
        QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
        QTimer::singleShot(10000, &program, [&program] { program.exit(-1); });
        QCOMPARE(program.exec(), 0);
        QVERIFY(!m_window->isVisible());
        QVERIFY(!delta || !delta->isVisible());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(AirCalTest)
#include "aircal_test.moc"
