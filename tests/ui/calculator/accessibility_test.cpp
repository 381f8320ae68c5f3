/*
 * Checks the names and descriptions that the calculator's controls give to assistive tools, in the
 * main window and in the delta window. Qt Test calls init before each data row, so every row
 * starts from a new session and window with the first units. A row then opens the delta window or
 * clicks unit labels and the mode button, finds one control by a path and compares the text read
 * through Qt's accessibility interface. Two further tests sweep all controls for missing texts and
 * confirm that the visible texts did not change.
 */
#include "core/session.h"
#include "startable_system.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/delta_calc.h"
#include "ui/calculator/startup_checks.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// What a screen reader is told, asked the way it asks.
QString Announced(QWidget* control, QAccessible::Text what)
{
    // A control without an accessibility interface yields an empty text, so the comparison in the
    // test fails with a readable message and the program does not crash on a null pointer.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(what) : QString();
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    // The window is built on this session and must go first. Members are destroyed in reverse
    // order of declaration, so keeping the session above the window preserves that even where
    // cleanup has not run.
    std::unique_ptr<core::Session> m_session;
    std::unique_ptr<ui::AirCal> m_window;

    // The main window's unit labels lie in Frame1; the delta window has labels of the same names.
    QLabel* Labunit(int category) const
    {
        return m_window->findChild<QFrame*>(QStringLiteral("Frame1"))
            ->findChild<QLabel*>(QStringLiteral("labunit%1").arg(category));
    }
    // The search reaches child windows too, so it finds the delta window once that exists as a
    // child of the main window, and gives null before. Callers test the result.
    ui::DeltaCalc* Delta() const { return m_window->findChild<ui::DeltaCalc*>(); }
    void OpenDelta()
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("Command2")),
                          Qt::LeftButton);
    }
    // A control of the main window by name; a delta window's one when the name says "delta/".
    QWidget* Control(const QString& path) const
    {
        // The prefix is six characters long, so "delta/feet1" becomes "feet1" and is searched for
        // in the delta window alone. When that window is not open the result is null, which the
        // tests report.
        if (path.startsWith(QStringLiteral("delta/"))) {
            return Delta() ? Delta()->findChild<QWidget*>(path.mid(6)) : nullptr;
        }
        if (path.startsWith(QStringLiteral("labunit"))) {
            // The digits after the seven letters are the category: "labunit1" gives 1. The plain
            // search below could return the delta window's label of the same name, so these names
            // take the way through Frame1.
            return Labunit(path.mid(7).toInt());
        }
        return m_window->findChild<QWidget*>(path);
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<core::Session>();
        m_window = std::make_unique<ui::AirCal>(*m_session);
        StartableSystem system;
        // Load has to succeed before the window is shown. If a check in init fails, Qt Test skips
        // the test function for that row, so no test works on a window that was not loaded.
        QVERIFY(m_window->Load(system));
        m_window->show();
        // Simulated clicks need a window that is really on the screen, so init waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes before the session it was built on.
        m_window.reset();
        m_session.reset();
    }

    void namesFollowUnitsAndMode_data()
    {
        QTest::addColumn<bool>("openDelta");
        // Lists the categories to click, in order: 0 for pressure, 1 for altitude and 2 for
        // airspeed. A repeated number means repeated clicks on the same label, so {0, 0} moves the
        // pressure unit on by two.
        QTest::addColumn<QList<int>>("unitClicks");
        QTest::addColumn<bool>("switchMode");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");

        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        const QList<int> none;
        QTest::newRow("altitude box")
            << false << none << false << s("Parm3") << s("Altitude, feet");
        QTest::newRow("pressure box")
            << false << none << false << s("Parm0") << s("Static pressure, inches of mercury");
        QTest::newRow("Mach box has no unit")
            << false << none << false << s("Parm5") << s("Mach number");
        QTest::newRow("unit label")
            << false << none << false << s("labunit1") << s("Altitude unit: feet");
        QTest::newRow("step button up")
            << false << none << false << s("SSpinUp3") << s("Altitude up");
        QTest::newRow("step button down")
            << false << none << false << s("SSpinDwn1") << s("Impact pressure down");
        // No box is clicked in this row. The expected name is about altitude because the focus is
        // on the altitude box after the start.
        QTest::newRow("increment box of the focused box")
            << false << none << false << s("incr") << s("Altitude increment, feet");
        QTest::newRow("Mach switch") << false << none << false << s("Command1")
                                     << s("Mach mode: Mach number changes airspeed");
        QTest::newRow("Mach switch clicked") << false << none << true << s("Command1")
                                             << s("Mach mode: Mach number changes altitude");
        QTest::newRow("altitude unit clicked, box")
            << false << QList<int>{1} << false << s("Parm3") << s("Altitude, metres");
        QTest::newRow("altitude unit clicked, label")
            << false << QList<int>{1} << false << s("labunit1") << s("Altitude unit: metres");
        QTest::newRow("altitude unit clicked, increment box")
            << false << QList<int>{1} << false << s("incr") << s("Altitude increment, metres");
        // The row reads Parm2, while the row without clicks reads Parm0, so together they show
        // that one unit serves more than one pressure box.
        QTest::newRow("pressure unit clicked twice, every pressure box")
            << false << QList<int>{0, 0} << false << s("Parm2")
            << s("Total pressure, hectopascals");
        QTest::newRow("airspeed unit clicked") << false << QList<int>{2} << false << s("labunit2")
                                               << s("Airspeed unit: kilometres per hour");
        // the third click comes back to the first unit
        QTest::newRow("airspeed unit clicked three times")
            << false << QList<int>{2, 2, 2} << false << s("Parm4") << s("Airspeed, knots");
        QTest::newRow("delta input")
            << true << none << false << s("delta/feet1") << s("Altitude delta, feet");
        QTest::newRow("delta result") << true << none << false << s("delta/Knots2")
                                      << s("Impact pressure change, inches of mercury");
        QTest::newRow("delta reference after altitude click")
            << true << QList<int>{1} << false << s("delta/feet0")
            << s("Reference altitude, metres");
        // Three clicks return airspeed to knots, but here they lead to millimetres of mercury and
        // not back to inches, so pressure has more than three units. The label labunit3 is found
        // in the delta window; the main one has just 0 to 2.
        QTest::newRow("delta second pressure label after three pressure clicks")
            << true << QList<int>{0, 0, 0} << false << s("delta/labunit3")
            << s("Pressure unit: millimetres of mercury");
        QTest::newRow("delta airspeed input after airspeed click")
            << true << QList<int>{2, 2} << false << s("delta/Knots1")
            << s("Airspeed delta, miles per hour");
    }

    void namesFollowUnitsAndMode()
    {
        QFETCH(bool, openDelta);
        QFETCH(QList<int>, unitClicks);
        QFETCH(bool, switchMode);
        QFETCH(QString, control);
        QFETCH(QString, name);

        // The delta window is opened before the units are clicked, so its rows show that an open
        // window follows a change made in the main one. Opened afterwards, it would merely show
        // that new names start out right.
        if (openDelta) {
            OpenDelta();
            QVERIFY(Delta() && Delta()->isVisible());
        }
        for (int category : unitClicks) {
            QTest::mouseClick(Labunit(category), Qt::LeftButton);
        }
        if (switchMode) {
            QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("Command1")),
                              Qt::LeftButton);
        }
        QWidget* widget = Control(control);
        // Stops at a name that finds nothing, before the control is asked for its text.
        QVERIFY(widget);
        QCOMPARE(Announced(widget, QAccessible::Name), name);
    }

    void descriptionsSayWhatAControlHoldsAndDoes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("description");

        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        QTest::newRow("parameter box")
            << s("Parm3") << s("Altitude in feet; type a value and press Enter");
        QTest::newRow("unit label") << s("labunit0") << s("Click to select the next pressure unit");
        QTest::newRow("step button")
            << s("SSpinUp5") << s("Hold to step Mach number up by its increment");
        QTest::newRow("delta reference")
            << s("delta/Knots0")
            << s("Reference airspeed in knots; the main window's value, "
                 "not editable");
        QTest::newRow("delta unit label")
            << s("delta/labunit0")
            << s("Unit of the static pressure change, as selected in the main window");
    }

    void descriptionsSayWhatAControlHoldsAndDoes()
    {
        QFETCH(QString, control);
        QFETCH(QString, description);

        // Opened for every row, as the table mixes controls of both windows; the rows for the main
        // window are not disturbed by it.
        OpenDelta();
        QWidget* widget = Control(control);
        QVERIFY(widget);
        QCOMPARE(Announced(widget, QAccessible::Description), description);
    }

    // Every box and button of both windows, and every unit label, has both texts.
    void everyControlIsNamedAndDescribed()
    {
        OpenDelta();
        QVERIFY(Delta());
        QList<QWidget*> controls;
        for (QWidget* window :
             {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(Delta())}) {
            // The delta window is a child of the main window; each control is counted once.
            const auto add = [&](QWidget* control) {
                // The search from the main window also returns the delta window's 10 controls.
                // Comparing each control's own top-level window keeps them out of the first pass;
                // without it they would be counted twice, giving 44 and not 34.
                if (control->window() == window) {
                    controls.append(control);
                }
            };
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                add(box);
            }
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                add(button);
            }
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->objectName().startsWith(QStringLiteral("labunit"))) {
                    add(label);
                }
            }
        }
        // Main: 6 boxes, incr, 12 step buttons, 2 buttons, 3 unit labels. Delta: 6 boxes, 4 labels.
        QCOMPARE(controls.size(), 34);
        // The count above comes first on purpose: over an empty or short list this loop would pass
        // without having looked at the missing controls.
        for (QWidget* control : controls) {
            // Reads the properties themselves and not the accessibility interface, which can fall
            // back on a button's visible text and so hide a name that was never set.
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(!control->accessibleDescription().isEmpty(),
                     qPrintable(control->objectName()));
        }
    }

    // The names are for the ear only; what the windows show is unchanged.
    void shownTextsStayAsTheyWere()
    {
        OpenDelta();
        // One click on the airspeed label with both windows open must change the shown unit in
        // both, while the pressure label keeps its own.
        QTest::mouseClick(Labunit(2), Qt::LeftButton);
        QCOMPARE(Labunit(0)->text(), QStringLiteral("inHg"));
        QCOMPARE(Labunit(2)->text(), QStringLiteral("Km/h"));
        QCOMPARE(Delta()->findChild<QLabel*>(QStringLiteral("labunit2"))->text(),
                 QStringLiteral("Km/h"));
        QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
                 QStringLiteral("MA=>KN"));
        QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Command2"))->text(),
                 QStringLiteral("DeltaCal"));
        // A step button has no visible text at all, so its accessible name must not have been put
        // there.
        QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("SSpinUp3"))->text(), QString());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
