// The test-sheet window as its tests drive it: keys to the widget with the focus, readings typed
// into their slots, cells and verdicts read back, and a save made as another user. Every dialog
// answers from a script; each test has a temporary folder of its own.
#pragma once

#include "file_bytes.h"
#include "sheets/html_report.h"
#include "sheets/sheet_file.h"
#include "staged_dialogs.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/tables.h"
#include "ui/sheet_window/window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sheet_window_fixture {

using sheets::Test;
using ui::ReadingSlot;

inline ReadingSlot Slot(Test test, const char* point, int which = 1)
{
    return {{test, point}, which};
}

// Keys go where a user's would: to the widget with the focus, an open editor included.
inline void Type(const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}

inline void Enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

inline void TypeReading(ui::SheetWindow& window, const ReadingSlot& slot, const QString& text)
{
    QVERIFY(window.Tables()->FocusSlot(slot));
    Type(text);
    Enter();
}

// A reading put in as the editor would commit it, for tests about what follows.
inline void PutReading(ui::SheetWindow& window, const ReadingSlot& slot, const QString& text)
{
    window.Tables()->ItemOf(slot)->setText(text);
}

inline void EditSetting(ui::SheetWindow& window, const char* name, const QString& text)
{
    auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY(box != nullptr);
    box->setText(text);
    Q_EMIT box->editingFinished();
}

inline QString Cell(ui::SheetWindow& window, Test test, int row, const char* column)
{
    const QTableWidget* table = window.Tables()->TableOf(test);
    for (int c = 0; c < table->columnCount(); ++c) {
        // Headings wrap over lines; a column is named by its heading on one line.
        QString heading = table->horizontalHeaderItem(c)->text();
        if (heading.replace(QLatin1Char('\n'), QLatin1Char(' '))
                .startsWith(QString::fromLatin1(column))) {
            return table->item(row, c)->text();
        }
    }
    return QStringLiteral("(no column)");
}

inline QString Overall(ui::SheetWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("overallVerdict"))->text();
}

inline std::optional<double> FirstOf(const ui::SheetWindow& window, Test test, const char* point)
{
    const auto found = window.Document().readings.find({test, point});
    return found == window.Document().readings.end() ? std::nullopt : found->second.first;
}

inline std::optional<double> SecondOf(const ui::SheetWindow& window, Test test, const char* point)
{
    const auto found = window.Document().readings.find({test, point});
    return found == window.Document().readings.end() ? std::nullopt : found->second.second;
}

// A 50000 ft altimeter sheet read in test order up to the case leak's second reading, each
// reading 10 ft above its point and a second one 20 ft above: the case leak's table lies far
// below the top of the sheet.
inline sheets::SheetDocument ReadUpToCaseLeak()
{
    sheets::SheetDocument document;
    document.record.aircraft = "N123AB";
    document.record.date = "2024-05-02";
    document.altimeter.maxAltitudeFeet = 50000;
    for (const sheets::Section& section : sheets::BuildSheet(document).sections) {
        if (section.test == Test::CaseLeak) {
            document.readings[{Test::CaseLeak, "18000"}].first = 18000;
            break;
        }
        for (const sheets::Row& row : section.rows) {
            sheets::EnteredReading& reading = document.readings[{section.test, row.point}];
            reading.first = row.pointValue + 10;
            if (sheets::HasSecondReading(section.test)) {
                reading.second = row.pointValue + 20;
            }
        }
    }
    return document;
}

// Whether the cell of slot shows whole inside the sheet's scroll area.
inline bool InView(ui::SheetWindow& window, const ReadingSlot& slot)
{
    const QTableWidget* table = window.Tables()->TableOf(slot.key.test);
    const auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("tablesScroll"));
    const QRect cell = table->visualItemRect(window.Tables()->ItemOf(slot));
    const QRect shown(table->viewport()->mapTo(scroll->viewport(), cell.topLeft()), cell.size());
    return table->isVisible() && scroll->viewport()->rect().contains(shown);
}

inline void Show(ui::SheetWindow& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

inline bool Root()
{
    return geteuid() == 0;
}

// The user the read-only test saves as when run as root, whom no folder of the test belongs to.
inline constexpr uid_t Nobody = 65534;

// The window's Save as user Nobody in a forked child, and what its dialogs were told ("saved"
// when it saved). Forked without exec, so that nothing has to be loaded again from the build
// folder, which that user may not reach; the child leaves by _exit, so that it removes nothing
// of the parent's.
inline QString SaveAsNobody(Bench& bench)
{
    int ends[2];
    if (pipe(ends) != 0) {
        return QStringLiteral("(no pipe)");
    }
    const pid_t child = fork();
    if (child < 0) {
        return QStringLiteral("(no fork)");
    }
    if (child == 0) {
        close(ends[0]);
        QByteArray said;
        if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
            setresuid(Nobody, Nobody, Nobody) != 0) {
            said = "(could not become user 65534)";
        } else {
            said = bench.window.Save() ? QByteArray("saved")
                                       : bench.dialogs.asked.join(QLatin1Char('\n')).toUtf8();
        }
        for (qsizetype at = 0; at < said.size();) {
            const ssize_t written =
                write(ends[1], said.constData() + at, static_cast<std::size_t>(said.size() - at));
            if (written <= 0) {
                break;
            }
            at += written;
        }
        _exit(0);
    }
    close(ends[1]);
    QByteArray said;
    pollfd wait{ends[0], POLLIN, 0};
    char buffer[4096];
    while (poll(&wait, 1, 60000) > 0) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        said.append(buffer, got);
    }
    close(ends[0]);
    kill(child, SIGKILL); // gone already, unless it hung
    waitpid(child, nullptr, 0);
    return QString::fromUtf8(said);
}

} // namespace sheet_window_fixture

class SheetWindowFixture : public QObject
{
protected:
    QString DataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    QString FilePath(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};
