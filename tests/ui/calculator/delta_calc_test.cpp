/*
 * Checks the delta window, which shows the pressure change for a step in altitude or airspeed
 * around the main window's current values. Most tests run it alone on a core::Session and play the
 * main window's part through Edit; three others open it from a real AirCal window. Messages go to
 * a hook that records them, so a refused input can be checked without a dialog waiting for an
 * answer. Focus checks need an active window, so tests open it with OpenAndActivate first.
 */
#include "core/session.h"
#include "startable_system.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/delta_calc.h"
#include "ui/calculator/startup_checks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Only the private slots run as tests. The helpers stand in the plain private section so that Qt
// Test does not call them.
class DeltaCalcTest : public QObject
{
    Q_OBJECT

private:
    // The main window's state right after start-up: altitude and airspeed 0, inHg, feet, kts.
    std::unique_ptr<core::Session> m_session;
    // The window deletes itself after being closed; the QPointer then becomes null, and a test can
    // wait for exactly that.
    QPointer<ui::DeltaCalc> m_window;
    QStringList m_messages;
    // The text of the focused box at the moment of the message, which shows whether the message
    // comes before or after the box is emptied.
    QString m_textAtMessage;

    QLineEdit* Box(const char* name) const
    {
        return m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QLabel* Label(const char* name) const
    {
        return m_window->findChild<QLabel*>(QString::fromLatin1(name));
    }

    // An edit in the main window, as the main window hands it over: what was typed into the
    // delta inputs, the box typed and left, then the delta window shown anew.
    void Edit(core::ParamIndex index, const char* text)
    {
        m_window->HandOverTypedTexts();
        m_session->Type(index, text);
        m_window->ShowPanel();
    }

    // Typed into a delta input and confirmed with Enter, as the user does it.
    static void Type(QLineEdit* box, const char* text)
    {
        // Selecting first makes the new text replace the old one. The keys go to the given box,
        // but Enter may move the focus on, so a caller that needs the box focused again has to set
        // that itself.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }

    bool OpenAndActivate()
    {
        m_window->Open();
        // Until the window is active, hasFocus is false for its boxes. The result is false if
        // activation does not come in time, so callers wrap it in QVERIFY.
        return QTest::qWaitForWindowActive(m_window.data());
    }

private Q_SLOTS:
    void init()
    {
        // The session comes first because the window is built on a reference to it. The window of
        // the previous test is already gone, deleted in cleanup, when the old session is replaced
        // here.
        m_session = std::make_unique<core::Session>();
        m_session->StartUp();
        m_window = new ui::DeltaCalc(*m_session);
        // One test object serves all tests and rows, so what an earlier one recorded has to be
        // dropped.
        m_messages.clear();
        m_textAtMessage.clear();
        m_window->SetMessageHook([this](const QString& text) {
            m_messages << text;
            if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                m_textAtMessage = box->text();
            }
        });
    }

    // The window has no parent, so it is deleted here. If a test closed it and it is already gone,
    // the pointer is null and the delete does nothing.
    void cleanup() { delete m_window.data(); }

    void opensWithReferencesAndUnitNames()
    {
        QVERIFY(!m_session->Delta().IsShown());
        // Both edits come before the window is opened, so the reference boxes must pick up values
        // that were set while it was not on screen.
        Edit(core::Altitude, "10000");
        Edit(core::Airspeed, "250");
        QVERIFY(OpenAndActivate());

        QVERIFY(m_session->Delta().IsShown());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Delta Calc"));
        QCOMPARE(Box("feet0")->text(), QStringLiteral("10000.0"));
        QCOMPARE(Box("Knots0")->text(), QStringLiteral(" 250.00"));
        QCOMPARE(Box("feet2")->text(), QStringLiteral(" 0.0000"));
        QCOMPARE(Box("Knots2")->text(), QStringLiteral(" 0.0000"));
        // The airspeed delta is open for input because the reference, 250, is not zero.
        QVERIFY(Box("Knots1")->isEnabled());
        QCOMPARE(Label("labunit0")->text(), QStringLiteral("inHg"));
        QCOMPARE(Label("labunit1")->text(), QStringLiteral("feet"));
        QCOMPARE(Label("labunit2")->text(), QStringLiteral("kts"));
        QCOMPARE(Label("labunit3")->text(), QStringLiteral("inHg"));
        QVERIFY(Box("feet1")->hasFocus());
    }

    void controlsKeepTheirDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place"); // design twips / 15
        QTest::newRow("feet0") << "feet0" << QRect(136, 16, 87, 24);
        QTest::newRow("feet1") << "feet1" << QRect(16, 56, 100, 27);
        QTest::newRow("feet2") << "feet2" << QRect(152, 56, 100, 27);
        QTest::newRow("Knots0") << "Knots0" << QRect(136, 112, 87, 24);
        QTest::newRow("Knots1") << "Knots1" << QRect(16, 152, 100, 27);
        QTest::newRow("Knots2") << "Knots2" << QRect(152, 152, 100, 27);
        QTest::newRow("Labparm3") << "Labparm3" << QRect(16, 16, 0, 0);
        // Places are whole pixels, cut off after the division: 877 / 15 = 58.47 becomes 58. The
        // zero size in the label rows marks that only the position is compared.
        QTest::newRow("labunit0 (877 twips down)") << "labunit0" << QRect(264, 58, 0, 0);
        QTest::newRow("labunit2") << "labunit2" << QRect(248, 113, 0, 0);
    }

    void controlsKeepTheirDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QVERIFY(OpenAndActivate());
        QCOMPARE(m_window->size(), QSize(404, 200));

        // A larger window must leave the controls where they are, since no layout may stretch or
        // move them.
        m_window->resize(700, 400);
        QWidget* control = m_window->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->pos(), place.topLeft());
        if (!place.size().isEmpty()) { // labels are sized to their captions
            QCOMPARE(control->size(), place.size());
        }
    }

    void enterMovesTheFocus()
    {
        // An airspeed other than zero enables Knots1; otherwise Enter would have nowhere to go
        // from feet1.
        Edit(core::Airspeed, "100");
        QVERIFY(OpenAndActivate());
        QLineEdit* feet1 = Box("feet1");
        QLineEdit* knots1 = Box("Knots1");
        // Set by code and without Enter, so it is merely a text that must be found selected when
        // the focus arrives.
        knots1->setText(QStringLiteral("5"));

        Type(feet1, "1000");
        // The result is not the plain difference between 0 and 1000 ft: the main window shows
        // 29.9213 and 28.8557 for those, which are 1.0656 apart and not 1.0814.
        QCOMPARE(Box("feet2")->text(), QStringLiteral(" 1.0814"));
        QVERIFY(knots1->hasFocus());
        QCOMPARE(knots1->selectedText(), QStringLiteral("5"));

        Type(knots1, "10");
        QCOMPARE(Box("Knots2")->text(), QStringLiteral(" 0.0968"));
        QVERIFY(feet1->hasFocus());
        QCOMPARE(feet1->selectedText(), QStringLiteral("1000"));
        QVERIFY(m_messages.isEmpty());
    }

    void enterStaysInFeetWhileAirspeedIsZero()
    {
        QVERIFY(OpenAndActivate()); // airspeed 0 at start-up
        QLineEdit* feet1 = Box("feet1");
        // With airspeed 0 the other input is disabled, so both Enter and Tab have feet1 as their
        // only stop.
        QVERIFY(!Box("Knots1")->isEnabled());

        Type(feet1, "1000");
        QVERIFY(feet1->hasFocus());
        QCOMPARE(feet1->selectedText(), QStringLiteral("1000"));

        QTest::keyClick(feet1, Qt::Key_Tab);
        QVERIFY(feet1->hasFocus());
    }

    void tabVisitsOnlyTheInputs()
    {
        Edit(core::Airspeed, "100");
        QVERIFY(OpenAndActivate());
        // The window has more line edits than these two, but the reference and result boxes must
        // not take part in the Tab order.
        QTest::keyClick(Box("feet1"), Qt::Key_Tab);
        QVERIFY(Box("Knots1")->hasFocus());
        QTest::keyClick(Box("Knots1"), Qt::Key_Tab);
        QVERIFY(Box("feet1")->hasFocus());
    }

    void clickOnAnInputSelectsItsText()
    {
        Edit(core::Airspeed, "100");
        QVERIFY(OpenAndActivate());
        QLineEdit* knots1 = Box("Knots1");
        knots1->setText(QStringLiteral("12.5"));

        // The click lands near the left edge, on the text itself, where a plain line edit would
        // just place the cursor.
        QTest::mouseClick(knots1, Qt::LeftButton, {}, QPoint(5, knots1->height() / 2));
        QVERIFY(knots1->hasFocus());
        QCOMPARE(knots1->selectedText(), QStringLiteral("12.5"));
    }

    void refusedDeltaShowsTheMessageClearsTheResultAndKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("typed");
        // An altitude step must lie between 0 and 10000 ft. An airspeed step is bounded by the
        // reference, here 100, in both directions: 100.1 is too large and -200 goes too far below
        // zero.
        QTest::newRow("negative altitude") << "feet1"
                                           << "feet2"
                                           << "-5";
        QTest::newRow("over 10000 ft") << "feet1"
                                       << "feet2"
                                       << "10000.5";
        QTest::newRow("over the reference airspeed") << "Knots1"
                                                     << "Knots2"
                                                     << "100.1";
        QTest::newRow("negative past the reference") << "Knots1"
                                                     << "Knots2"
                                                     << "-200";
    }

    void refusedDeltaShowsTheMessageClearsTheResultAndKeepsTheFocus()
    {
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, typed);
        Edit(core::Airspeed, "100");
        QVERIFY(OpenAndActivate());
        QLineEdit* box = m_window->findChild<QLineEdit*>(input);
        QLineEdit* resultBox = m_window->findChild<QLineEdit*>(result);
        box->setFocus();
        // The valid 50 first puts a result into the output box; without it, the later check for an
        // empty result would prove nothing.
        Type(box, "50");
        // Enter on the valid value moved the focus to the other input, so it has to be brought
        // back before the refused one is typed.
        box->setFocus();
        // A blanked result can be a single space, which trimming removes, so only a real number
        // passes.
        QVERIFY(!resultBox->text().trimmed().isEmpty());

        Type(box, typed.toLatin1().constData());

        QCOMPARE(m_messages, QStringList{QStringLiteral("Not Correct Value")});
        QCOMPARE(m_textAtMessage, typed); // shown before the box is emptied
        QCOMPARE(box->text(), QString());
        QCOMPARE(resultBox->text(), QString()); // no result beside a step it was not made for
        QVERIFY(box->hasFocus());
    }

    void referencesFollowTheMainWindow()
    {
        QVERIFY(OpenAndActivate());
        QLineEdit* feet1 = Box("feet1");
        Type(feet1, "100");

        Edit(core::Altitude, "10000");
        QCOMPARE(Box("feet0")->text(), QStringLiteral("10000.0"));
        // The step of 100 typed earlier is kept and worked out anew at 10000 ft, without the user
        // touching the input again.
        QCOMPARE(Box("feet2")->text(), QStringLiteral(" 0.0798"));

        // Pressure unit twice: P.S.I., then h.Pa; the labels follow through the refresh.
        Edit(core::Altitude, "0");
        Type(feet1, "1000");
        // The session calls this when a unit is clicked. The loop then follows the same sequence
        // as Edit, with the unit click in place of the typed value.
        m_session->SetLabelRefresh([this] { m_window->RefreshUnitLabels(); });
        for (int i = 0; i < 2; ++i) {
            m_window->HandOverTypedTexts();
            m_session->ClickUnit(core::PressureUnits);
            m_window->ShowPanel();
        }
        // The same step as 1.0814 inHg: the main window shows 29.9213 inHg as 1013.25 h.Pa, a
        // factor of 33.864, and 1.0814 * 33.864 = 36.62.
        QCOMPARE(Box("feet2")->text(), QStringLiteral("  36.62"));
        QCOMPARE(Label("labunit0")->text(), QStringLiteral("h.Pa"));
        QCOMPARE(Label("labunit3")->text(), QStringLiteral("h.Pa"));
        QVERIFY(m_messages.isEmpty());
    }

    void zeroAirspeedBlanksAndDisablesTheAirspeedDelta()
    {
        Edit(core::Airspeed, "100");
        QVERIFY(OpenAndActivate());
        Type(Box("Knots1"), "10");
        QCOMPARE(Box("Knots2")->text(), QStringLiteral(" 0.0968"));

        Edit(core::Airspeed, "0");
        QCOMPARE(Box("Knots0")->text(), QStringLiteral("   0.00"));
        // Blank means a single space here, unlike the empty text after a refused input.
        QCOMPARE(Box("Knots1")->text(), QStringLiteral(" "));
        QCOMPARE(Box("Knots2")->text(), QStringLiteral(" "));
        QVERIFY(!Box("Knots1")->isEnabled());

        Edit(core::Airspeed, "250");
        QVERIFY(Box("Knots1")->isEnabled());
        // Enabling the box again does not bring back the 10 typed before; the user starts from a
        // blank.
        QCOMPARE(Box("Knots1")->text(), QStringLiteral(" "));
    }

    void unitLabelsShowTheSizeCursorAndPressureTips()
    {
        for (const char* name : {"labunit0", "labunit1", "labunit2", "labunit3"}) {
            QCOMPARE(Label(name)->cursor().shape(), Qt::SizeVerCursor);
        }
        QCOMPARE(Label("labunit0")->toolTip(), QStringLiteral("PRESSURE UNIT"));
        QCOMPARE(Label("labunit3")->toolTip(), QStringLiteral("PRESSURE UNIT"));
    }

    // With the real main window: the DeltaCal button, its edits, its unit labels, its closing.
    void deltaCalButtonBuildsAFreshWindowAfterAClose()
    {
        // Declared before the main window, so the session is destroyed after the window that
        // refers to it.
        core::Session session;
        StartableSystem system;
        ui::AirCal main(session);
        QVERIFY(main.Load(system));
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* command2 = main.findChild<QPushButton*>(QStringLiteral("Command2"));

        QTest::mouseClick(command2, Qt::LeftButton);
        QPointer<ui::DeltaCalc> first = main.findChild<ui::DeltaCalc*>();
        QVERIFY(first != nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), first.data());
        auto* feet1 = first->findChild<QLineEdit*>(QStringLiteral("feet1"));
        QVERIFY(feet1->hasFocus());
        Type(feet1, "1000");
        QCOMPARE(first->findChild<QLineEdit*>(QStringLiteral("feet2"))->text(),
                 QStringLiteral(" 1.0814"));

        first->close();
        // The deletion happens in the event loop after the close. Waiting for it makes sure that
        // the search further down can only find the new window.
        QTRY_VERIFY(first.isNull());
        QTest::mouseClick(command2, Qt::LeftButton);
        auto* second = main.findChild<ui::DeltaCalc*>();
        QVERIFY(second != nullptr && second->isVisible());
        // The old window held a step of 1000 and a result of 1.0814. Neither may be carried over
        // into the new one.
        QCOMPARE(second->findChild<QLineEdit*>(QStringLiteral("feet1"))->text(), QString());
        QCOMPARE(second->findChild<QLineEdit*>(QStringLiteral("feet2"))->text(),
                 QStringLiteral(" 0.0000"));
    }

    void deltaWindowFollowsMainWindowEditsAndUnits()
    {
        core::Session session;
        StartableSystem system;
        ui::AirCal main(session);
        QVERIFY(main.Load(system));
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        auto* delta = main.findChild<ui::DeltaCalc*>();
        QTRY_COMPARE(QApplication::activeWindow(), delta);
        Type(delta->findChild<QLineEdit*>(QStringLiteral("feet1")), "1000");

        // The main window's pressure label, twice: P.S.I., then h.Pa.
        main.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        // The delta window is a child of the main window and has a labunit0 too, so the label is
        // looked up inside Frame1 to be sure it is the main window's.
        auto* frame = main.findChild<QWidget*>(QStringLiteral("Frame1"));
        auto* pressureLabel = frame->findChild<QLabel*>(QStringLiteral("labunit0"));
        QTest::mouseClick(pressureLabel, Qt::LeftButton);
        QTest::mouseClick(pressureLabel, Qt::LeftButton);
        QCOMPARE(delta->findChild<QLabel*>(QStringLiteral("labunit0"))->text(),
                 QStringLiteral("h.Pa"));
        QCOMPARE(delta->findChild<QLabel*>(QStringLiteral("labunit3"))->text(),
                 QStringLiteral("h.Pa"));
        QCOMPARE(delta->findChild<QLineEdit*>(QStringLiteral("feet2"))->text(),
                 QStringLiteral("  36.62"));

        // Altitude typed and confirmed: Enter moves on, and leaving the box recomputes.
        auto* altitude = main.findChild<QLineEdit*>(QStringLiteral("Parm3"));
        altitude->setFocus();
        altitude->selectAll();
        QTest::keyClicks(altitude, QStringLiteral("10000"));
        QTest::keyClick(altitude, Qt::Key_Return);
        QCOMPARE(delta->findChild<QLineEdit*>(QStringLiteral("feet0"))->text(),
                 QStringLiteral("10000.0"));
    }

    void closingTheMainWindowClosesBoth()
    {
        core::Session session;
        StartableSystem system;
        ui::AirCal main(session);
        QVERIFY(main.Load(system));
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QPointer<ui::DeltaCalc> delta = main.findChild<ui::DeltaCalc*>();
        QVERIFY(delta != nullptr && delta->isVisible());

        main.close();
        QVERIFY(!main.isVisible());
        // Either outcome is fine: the delta window may already be deleted or may only be hidden
        // and still waiting for its deletion.
        QVERIFY(delta.isNull() || !delta->isVisible());
    }

    void closingDiscardsTheWindow()
    {
        QVERIFY(OpenAndActivate());
        Type(Box("feet1"), "1000");
        m_window->close();
        // The session must know at once that the window is no longer shown, while the deletion
        // itself may take until the event loop runs.
        QVERIFY(!m_session->Delta().IsShown());
        QTRY_VERIFY(m_window.isNull());
    }
};

QTEST_MAIN(DeltaCalcTest)
#include "delta_calc_test.moc"
