// The soak's harness: the windows under test, the random choices, the checks after every action
// and the memory readings, and the helpers each window's part acts through.
#pragma once

#include "core/number_text.h"
#include "startable_system.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/delta_calc.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/tables.h"
#include "ui/sheet_window/window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace soak_harness {

inline const QString NotCorrectValue = QStringLiteral("Not Correct Value");
inline constexpr std::int64_t MostGrowthBytes = 2 * 1024 * 1024;

inline std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t sizePages = 0;
    std::int64_t residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

inline QString Mebibytes(std::int64_t bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 2) +
           QStringLiteral(" MiB");
}

inline bool NotANumber(const QString& text)
{
    return text.contains(QStringLiteral("nan"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("inf"), Qt::CaseInsensitive);
}

class Soak;

struct Action
{
    const char* name;
    int weight;
    std::function<void(Soak&)> run;
};

// A window's share of the soak: whether it can be acted on now, what can be done to it, and
// what must hold after every action.
struct Part
{
    std::function<bool(Soak&)> present;
    std::vector<Action> actions;
    std::function<void(Soak&)> check;
};

// The sheet window's questions answered at random, as a hurried user would; its file choosers
// give the soak's own sheet file. An error or a warning is a fault unless the action asked for
// one.
class SoakSheetDialogs : public ui::SheetDialogs
{
public:
    SoakSheetDialogs(Soak& soak, QString file) : m_soak(soak), m_file(std::move(file)) {}

    void ExpectError(bool expected)
    {
        m_errorExpected = expected;
        m_errorsSeen = 0;
    }
    int ErrorsSeen() const { return m_errorsSeen; }

    ui::SaveAnswer AskSaveChanges(const QString&) override;
    bool AskDropReadings(const QString&) override;
    bool AskEnterFarReading(const QString&) override;
    ui::RestoreAnswer OfferRestore(const QString&) override { return ui::RestoreAnswer::Discard; }
    bool AskOverwrite(const QString&) override { return true; }
    void ShowError(const QString& text) override { Said(text); }
    void ShowWarning(const QString& text) override { Said(text); }
    void ShowInformation(const QString&) override {}
    bool AskSign(const QString&) override { return false; }
    std::optional<ui::ControllerChoice> AskControllerChoice(const ui::ControllerChoice&) override
    {
        return std::nullopt;
    }
    std::optional<QString> AskText(const QString&, const QString&) override { return std::nullopt; }
    QString ChooseOpenFile(const QString&) override { return m_file; }
    QString ChooseSaveFile(const QString&, const QString&) override { return m_file; }
    bool SetUpPrinter(QPrinter&) override { return false; }
    void Preview(QPrinter&, const std::function<void(QPrinter*)>&) override {}

private:
    void Said(const QString& text);

    Soak& m_soak;
    QString m_file;
    bool m_errorExpected = false;
    int m_errorsSeen = 0;
};

class Soak
{
public:
    explicit Soak(std::uint64_t seed) : m_random(seed)
    {
        m_main = std::make_unique<ui::AirCal>(m_session);
        StartableSystem system;
        m_started = m_main->Load(system);
        m_sheetFile = m_sheetFolder.filePath(QStringLiteral("soak.velmora-sheet"));
        m_sheetStore =
            std::make_unique<ui::SheetStore>(m_sheetFolder.filePath(QStringLiteral("data")));
        m_sheetDialogs = std::make_unique<SoakSheetDialogs>(*this, m_sheetFile);
        m_sheet = std::make_unique<ui::SheetWindow>(*m_sheetDialogs, *m_sheetStore);
        m_sheet->Start();
        // A modal box runs its own event loop: the watcher looks for one from inside it.
        m_watcher.setInterval(20);
        QObject::connect(&m_watcher, &QTimer::timeout, [this] { WatchDialogs(); });
        m_watcher.start();
    }

    bool Started() const { return m_started && m_sheetFolder.isValid(); }
    ui::AirCal& Main() { return *m_main; }
    ui::SheetWindow& Sheet() { return *m_sheet; }
    SoakSheetDialogs& SheetDialogs() { return *m_sheetDialogs; }
    const QString& SheetFile() const { return m_sheetFile; }
    QString DamagedFile() const
    {
        return m_sheetFolder.filePath(QStringLiteral("damaged.velmora-sheet"));
    }
    // The delta window while it is shown; it deletes itself when closed.
    ui::DeltaCalc* Delta()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* delta = qobject_cast<ui::DeltaCalc*>(widget); delta && delta->isVisible()) {
                return delta;
            }
        }
        return nullptr;
    }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool OneIn(int n) { return Below(n) == 0; }

    // Texts a user might type, from numbers to junk to a line too long for any box.
    QString RandomText()
    {
        static const QStringList pieces = {
            QStringLiteral("0"),      QStringLiteral("1"),      QStringLiteral("5"),
            QStringLiteral("9"),      QStringLiteral("."),      QStringLiteral("-"),
            QStringLiteral("+"),      QStringLiteral("e"),      QStringLiteral("E"),
            QStringLiteral(","),      QStringLiteral(" "),      QStringLiteral("abc"),
            QStringLiteral("nan"),    QStringLiteral("inf"),    QStringLiteral("1e308"),
            QStringLiteral("-0"),     QStringLiteral("99999"),  QStringLiteral("0.0001"),
            QStringLiteral("\u00e9"), QStringLiteral("\u4e2d"), QStringLiteral("#"),
            QStringLiteral("%"),
        };
        QString text;
        const int count = OneIn(20) ? 50 + Below(200) : Below(8);
        for (int i = 0; i < count; ++i) {
            text += pieces[Below(static_cast<int>(pieces.size()))];
        }
        return text;
    }

    void Activate(QWidget* window)
    {
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
    }

    // The action about to run may show "Not Correct Value" (Enter in a delta input).
    void ExpectRefusal(bool expected) { m_refusalExpected = expected; }
    int RefusalsSeen() const { return m_refusalsSeen; }

    void Fail(const QString& fault)
    {
        if (m_faults.size() < 20) {
            m_faults << QStringLiteral("action %1 (%2): %3").arg(m_actions).arg(m_current, fault);
        }
    }

    // No modal box, and no window but the program's own.
    void CheckNoStrayDialog()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Fail(QStringLiteral("a modal %1 is still open").arg(modal->windowTitle()));
            modal->close();
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A key can open a combo box's list, as it would for a user, who closes it again.
            if (widget->isVisible() && widget->windowType() == Qt::Popup) {
                widget->close();
                continue;
            }
            if (widget->isVisible() && widget != m_main.get() && widget != m_sheet.get() &&
                qobject_cast<ui::DeltaCalc*>(widget) == nullptr) {
                Fail(QStringLiteral("an unexpected window is open: %1 \"%2\"")
                         .arg(QString::fromLatin1(widget->metaObject()->className()),
                              widget->windowTitle()));
                widget->close();
            }
        }
    }

    void Run(const std::vector<Part>& parts, std::int64_t milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        m_startBytes = ResidentBytes();
        while (clock.elapsed() < milliseconds && m_faults.isEmpty()) {
            std::vector<const Action*> choices;
            int total = 0;
            for (const Part& part : parts) {
                if (part.present(*this)) {
                    for (const Action& action : part.actions) {
                        choices.push_back(&action);
                        total += action.weight;
                    }
                }
            }
            int pick = Below(total);
            const Action* chosen = choices.front();
            for (const Action* action : choices) {
                if (pick < action->weight) {
                    chosen = action;
                    break;
                }
                pick -= action->weight;
            }
            ++m_actions;
            m_current = QString::fromLatin1(chosen->name);
            ++m_counts[chosen->name];
            m_refusalExpected = false;
            chosen->run(*this);
            QCoreApplication::processEvents();
            // What the program's event loop does between events and processEvents() does not:
            // delete the objects left to deleteLater(), such as the sheet's replaced tables.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_refusalExpected = false;
            CheckNoStrayDialog();
            for (const Part& part : parts) {
                if (part.present(*this)) {
                    part.check(*this);
                }
            }
            if (!m_minuteBytes && clock.elapsed() >= 60'000) {
                m_minuteBytes = ResidentBytes();
            }
        }
        m_endBytes = ResidentBytes();
    }

    void Report() const
    {
        qInfo().noquote() << "soak:" << m_actions << "actions";
        for (const auto& [name, count] : m_counts) {
            qInfo().noquote() << "  " << name.c_str() << count;
        }
        qInfo().noquote() << "soak: \"Not Correct Value\" shown and closed" << m_refusalsSeen
                          << "times";
        qInfo().noquote() << "soak: resident memory at the start" << Mebibytes(m_startBytes)
                          << "after one minute"
                          << (m_minuteBytes ? Mebibytes(*m_minuteBytes) : QStringLiteral("-"))
                          << "at the end" << Mebibytes(m_endBytes);
    }

    const QStringList& Faults() const { return m_faults; }
    std::optional<std::int64_t> GrowthAfterFirstMinute() const
    {
        if (!m_minuteBytes) {
            return std::nullopt;
        }
        return m_endBytes - *m_minuteBytes;
    }

private:
    void WatchDialogs()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        if (m_refusalExpected && box->text() == NotCorrectValue) {
            ++m_refusalsSeen;
        } else {
            Fail(QStringLiteral("an unexpected message: \"%1\"").arg(box->text()));
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    std::mt19937_64 m_random;
    core::Session m_session;
    std::unique_ptr<ui::AirCal> m_main;
    QTemporaryDir m_sheetFolder;
    QString m_sheetFile;
    std::unique_ptr<ui::SheetStore> m_sheetStore;
    std::unique_ptr<SoakSheetDialogs> m_sheetDialogs;
    std::unique_ptr<ui::SheetWindow> m_sheet;
    bool m_started = false;
    QTimer m_watcher;
    bool m_refusalExpected = false;
    int m_refusalsSeen = 0;
    long m_actions = 0;
    QString m_current;
    std::map<std::string, long> m_counts;
    QStringList m_faults;
    std::int64_t m_startBytes = 0;
    std::optional<std::int64_t> m_minuteBytes;
    std::int64_t m_endBytes = 0;
};

inline ui::SaveAnswer SoakSheetDialogs::AskSaveChanges(const QString&)
{
    switch (m_soak.Below(3)) {
    case 0:
        return ui::SaveAnswer::Save;
    case 1:
        return ui::SaveAnswer::Discard;
    default:
        return ui::SaveAnswer::Cancel;
    }
}

inline bool SoakSheetDialogs::AskDropReadings(const QString&)
{
    return m_soak.OneIn(2);
}

inline bool SoakSheetDialogs::AskEnterFarReading(const QString&)
{
    return m_soak.OneIn(2);
}

inline void SoakSheetDialogs::Said(const QString& text)
{
    ++m_errorsSeen;
    if (!m_errorExpected) {
        m_soak.Fail(QStringLiteral("the sheet window said \"%1\"").arg(text));
    }
}

template <typename T> T* Named(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

inline QLineEdit* Parm(Soak& soak, int index)
{
    return Named<QLineEdit>(&soak.Main(), QStringLiteral("Parm%1").arg(index));
}

// Keys sent to whatever holds the focus. The context-menu key is left out: its menu would wait
// for a click of its own.
inline void PressKeys(Soak& soak)
{
    static const std::vector<Qt::Key> keys = {
        Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Backspace,
        Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Up,
        Qt::Key_Down,   Qt::Key_Home,   Qt::Key_End,    Qt::Key_0,       Qt::Key_5,
        Qt::Key_Period, Qt::Key_Minus,  Qt::Key_A,      Qt::Key_Space,   Qt::Key_E,
        Qt::Key_F1,     Qt::Key_Insert, Qt::Key_PageUp, Qt::Key_Comma,
    };
    const int count = 1 + soak.Below(6);
    for (int i = 0; i < count; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr) {
            return;
        }
        const Qt::Key key =
            keys[static_cast<std::size_t>(soak.Below(static_cast<int>(keys.size())))];
        const bool enterInDelta = (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                                  qobject_cast<ui::DeltaCalc*>(focused->window()) != nullptr;
        soak.ExpectRefusal(enterInDelta);
        const Qt::KeyboardModifiers modifiers =
            soak.OneIn(10) ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier;
        QTest::keyClick(focused, key, modifiers);
        soak.ExpectRefusal(false);
    }
}

// keyClicks knows only ASCII; other characters arrive as a key that carries them as its text.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// A click into a box selects its text, and the typed text replaces it. Keys go where the focus
// is, as a keyboard's do, even when the click did not put it in the box.
inline void TypeInto(Soak& soak, QLineEdit* box)
{
    if (box == nullptr || !box->isEnabled()) {
        return;
    }
    QTest::mouseClick(box, Qt::LeftButton);
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        return;
    }
    TypeText(focused, soak.RandomText());
    switch (soak.Below(4)) {
    case 0: {
        const bool delta = qobject_cast<ui::DeltaCalc*>(focused->window()) != nullptr;
        soak.ExpectRefusal(delta);
        QTest::keyClick(focused, Qt::Key_Return);
        soak.ExpectRefusal(false);
        break;
    }
    case 1:
        QTest::keyClick(focused, Qt::Key_Tab);
        break;
    default:
        break; // left in the box until something else takes the focus
    }
}

// Each window's actions and checks.
Part MainWindowPart();
Part DeltaWindowPart();
Part SheetWindowPart();

} // namespace soak_harness
