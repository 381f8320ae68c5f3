// The calculator window as its tests drive it: a new window over a new session for each test,
// a start-up environment that answers as the test says, and the window's controls found by the
// names the original form gave them.
#pragma once

#include "core/session.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/startup_checks.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace aircal_fixture {

inline const QString SeparatorRefusal =
    QStringLiteral("Changing Regional Setting in the Control Pannel\r"
                   "decimal symbol  must be  DOT  \r"
                   "and digital grouping symbol  must be  COMMA");

// The six boxes, Pstat to MachNo, right after start-up.
inline const QStringList StartTexts = {QStringLiteral("29.9213"), QStringLiteral(" 0.0000"),
                                       QStringLiteral("29.9213"), QStringLiteral("    0.0"),
                                       QStringLiteral("   0.00"), QStringLiteral(" 0.0000")};

inline QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromLatin1(text));
    }
    return list;
}

struct ShownMessage
{
    QString text;
    QString title;
    ui::MessageIcon icon;
};

class FakeEnvironment : public ui::StartupEnvironment
{
public:
    bool otherInstance = false;
    QString decimal = QStringLiteral(".");
    QString thousands = QStringLiteral(",");
    QList<ShownMessage> messages;

    bool OtherInstanceRunning() override { return otherInstance; }
    QString DecimalSymbol() const override { return decimal; }
    QString ThousandsSymbol() const override { return thousands; }
    QString ExecutableName() const override { return QStringLiteral("velmora"); }
    void ShowMessage(const QString& text, const QString& title, ui::MessageIcon icon) override
    {
        messages.append({text, title, icon});
    }
};

} // namespace aircal_fixture

Q_DECLARE_METATYPE(ui::MessageIcon)

class AirCalFixture : public QObject
{
protected:
    std::unique_ptr<core::Session> m_session;
    std::unique_ptr<ui::AirCal> m_window;

    QLineEdit* Parm(int index) const
    {
        return m_window->findChild<QLineEdit*>(QStringLiteral("Parm%1").arg(index));
    }
    QLineEdit* Incr() const { return m_window->findChild<QLineEdit*>(QStringLiteral("incr")); }
    QPushButton* Button(const QString& name) const
    {
        return m_window->findChild<QPushButton*>(name);
    }
    QPushButton* SpinUp(int index) const { return Button(QStringLiteral("SSpinUp%1").arg(index)); }
    QPushButton* SpinDwn(int index) const
    {
        return Button(QStringLiteral("SSpinDwn%1").arg(index));
    }
    // The delta window has unit labels of the same names; these are the main window's.
    QLabel* Labunit(int category) const
    {
        return m_window->findChild<QFrame*>(QStringLiteral("Frame1"))
            ->findChild<QLabel*>(QStringLiteral("labunit%1").arg(category));
    }
    QTimer* SpinTimer() const { return m_window->findChild<QTimer*>(QStringLiteral("SpinTimer")); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (int i = 0; i < core::ParamCount; ++i) {
            texts.append(Parm(i)->text());
        }
        return texts;
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }

    // Typed over and left with Enter.
    void Enter(int index, const QString& text)
    {
        Type(Parm(index), text);
        QTest::keyClick(Focused(), Qt::Key_Return);
    }
    // A click into a box selects its whole text; in the box that has the focus already, a click
    // only places the cursor, and the user selects all from the keyboard.
    static void Type(QLineEdit* box, const QString& text)
    {
        if (Focused() == box) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        QTest::keyClicks(Focused(), text);
    }
    static bool HasCursor(QWidget* widget, Qt::CursorShape shape)
    {
        return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == shape;
    }

    // Each test starts on a new window over a new session, as the program starts.
    void OpenWindow()
    {
        m_session = std::make_unique<core::Session>();
        m_window = std::make_unique<ui::AirCal>(*m_session);
        aircal_fixture::FakeEnvironment environment;
        QVERIFY(m_window->Load(environment));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void CloseWindow()
    {
        m_window.reset();
        m_session.reset();
    }
};
