// Both windows are laid out in pixels for 96 dots per inch. These checks run at the screen's own
// dpi and again at 144 dpi with Qt's own scaling off (see CMakeLists.txt): every control must
// stand where it stands at 96, and every text keep the pixel size it has there, or the texts
// outgrow their boxes and labels.
#include "core/session.h"
#include "startable_system.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/delta_calc.h"

#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <set>

namespace {

struct Place
{
    const char* window;
    const char* name;
    QRect place;   // design twips / 15; no size for a label sized to its caption
    int pixelSize; // the design's point size at 96 dpi
};

// Point sizes 18, 15.75, 14.25, 12 and 9.75 are 24, 21, 19, 16 and 13 pixels at 96 dpi.
const Place Places[] = {
    {"AirCal", "Command2", QRect(200, 13, 73, 31), 13},
    {"AirCal", "Labincr", QRect(312, 16, 0, 0), 21},
    {"AirCal", "incr", QRect(376, 16, 63, 24), 19},
    {"AirCal", "Command1", QRect(505, 13, 73, 31), 13},
    {"AirCal", "Labparm3", QRect(208, 48, 0, 0), 21},
    {"AirCal", "Labparm4", QRect(349, 51, 0, 0), 21},
    {"AirCal", "Labparm5", QRect(497, 51, 0, 0), 21},
    {"AirCal", "SSpinUp3", QRect(177, 81, 19, 27), 13},
    {"AirCal", "Parm3", QRect(197, 81, 100, 27), 24},
    {"AirCal", "SSpinDwn3", QRect(298, 81, 19, 27), 13},
    {"AirCal", "SSpinUp4", QRect(324, 81, 19, 27), 13},
    {"AirCal", "Parm4", QRect(344, 81, 100, 27), 24},
    {"AirCal", "SSpinDwn4", QRect(445, 81, 19, 27), 13},
    {"AirCal", "SSpinUp5", QRect(471, 81, 19, 27), 13},
    {"AirCal", "Parm5", QRect(491, 81, 100, 27), 24},
    {"AirCal", "SSpinDwn5", QRect(592, 81, 19, 27), 13},
    {"AirCal", "Labparm0", QRect(221, 120, 0, 0), 21},
    {"AirCal", "Labparm1", QRect(371, 120, 0, 0), 21},
    {"AirCal", "Labparm2", QRect(520, 120, 0, 0), 21},
    {"AirCal", "SSpinUp0", QRect(177, 146, 19, 27), 13},
    {"AirCal", "Parm0", QRect(197, 146, 100, 27), 24},
    {"AirCal", "SSpinDwn0", QRect(298, 146, 19, 27), 13},
    {"AirCal", "SSpinUp1", QRect(324, 146, 19, 27), 13},
    {"AirCal", "Parm1", QRect(344, 146, 100, 27), 24},
    {"AirCal", "SSpinDwn1", QRect(445, 146, 19, 27), 13},
    {"AirCal", "SSpinUp2", QRect(471, 146, 19, 27), 13},
    {"AirCal", "Parm2", QRect(491, 146, 100, 27), 24},
    {"AirCal", "SSpinDwn2", QRect(592, 146, 19, 27), 13},
    {"AirCal", "labela", QRect(256, 196, 0, 0), 19},
    {"AirCal", "Frame1", QRect(322, 188, 289, 30), 13},
    {"AirCal", "labunit1", QRect(48, 8, 0, 0), 19}, // in Frame1
    {"AirCal", "labunit2", QRect(117, 8, 0, 0), 19},
    {"AirCal", "labunit0", QRect(184, 8, 0, 0), 19},
    {"AirCal", "Label1", QRect(16, 144, 0, 0), 19},
    {"AirCal", "Label2", QRect(128, 147, 0, 0), 16},
    {"AirCal", "Label3", QRect(16, 168, 0, 0), 13},
    {"AirCal", "Label4", QRect(16, 184, 0, 0), 13},
    {"AirCal", "Label5", QRect(64, 208, 25, 17), 13}, // no caption, sized by the design
    {"DeltaCalc", "Labparm3", QRect(16, 16, 0, 0), 21},
    {"DeltaCalc", "feet0", QRect(136, 16, 87, 24), 19},
    {"DeltaCalc", "labunit1", QRect(248, 17, 0, 0), 19},
    {"DeltaCalc", "feet1", QRect(16, 56, 100, 27), 24},
    {"DeltaCalc", "feet2", QRect(152, 56, 100, 27), 24},
    {"DeltaCalc", "labunit0", QRect(264, 58, 0, 0), 19},
    {"DeltaCalc", "Labparm4", QRect(16, 112, 0, 0), 21},
    {"DeltaCalc", "Knots0", QRect(136, 112, 87, 24), 19},
    {"DeltaCalc", "labunit2", QRect(248, 113, 0, 0), 19},
    {"DeltaCalc", "Knots1", QRect(16, 152, 100, 27), 24},
    {"DeltaCalc", "Knots2", QRect(152, 152, 100, 27), 24},
    {"DeltaCalc", "labunit3", QRect(264, 152, 0, 0), 19},
};

} // namespace

class LooksTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<core::Session> m_session;
    std::unique_ptr<ui::AirCal> m_main;
    QPointer<ui::DeltaCalc> m_delta;

    QWidget* Window(const QString& name) const
    {
        if (name == QStringLiteral("AirCal")) {
            return m_main.get();
        }
        return m_delta.data();
    }

    // The two windows share some names; the delta window is a child of the main one.
    static QList<QWidget*> ControlsOf(QWidget* window)
    {
        QList<QWidget*> controls;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (control->window() == window) {
                controls.append(control);
            }
        }
        return controls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_session = std::make_unique<core::Session>();
        m_main = std::make_unique<ui::AirCal>(*m_session);
        StartableSystem system;
        QVERIFY(m_main->Load(system));
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_main->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        m_delta = m_main->findChild<ui::DeltaCalc*>();
        QVERIFY(m_delta);
        QVERIFY(QTest::qWaitForWindowExposed(m_delta.data()));
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_session.reset();
    }

    // A dpi that Qt turned into a scale factor would leave the fonts at 96 dpi and check nothing.
    void screenHasTheDpiAsked()
    {
        const int asked = qEnvironmentVariableIntValue("QT_FONT_DPI");
        if (asked == 0) {
            QSKIP("runs at the screen's own dpi");
        }
        QCOMPARE(m_main->screen()->logicalDotsPerInch(), static_cast<qreal>(asked));
    }

    void windowsKeepTheirSize()
    {
        QCOMPARE(m_main->size(), QSize(642, 235));
        QCOMPARE(m_delta->size(), QSize(404, 200));
    }

    void controlKeepsItsPlaceAndTextSize_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<int>("pixelSize");
        for (const Place& row : Places) {
            QTest::addRow("%s %s", row.window, row.name)
                << QString::fromLatin1(row.window) << QString::fromLatin1(row.name) << row.place
                << row.pixelSize;
        }
    }

    void controlKeepsItsPlaceAndTextSize()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(int, pixelSize);
        QWidget* control = nullptr;
        for (QWidget* candidate : ControlsOf(Window(window))) {
            if (candidate->objectName() == name) {
                control = candidate;
            }
        }
        QVERIFY(control != nullptr);

        QCOMPARE(control->fontInfo().pixelSize(), pixelSize);
        QCOMPARE(control->pos(), place.topLeft());
        // A label sized to its caption: its size follows the font checked above.
        QCOMPARE(control->size(), place.isEmpty() ? control->sizeHint() : place.size());
    }

    // A control added to a window has a row above, so that it is checked too.
    void everyControlIsChecked()
    {
        for (QWidget* window :
             {Window(QStringLiteral("AirCal")), Window(QStringLiteral("DeltaCalc"))}) {
            std::set<QString> checked;
            for (const Place& row : Places) {
                if (window->objectName() == QString::fromLatin1(row.window)) {
                    checked.insert(QString::fromLatin1(row.name));
                }
            }
            for (QWidget* control : ControlsOf(window)) {
                QVERIFY2(checked.contains(control->objectName()),
                         qPrintable(control->objectName()));
            }
        }
    }
};

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
