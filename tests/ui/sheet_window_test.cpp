// The test-sheet window: entry in test order, refusals on the spot, settings that keep what
// remains, files that round-trip or are refused untouched, and nothing typed lost to a kill, a
// full or read-only place, or a second window on the same file. Every dialog answers from a
// script; the data folder is a temporary one.
#include "file_bytes.h"
#include "sheets/html_report.h"
#include "sheets/sheet_file.h"
#include "staged_dialogs.h"
#include "ui/sheet_dialogs.h"
#include "ui/sheet_store.h"
#include "ui/sheet_tables.h"
#include "ui/sheet_window.h"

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

namespace {

using sheets::Test;
using ui::ReadingSlot;

// The slot names a row by its test and point, and which picks the first (1) or second (2) reading
// in it. The point is the row's key as text, so it has to be spelled as the sheet has it: "28.10",
// not "28.1". The after-effect row has the empty string for its point.
ReadingSlot Slot(Test test, const char* point, int which = 1)
{
    return {{test, point}, which};
}

// Keys go where a user's would: to the widget with the focus, an open editor included.
void Type(const QString& text)
{
    // The focus is looked up again for each character, because the first key typed on a cell opens
    // an editor and the rest must go to that editor. toLatin1 gives 0 for a character outside
    // Latin-1, so the text has to stay within it.
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}

// Return goes to whatever has the focus at that moment. After Type that is the open editor, so the
// key commits the reading and the window then decides where the focus goes next.
void Enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The whole path of a user's entry: focus the cell, type, commit. QVERIFY returns from this helper
// alone. If the slot cannot be focused the failure is recorded, but the calling test runs on to
// its next statement.
void TypeReading(ui::SheetWindow& window, const ReadingSlot& slot, const QString& text)
{
    QVERIFY(window.Tables()->FocusSlot(slot));
    Type(text);
    Enter();
}

// A reading put in as the editor would commit it, for tests about what follows.
void PutReading(ui::SheetWindow& window, const ReadingSlot& slot, const QString& text)
{
    // Setting the item's text makes the table report a changed item without an editor, a key press
    // or a shown window. The slot must be on the sheet as it stands, since the item is used
    // unchecked.
    window.Tables()->ItemOf(slot)->setText(text);
}

// Changes a setting and commits it as leaving the box would. setText alone does not emit
// editingFinished, so the signal is emitted by hand. Text set this way also passes by the box's
// validator, unlike text that is typed.
void EditSetting(ui::SheetWindow& window, const char* name, const QString& text)
{
    auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY(box != nullptr);
    box->setText(text);
    Q_EMIT box->editingFinished();
}

// Reads a displayed cell by zero-based row and by the start of its column's heading. The test's
// table must be on the current sheet, because the pointer is not checked. An unknown heading gives
// "(no column)", which then shows up in the failed comparison.
QString Cell(ui::SheetWindow& window, Test test, int row, const char* column)
{
    const QTableWidget* table = window.Tables()->TableOf(test);
    for (int c = 0; c < table->columnCount(); ++c) {
        // Headings wrap over lines; a column is named by its heading on one line.
        QString heading = table->horizontalHeaderItem(c)->text();
        // The first heading that starts with the wanted text wins, so a caller can leave off an
        // ending that varies, as "Allowed (feet" does. The replacement works on a local copy and
        // leaves the table's own heading wrapped.
        if (heading.replace(QLatin1Char('\n'), QLatin1Char(' '))
                .startsWith(QString::fromLatin1(column))) {
            return table->item(row, c)->text();
        }
    }
    return QStringLiteral("(no column)");
}

QString Overall(ui::SheetWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("overallVerdict"))->text();
}

// Asks the document rather than the cell, which is how a test tells a reading that was taken from
// text that merely stands in the table. Nothing comes back both when the point has no entry and
// when its entry lacks a first reading.
std::optional<double> FirstOf(const ui::SheetWindow& window, Test test, const char* point)
{
    const auto found = window.Document().readings.find({test, point});
    return found == window.Document().readings.end() ? std::nullopt : found->second.first;
}

// The same lookup for the second reading. For the encoder this is the altitude the typed code
// stands for: 000 110 101 010 is found here as 18000.
std::optional<double> SecondOf(const ui::SheetWindow& window, Test test, const char* point)
{
    const auto found = window.Document().readings.find({test, point});
    return found == window.Document().readings.end() ? std::nullopt : found->second.second;
}

// A 50000 ft altimeter sheet read in test order up to the case leak's second reading, each
// reading 10 ft above its point and a second one 20 ft above: the case leak's table lies far
// below the top of the sheet.
sheets::SheetDocument ReadUpToCaseLeak()
{
    sheets::SheetDocument document;
    document.record.aircraft = "N123AB";
    document.record.date = "2024-05-02";
    document.altimeter.maxAltitudeFeet = 50000;
    // The sheet is built once, from the settings alone, before the loop starts to fill in
    // readings. Points therefore come from the same builder the window uses, and the order of the
    // sections is the test order that decides which reading is the next one due.
    for (const sheets::Section& section : sheets::BuildSheet(document).sections) {
        // The case leak gets its first reading and no second one, and the break leaves the
        // sections after it without readings. That makes the case leak's second reading the first
        // gap in the sheet, which is where an opened window is expected to go.
        if (section.test == Test::CaseLeak) {
            document.readings[{Test::CaseLeak, "18000"}].first = 18000;
            break;
        }
        for (const sheets::Row& row : section.rows) {
            // Indexing the map creates the entry for this test and point. A row at 1000 ft gets a
            // first reading of 1010 and, if its test takes two, a second one of 1020.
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
bool InView(ui::SheetWindow& window, const ReadingSlot& slot)
{
    // The item's rectangle is in the coordinates of the table's own viewport. It is carried over
    // to the scroll area's viewport before the two are compared, and contains asks for the whole
    // cell, so one cut off at an edge does not count as in view.
    const QTableWidget* table = window.Tables()->TableOf(slot.key.test);
    const auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("tablesScroll"));
    const QRect cell = table->visualItemRect(window.Tables()->ItemOf(slot));
    const QRect shown(table->viewport()->mapTo(scroll->viewport(), cell.topLeft()), cell.size());
    return table->isVisible() && scroll->viewport()->rect().contains(shown);
}

// The key helpers send to the application's focus widget, and there is one only while a window is
// active. Tests that type through them therefore call this first and wait for the activation,
// which the window system may deliver late.
void Show(ui::SheetWindow& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The effective user counts, because that is the one file permissions are checked against. Root
// passes those checks, so a read-only folder would not stop its save.
bool Root()
{
    return geteuid() == 0;
}

// The user the read-only test saves as when run as root, whom no folder of the test belongs to.
constexpr uid_t Nobody = 65534;

// The window's Save as user Nobody in a forked child, and what its dialogs were told ("saved"
// when it saved). Forked without exec, so that nothing has to be loaded again from the build
// folder, which that user may not reach; the child leaves by _exit, so that it removes nothing
// of the parent's.
QString SaveAsNobody(Bench& bench)
{
    // The child works on its own copy of the bench after the fork: what its dialogs are told never
    // reaches the parent's bench. The pipe carries that text back, with ends[0] for reading and
    // ends[1] for writing.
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
        // The order matters: groups first, then the group id, and the user id last, since a
        // process that has given up root may no longer change its groups. Setting the real,
        // effective and saved ids together leaves no way back to root for the save that follows.
        if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
            setresuid(Nobody, Nobody, Nobody) != 0) {
            said = "(could not become user 65534)";
        } else {
            said = bench.window.Save() ? QByteArray("saved")
                                       : bench.dialogs.asked.join(QLatin1Char('\n')).toUtf8();
        }
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped. A result of zero or less ends it, and the parent then sees a shortened text
        // that fails its comparison.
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
    // The parent has to close its own copy of the writing end. While any copy is open, read waits
    // for more instead of reporting the end, and the loop below would then run into its timeout
    // even after the child had left.
    close(ends[1]);
    QByteArray said;
    pollfd wait{ends[0], POLLIN, 0};
    char buffer[4096];
    // Waits up to 60 seconds for each piece. A timeout or an error in poll ends the loop. So does
    // the child's exit, which makes poll return and read give 0.
    while (poll(&wait, 1, 60000) > 0) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        said.append(buffer, got);
    }
    close(ends[0]);
    kill(child, SIGKILL); // gone already, unless it hung
    // An exited child keeps its process id until it is waited for, so the signal above cannot hit
    // a different process. This wait then clears the child away, whether it left by itself or was
    // killed.
    waitpid(child, nullptr, 0);
    return QString::fromUtf8(said);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data fills the rows for the test of the same name, and init runs before each test and each
// row. State passes from one window to another through the data folder and the sheet files, both
// inside the temporary folder.
class SheetWindowTest : public QObject
{
    Q_OBJECT

private:
    // Benches made in one test are given this same folder, so they share recovery files and the
    // note of who has which file open. The tests of kills and of two windows depend on that.
    QString DataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    QString FilePath(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    // Holds the current test's folder. Replacing it in init deletes the one before, so files left
    // by one test or data row cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void typingMovesDownTheSheetInTestOrderAndGrades()
    {
        Bench bench(DataFolder());
        ui::SheetWindow& window = bench.window;
        window.Start();
        Show(window);
        // A new sheet puts the focus on its first reading without a click, so the technician can
        // type at once. The test sends its first keys without placing the focus itself, to hold
        // the window to that.
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Scale, "-1000"));
        Type(QStringLiteral("-1005"));
        Enter();
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Scale, "0"));
        QCOMPARE(Cell(window, Test::Scale, 0, "Verdict"), QStringLiteral("PASS"));
        // One graded row passes while the others have no reading, so the sheet as a whole is
        // incomplete. The failing row further down turns this to FAIL although readings are still
        // missing: a failure outranks an unfinished sheet.
        QCOMPARE(Overall(window), QStringLiteral("Verdict: INCOMPLETE"));
        Type(QStringLiteral("25")); // 20 ft allowed at sea level
        Enter();
        QCOMPARE(Cell(window, Test::Scale, 1, "Error"), QStringLiteral("25"));
        QCOMPARE(Cell(window, Test::Scale, 1, "Verdict"), QStringLiteral("FAIL"));
        QCOMPARE(Overall(window), QStringLiteral("Verdict: FAIL"));
        // From the top of scale error down to hysteresis, and through both readings of a row.
        TypeReading(window, Slot(Test::Scale, "20000"), QStringLiteral("20010"));
        // 20000 is the last scale point of the default sheet, so Enter there crosses into the next
        // section's first row. The gaps left above it do not pull the focus back: Enter follows
        // the order of the sheet, not the first missing reading.
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Hysteresis, "10000"));
        TypeReading(window, Slot(Test::AfterEffect, ""), QStringLiteral("10"));
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::AfterEffect, "", 2));
        Type(QStringLiteral("30"));
        Enter();
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Friction, "1000"));
        // The after-effect row is graded on the difference of its two readings, 30 - 10 = 20. The
        // figure can appear only after the second Enter.
        QCOMPARE(Cell(window, Test::AfterEffect, 0, "Difference"), QStringLiteral("20"));
        QCOMPARE(Cell(window, Test::AfterEffect, 0, "Verdict"), QStringLiteral("PASS"));
        QVERIFY(window.IsModified());
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Velmora Test Sheet")));
    }

    // Refused text has to satisfy three things at once: it stays visible in the cell, the focus
    // stays on it, and nothing reaches the document, so the row shows a dash instead of a verdict.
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
        // The first key replaces the refused text instead of adding to it: the document ends up
        // with 5, not "12a5". Once the reading is good the message goes away and the focus moves
        // on as after any other entry.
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
        // The altimeter's reading goes in first, as the difference needs both readings. The
        // encoder's output is then typed through the editor, because where the focus lands after a
        // refusal is part of what is checked.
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
        // The document keeps the code itself beside the altitude worked out from it. Without the
        // code a reopened sheet could show the altitude but not the groups of digits as they were
        // typed.
        QCOMPARE(window.Document().readings.at({Test::Encoder, "18000"}).code,
                 std::optional<core::AltitudeCode>(core::AltitudeCode{0b000'110'101'010}));
        constexpr int row = 14; // -1000 ... 16000 ft come first
        // The difference is the encoder's altitude less the altimeter's reading: 18000 - 18040 =
        // -40. Rows count from zero, so the fourteen points before 18000 give it row 14.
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
        // The file names no current reading, so the window looks for the first one missing. The
        // case leak has its first reading and lacks its second, which makes that second slot the
        // place to go on.
        QCOMPARE(window.Tables()->FocusedSlot(), next);
        QCOMPARE(QApplication::focusWidget(), window.Tables()->TableOf(Test::CaseLeak));
        // The check is repeated while the event loop runs, since a scroll far down the sheet can
        // depend on layout that is not finished when OpenFile returns.
        QTRY_VERIFY(InView(window, next));
        QVERIFY(!window.isWindowModified()); // the window's own move changes nothing
        Type(QStringLiteral("18010"));
        Enter();
        QCOMPARE(SecondOf(window, Test::CaseLeak, "18000"), 18010.0);
        // The change is the second reading less the first, 18010 - 18000 = 10. The commit also
        // moves the focus to the first barometric point, which is the next section in test order.
        QCOMPARE(Cell(window, Test::CaseLeak, 0, "Change"), QStringLiteral("10"));
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.Tables()->FocusedSlot(), Slot(Test::Baro, "28.10"));

        // Moved back to check a reading, saved: the sheet opens there again.
        const ReadingSlot checked = Slot(Test::Scale, "10000");
        // Moving the focus alone updates the document's current slot, and saving writes it to the
        // file. The second window below must therefore open at 10000, a point that already has a
        // reading, and not at the first gap.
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
        // The sheet came with 10010 at this point. Typing replaces it with 10070 in the reopened
        // window, which shows that the restored focus is a working one and not just a highlighted
        // cell.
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
        // The selection is what shows the user where they are, so it may be present in one table
        // at a time. The checks below look at the table being left as well as the one being
        // entered, because a selection that stays behind would mark two places.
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
        // Each move starts from where the one before ended, so the order of the list matters. The
        // slot, the widget with the focus and the selection are checked separately, since a table
        // could report the right slot while the keys still went elsewhere.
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
        // The case leak's last reading is used again because Enter there has to cross into another
        // table. That is where the old table could keep its selection.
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
        // In a row with two readings Tab goes from the first to the second before it goes down.
        // The reading typed so far must be committed on the way, which the check of 1005 in the
        // document confirms.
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
        // The minimum size matters apart from the current one: a window whose minimum is larger
        // than the screen could not be made to fit by hand. The failure message gives the measured
        // size.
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
        // The box starts at index 0, so taking 1 first makes both steps real changes; setting an
        // index that is already current sends no signal. Ending on the altimeter also leaves its
        // chart on show for the checks after the loop.
        for (const int index : {1, 0}) { // the leak sheet's many settings, then the altimeter's
            kind->setCurrentIndex(index);
            // Changing the kind only queues the new layout. The pending layout requests are
            // delivered here and the event loop gets one turn, so the widths measured below belong
            // to the kind just chosen and not to the one before.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::qWait(0);
            // Nothing wider than its column, so no box or column is out of reach sideways.
            QVERIFY(formScroll->widget()->minimumSizeHint().width() <=
                    formScroll->viewport()->width());
            QVERIFY(tablesScroll->widget()->minimumSizeHint().width() <=
                    tablesScroll->viewport()->width());
            // Every box can be scrolled into view.
            for (QWidget* box : formScroll->widget()->findChildren<QWidget*>()) {
                // Labels and frames take no focus, and boxes of the other kinds are hidden, so
                // neither has to be within reach. What is left is what a user can go to with the
                // keyboard.
                if (box->focusPolicy() == Qt::NoFocus || !box->isVisibleTo(&window)) {
                    continue;
                }
                const_cast<QScrollArea*>(formScroll)->ensureWidgetVisible(box);
                // After the scroll the whole box has to lie in the viewport. A box larger than the
                // viewport would fail as well, since no scroll position could show all of it.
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
                // Equality rules out both faults of a table's width: a sum below the viewport
                // leaves an empty strip at the right, and one above it pushes columns out of
                // sight.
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
        // The aircraft's text has a slash and a space at its end, neither of which may reach a
        // file name: "N123/AB " becomes N123_AB in the proposal. The keys go straight to the
        // boxes, so the window need not be shown.
        for (const auto& [name, text] :
             {std::pair{"aircraft", "N123/AB "}, {"date", "2024-05-02"}}) {
            auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(text));
        }
        // Actions are found by their menu text, the & of the shortcut included, so a reworded menu
        // entry has to be changed here too. QFAIL leaves only the lambda, but it does record the
        // test as failed.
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
        // This has to be a copy. A reference would follow the window's document and make the
        // comparison after the refused change true whatever had happened.
        const sheets::SheetDocument before = window.Document();

        // A refused change must leave no trace: the document equals the copy, and the box goes
        // back from 15000 to 20000 so that it does not show a setting the sheet does not have.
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
        // The scale reading at 1000 stays because its point is on both sheets. The hysteresis
        // reading at 10000 goes although it lies below 15000: that section's points follow the
        // maximum, with 10000 under 20000 and 7500 under 15000, and the new row starts empty.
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
        // Row 3 is the 1000 ft point. The target of 977.17 is the pressure wanted at the
        // instrument, and the head height of 2.5 adds 0.09 to what is set, 977.26. The verdict
        // stays PASS, as the reading in feet is the same in any unit.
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
        // The choice is only a wish at this point. The document stays an altimeter sheet and the
        // box returns to index 0, yet the airspeed settings come into view, since the user could
        // not otherwise fill in what the message asks for.
        kind->setCurrentIndex(2); // airspeed: no points and no tolerance yet
        QCOMPARE(window.Document().kind, sheets::SheetKind::Altimeter);
        QCOMPARE(kind->currentIndex(), 0);
        QVERIFY(message->text().startsWith(
            QStringLiteral("The airspeed indicator test needs its settings: give from 1 to "
                           "200 airspeed points.")));
        QVERIFY(window.findChild<QLineEdit*>(QStringLiteral("tolerances"))->isVisibleTo(&window));
        // Points alone do not make a sheet, so the kind stays as it was. The message has to move
        // on to the tolerance; repeating the request for points would send the user back to a box
        // already filled.
        EditSetting(window, "points", QStringLiteral("60, 100"));
        QCOMPARE(window.Document().kind, sheets::SheetKind::Altimeter);
        // The message follows what is still missing.
        QVERIFY2(!message->isHidden() && message->text().startsWith(QStringLiteral(
                                             "The airspeed indicator test needs its settings: give "
                                             "the tolerance, from the instrument's manual.")),
                 qPrintable(message->text()));
        // The tolerance is the last thing missing. The window now switches to airspeed by itself,
        // without the kind being chosen a second time, and the message goes away.
        EditSetting(window, "tolerances", QStringLiteral("3"));
        QCOMPARE(window.Document().kind, sheets::SheetKind::Airspeed);
        QCOMPARE(kind->currentIndex(), 2);
        QVERIFY(message->isHidden());
        PutReading(window, Slot(Test::Airspeed, "100"), QStringLiteral("104"));
        // Row 1 is the second point, 100. A reading of 104 is off by 4 where 3 is allowed, so it
        // fails.
        QCOMPARE(Cell(window, Test::Airspeed, 1, "Verdict"), QStringLiteral("FAIL"));

        // The leak sheet builds as it stands; the airspeed reading goes only when allowed.
        bench.dialogs.dropAnswer = true;
        // One question is expected, about the airspeed reading just put in. The leak sheet then
        // passes as a whole with one pair of readings, as 1000 - 950 = 50 is within what it
        // allows.
        kind->setCurrentIndex(1);
        QCOMPARE(bench.dialogs.asked.size(), 1);
        QCOMPARE(window.Document().kind, sheets::SheetKind::Leak);
        PutReading(window, Slot(Test::Leak, "1000"), QStringLiteral("1000"));
        PutReading(window, Slot(Test::Leak, "1000", 2), QStringLiteral("950"));
        QCOMPARE(Cell(window, Test::Leak, 0, "Loss"), QStringLiteral("50"));
        QCOMPARE(Overall(window), QStringLiteral("Verdict: PASS"));
    }

    void saveAndOpenRoundTripEveryField()
    {
        Bench first(DataFolder());
        ui::SheetWindow& window = first.window;
        window.Start();
        // Sends real key presses, so the text passes the box's validator and length limit as a
        // user's would. The box is cleared first because some settings start with a value, and the
        // finished signal is sent by hand since the focus never moves.
        const auto type = [&](const char* name, const QString& text) {
            auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
            box->setText(QString());
            QTest::keyClicks(box, text);
            Q_EMIT box->editingFinished();
        };
        type("aircraft", QStringLiteral("N123AB"));
        // Quotes, angle brackets and the ampersand further down are characters a careless writer
        // would mangle. They must come back from the file unchanged.
        type("instrumentPart", QStringLiteral("Altimeter \"B\" <2>"));
        type("instrumentSerial", QStringLiteral("77812"));
        type("testSet", QStringLiteral("Set 7"));
        type("testSetSerial", QStringLiteral("S-19"));
        type("testSetDue", QStringLiteral("2025-01-31"));
        type("technician", QStringLiteral("J. Smith"));
        type("certificate", QStringLiteral("A&P 1234567"));
        type("date", QStringLiteral("2024-05-02"));
        window.findChild<QComboBox*>(QStringLiteral("pressureUnit"))->setCurrentIndex(1);
        type("headHeight", QStringLiteral("-2.5"));
        type("hoseTemperature", QStringLiteral("21"));
        type("setUncertainty", QStringLiteral("0.003"));
        // The maximum comes before the readings, because the 23000 ft row exists only once the
        // sheet reaches that high. The same holds for the barometric range and the 28.50 row.
        type("maxAltitude", QStringLiteral("23000"));
        type("baroRange", QStringLiteral("28.5, 30.9"));
        type("elevation", QStringLiteral("500"));
        type("testAltitude", QStringLiteral("1500"));
        type("cabinDifferential", QStringLiteral("8.6"));
        type("fieldPressure", QStringLiteral("1013.5"));
        type("minutes", QStringLiteral("2"));
        type("setLeak", QStringLiteral("20"));
        type("loss", QStringLiteral("40"));
        // Airspeed and leak settings are typed while the sheet is an altimeter one. The document
        // holds the settings of all three kinds side by side, so the file must keep those not in
        // use as well.
        type("points", QStringLiteral("60, 80, 100"));
        type("airspeedAltitude", QStringLiteral("5000"));
        type("tolerances", QStringLiteral("0: 3, 90: 4"));
        PutReading(window, Slot(Test::Scale, "23000"), QStringLiteral("23010"));
        PutReading(window, Slot(Test::Friction, "1000", 2), QStringLiteral("1030"));
        PutReading(window, Slot(Test::Encoder, "18000"), QStringLiteral("18090"));
        // The encoder's second slot also takes a plain altitude in place of a twelve-digit code,
        // so this row covers a reading without a code in the file.
        PutReading(window, Slot(Test::Encoder, "18000", 2), QStringLiteral("17900"));
        PutReading(window, Slot(Test::Baro, "28.50"), QStringLiteral("-1250.5"));

        // A reference to the window's live document, not a copy. The comparison with the second
        // window further down is therefore against the document as it stands after the save.
        const sheets::SheetDocument& typed = window.Document();
        QCOMPARE(typed.setup.pressureUnit, sheets::PressureUnit::Psi);
        QCOMPARE(typed.setup.setUncertainty, 0.003);
        QCOMPARE(typed.leak.lossFeet, 40.0);
        QCOMPARE(typed.airspeed.tolerances.size(), 2u);
        QCOMPARE(typed.record.instrumentPart, std::string("Altimeter \"B\" <2>"));
        QCOMPARE(typed.record.certificate, std::string("A&P 1234567"));
        QCOMPARE(typed.leak.fieldPressure, 1013.5);
        // Five readings went in, but the encoder's two share the key of one row, which leaves four
        // entries.
        QCOMPARE(typed.readings.size(), 4u);

        const QString path = FilePath("n123ab.velmora-sheet");
        QVERIFY(window.SaveTo(path));
        QVERIFY(!window.IsModified());
        // [*] is Qt's placeholder for the mark of unsaved changes. windowTitle returns it as it
        // is, whether or not the mark is showing.
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Velmora Test Sheet \u2014 n123ab.velmora-sheet[*]"));

        Bench second(DataFolder());
        QVERIFY(second.window.OpenFile(path));
        QVERIFY(second.window.Document() == typed);
        // The boxes are compared as well as the documents, as a value could be read correctly and
        // still not be shown. The editors inside spin boxes are left out because Qt gives them all
        // the same name, so a search by name could find the wrong one.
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

    void closingWithChangesAsks_data()
    {
        // The rows pair each answer with two outcomes. Cancel must leave the window open, discard
        // must close it without a file, and save must do both, in that order.
        QTest::addColumn<ui::SaveAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel stays open") << ui::SaveAnswer::Cancel << false << false;
        QTest::newRow("discard closes") << ui::SaveAnswer::Discard << true << false;
        QTest::newRow("save saves, then closes") << ui::SaveAnswer::Save << true << true;
    }

    void theLongestRecordTextSavesAndOpens()
    {
        Bench first(DataFolder());
        first.window.Start();
        auto* aircraft = first.window.findChild<QLineEdit*>(QStringLiteral("aircraft"));
        // Three bytes each in the file; more than the box takes.
        for (int k = 0; k < 400; ++k) {
            // The euro sign is outside Latin-1, so it goes in as the text of a key event with no
            // key of its own. The box limits characters, while one such character takes three
            // bytes in UTF-8, which makes this the longest text the file can be given.
            QTest::sendKeyEvent(QTest::Click, aircraft, Qt::Key_unknown, QString(QChar(0x20ac)),
                                Qt::NoModifier);
        }
        const QString path = FilePath("long.velmora-sheet");
        QVERIFY(first.window.SaveTo(path));

        Bench second(DataFolder());
        QVERIFY(second.window.OpenFile(path));
        QVERIFY(second.window.Document() == first.window.Document());
        // Two documents with an empty aircraft field would be equal as well. This makes sure the
        // keys did arrive.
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
        bench.window.show();
        // The recovery has to exist as soon as a reading is in, with no timer to wait for. Closing
        // a window only hides it here, so the same one can be shown and used again after the first
        // close.
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        QVERIFY(bench.store.HasRecovery());
        bench.dialogs.saveAnswer = answer;
        // The path is given without an extension, and the file is looked for with one: the window
        // adds .velmora-sheet to a name chosen without it.
        bench.dialogs.chosenPath = FilePath("closed");
        QCOMPARE(bench.window.close(), closed);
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
        const std::string good = sheets::WriteSheetFile(sheets::SheetDocument{});
        QByteArray newer = QByteArray::fromStdString(good);
        // The text replaced must match what the writer puts out, spacing included. When the file
        // version goes up this has to follow, since a replacement that finds nothing leaves a good
        // file.
        newer.replace("\"version\": 2", "\"version\": 5");
        QTest::newRow("cut short") << QByteArray::fromStdString(good.substr(0, 100))
                                   << QStringLiteral("the file is not JSON");
        QTest::newRow("newer") << newer
                               << QStringLiteral("written by a newer Velmora (file version 5)");
        // The length is given because the data holds zero bytes, at which a plain string would
        // end: eight bytes of signature and two zeros make ten.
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
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        const sheets::SheetDocument before = bench.window.Document();
        QVERIFY(!bench.window.OpenFile(path));
        // A reading is waiting unsaved, yet the one thing said is the error. The file is thus
        // judged before the user is asked about the open sheet, and nobody has to decide about
        // their work for a file that cannot be opened.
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

    void aKilledWindowsReadingIsRestored()
    {
        QProcess child;
        // The child's error output goes straight to the console, which leaves its standard output
        // for the one line the parent waits for.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-enter-reading"), DataFolder()});
        QVERIFY(child.waitForStarted());
        // Data may arrive in pieces, so the loop waits for a whole line. If the child exits early
        // or stays silent for 30 seconds the wait fails and ends the test.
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
        // The child must be gone before the next window starts. While its process lives, its
        // recovery is not offered to others, as the block above has just shown.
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
        // Restoring makes the sheet this window's own unsaved work, so it needs a recovery of its
        // own at once. A second kill before the next reading would otherwise lose it.
        QVERIFY(later.store.HasRecovery()); // now this window's own
        // The technician goes on where the dead window was, not at the first reading left,
        // typing into what has the focus.
        const ReadingSlot was = Slot(Test::Friction, "1000", 2);
        QCOMPARE(later.window.Tables()->FocusedSlot(), was);
        QTRY_VERIFY(InView(later.window, was));
        Type(QStringLiteral("1035"));
        Enter();
        QCOMPARE(SecondOf(later.window, Test::Friction, "1000"), 1035.0);
        // The scale reading at 0 was never taken, so a window that went to the first gap would
        // have put 1035 there. Its being empty shows that the keys reached the friction row.
        QCOMPARE(FirstOf(later.window, Test::Scale, "0"), std::nullopt);
        QCOMPARE(later.window.Tables()->FocusedSlot(), Slot(Test::Friction, "2000"));

        // Restored once: the next window is not offered it again.
        Bench third(DataFolder());
        third.window.Start();
        QVERIFY(third.dialogs.asked.isEmpty());
    }

    void aWindowKilledRightAfterAnEnterGoesOnAtTheNextReading()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-die-on-enter"), DataFolder()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        // A crash exit means the child died by its signal. Had it returned one of its error codes
        // instead, the exit would be a normal one and the rest of the test would prove nothing.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Bench later(DataFolder());
        later.dialogs.restoreAnswer = ui::RestoreAnswer::Restore;
        Show(later.window);
        later.window.Start();
        QCOMPARE(FirstOf(later.window, Test::Scale, "-1000"), -1005.0);
        // The kill came right after the reading was kept and before anything else could run. The
        // recovery must therefore already name the next slot along with the reading; if it still
        // named -1000, the 5 typed below would replace -1005.
        QCOMPARE(later.window.Tables()->FocusedSlot(), Slot(Test::Scale, "0"));
        Type(QStringLiteral("5"));
        Enter();
        QCOMPARE(FirstOf(later.window, Test::Scale, "-1000"), -1005.0);
        QCOMPARE(FirstOf(later.window, Test::Scale, "0"), 5.0);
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
        // Without confirmation the reading is treated like other refused text: it stays in the
        // cell and keeps the focus, and the document has no second reading.
        QCOMPARE(SecondOf(window, Test::CaseLeak, "18000"), std::nullopt);
        QVERIFY(window.Tables()->IsRefused(caseLeak));
        QCOMPARE(window.Tables()->FocusedSlot(), caseLeak); // left where it can be put right
        QVERIFY(window.Tables()->ItemOf(caseLeak)->text() == QStringLiteral("1803"));

        // Once confirmed, a far reading is taken as typed, even 100020 at a 10000 ft point. The
        // question guards against a slip of the fingers and is no limit on what may be recorded.
        bench.dialogs.farAnswer = true;
        TypeReading(window, Slot(Test::Scale, "10000"), QStringLiteral("100020"));
        QCOMPARE(bench.dialogs.asked.size(), 2);
        QCOMPARE(FirstOf(window, Test::Scale, "10000"), 100020.0);
        // Within ten tolerances nothing is asked.
        TypeReading(window, Slot(Test::Scale, "0"), QStringLiteral("150"));
        QCOMPARE(bench.dialogs.asked.size(), 2);
        QCOMPARE(FirstOf(window, Test::Scale, "0"), 150.0);
    }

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
        // Going over the file size limit sends a signal that by default ends the process. With the
        // signal ignored, the write fails with an error instead, and the window can report it.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. It may be raised again up to the hard limit without
        // special rights, which the restore below relies on.
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit covers whatever file the process writes, so nothing but the save runs under
        // it. Limit and handler are put back before the first check, because a failed check
        // returns from the test at once.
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
        // Lists plain files, so the data folder does not appear. A partly written temporary file
        // left behind by the failed save would show up here.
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
        // Without the right to write, no file can be created or renamed in the folder, although
        // the sheet in it may itself be writable. The save must then fail as a whole rather than
        // write over the sheet in place.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
        Bench bench(DataFolder());
        QVERIFY(bench.window.OpenFile(path));
        PutReading(bench.window, Slot(Test::Scale, "0"), QStringLiteral("5"));
        QString refusal;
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
        // Whichever user tried the save, the parent reads the same file on disk, so the checks
        // from here on serve both branches.
        QCOMPARE(Bytes(path), earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList{QStringLiteral("sheet.velmora-sheet")});
    }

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
        // The first window saves while the second still holds the sheet as it was before. The
        // second must notice that the file is no longer the one it read, or its save would wipe
        // out the reading at 0 unasked.
        QVERIFY(a.window.Save());
        const QByteArray fromA = Bytes(path);
        PutReading(b.window, Slot(Test::Scale, "500"), QStringLiteral("510"));
        b.dialogs.overwriteAnswer = false;
        QVERIFY(!b.window.Save());
        QCOMPARE(b.dialogs.asked.size(), 2);
        QVERIFY(b.dialogs.asked[1].startsWith(
            QStringLiteral("overwrite: \"shared.velmora-sheet\" has changed on disk")));
        QCOMPARE(Bytes(path), fromA);
        b.dialogs.overwriteAnswer = true;
        QVERIFY(b.window.Save());
        // Agreeing to overwrite replaces the whole file and merges nothing. It now holds the
        // second window's reading at 500 and not the first window's reading at 0.
        QCOMPARE(sheets::ReadSheetFile(Bytes(path).toStdString()), b.window.Document());

        // Once both have closed, a third window has the file to itself.
        QVERIFY(a.window.close());
        QVERIFY(b.window.close());
        Bench c(DataFolder());
        QVERIFY(c.window.OpenFile(path));
        QVERIFY(c.dialogs.asked.isEmpty());
    }

    void thePressureToSetIsLargeAndFollowsTheFocus()
    {
        Bench bench(DataFolder());
        bench.window.Start();
        Show(bench.window);
        const auto* pressure = bench.window.findChild<QLabel*>(QStringLiteral("pressureToSet"));
        const auto* detail = bench.window.findChild<QLabel*>(QStringLiteral("pointDetail"));
        const QTableWidget* table = bench.window.Tables()->TableOf(Test::Scale);
        // QFontInfo tells the size of the font actually in use, where the requested font might
        // give its size in points or not be available. That makes the two sizes comparable in
        // pixels.
        QVERIFY(QFontInfo(pressure->font()).pixelSize() >=
                3 * QFontInfo(table->font()).pixelSize());
        // 10000 ft in the standard atmosphere: 20.5770 inHg, 80 ft allowed.
        QVERIFY(bench.window.Tables()->FocusSlot(Slot(Test::Scale, "10000")));
        QCOMPARE(pressure->text(), QStringLiteral("20.5770 inHg"));
        QCOMPARE(detail->text(), QStringLiteral("Scale error at 10000 feet\nTarget 20.5770 inHg\n"
                                                "Tolerance \u00b180 feet"));
        // An arrow key moves the focus without entering anything, and the display has to follow it
        // all the same. The next point is higher, so its pressure is lower.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(pressure->text().startsWith(QStringLiteral("19.0294")));
        QVERIFY(bench.window.Tables()->FocusSlot(Slot(Test::AfterEffect, "")));
        // The after effect is read at atmospheric pressure, so there is nothing to set. A dash
        // stands there, as the last point's pressure would mislead if it stayed.
        QCOMPARE(pressure->text(), QStringLiteral("\u2014"));
        QVERIFY(detail->text().contains(QStringLiteral("At atmospheric pressure")));

        // A pressurized airplane's allowed loss (2 % of about 22420 ft) is no whole figure:
        // beside the table it is rounded as in it, never to more than the rule allows.
        EditSetting(bench.window, "cabinDifferential", QStringLiteral("8.6"));
        bench.window.findChild<QComboBox*>(QStringLiteral("kind"))->setCurrentIndex(1);
        QCOMPARE(bench.window.Document().kind, sheets::SheetKind::Leak);
        // The leak sheet's first point depends on the settings, here on the cabin differential. It
        // is taken from the list of slots rather than spelled out.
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
        // A cell's spoken name has to stand on its own, because a screen reader reads it without
        // the headings. It joins the test, the point with its unit and which reading is meant; the
        // after effect has no point and leaves that part out.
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
                    // This covers the computed cells as well as those for readings. item is used
                    // unchecked, so it also requires that no cell of a table is without an item.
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
        // Compares byte for byte with the report made from the window's graded sheet, so the
        // export may add or change nothing. The reading of 25 at 0 gives the report a failing row
        // to show.
        QCOMPARE(Bytes(html),
                 QByteArray::fromStdString(sheets::HtmlReport(bench.window.GradedSheet())));
        // A4 is 595 by 842 points, Letter 612 by 792.
        const struct
        {
            QPageSize::PageSizeId size;
            QByteArray box;
        } pages[] = {{QPageSize::A4, "/MediaBox [0 0 595"},
                     {QPageSize::Letter, "/MediaBox [0 0 612"}};
        // Both sizes go to the same path, so the second export also has to replace an existing
        // file. Only the page's width is searched for, which is enough to tell 595 from 612.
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

namespace {

// The sheet in the recovery file of the one window on dataFolder; an empty one when there is
// none yet.
sheets::SheetDocument Recovered(const QString& dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QStringLiteral("recovery")));
    const QStringList files = folder.entryList({QStringLiteral("*.velmora-sheet")}, QDir::Files);
    // The name of the recovery file is not known here, so the one file in the folder is taken.
    // With none or several there is no telling, and the caller gets an empty sheet and asks again.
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
    // The return codes tell the steps apart: 2 for a window that never became active, 3 for no
    // recovery after Enter, 4 for typed text that was never kept. In each case the parent never
    // gets the line it waits for.
    if (!QTest::qWaitForWindowActive(&bench.window)) {
        return 2;
    }
    Type(QStringLiteral("-1005"));
    Enter();
    // The entered reading must be kept by the time Enter returns, so there is no waiting here.
    // Text that is typed but not entered may follow a little later, which is why the check further
    // down polls.
    if (!bench.store.HasRecovery()) {
        return 3;
    }
    // Then a jump down the sheet, and a reading typed there but not entered.
    bench.window.Tables()->FocusSlot(Slot(Test::Friction, "1000", 2));
    Type(QStringLiteral("1030"));
    const sheets::ReadingKey friction{Test::Friction, "1000"};
    // Each try reads the file afresh. Indexing a sheet without this point adds an empty entry to
    // the temporary copy, whose missing second reading does not equal 1030, so the wait goes on
    // for up to 5 seconds.
    if (!QTest::qWaitFor([&] { return Recovered(dataFolder).readings[friction].second == 1030.0; },
                         5000)) {
        return 4;
    }
    std::printf("entered\n");
    // Standard output is a pipe here and therefore buffered in blocks. Without the flush the line
    // would stay in the child, and the parent would give up waiting.
    std::fflush(stdout);
    // The event loop keeps the window alive like one in use, until the parent's kill ends it. No
    // clean-up runs, so the recovery file stays for the next window.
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
    Enter();
    return 3; // never reached
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // The child modes are settled before Qt Test sees the arguments, as it would take the unknown
    // switches for its own. The application object comes first in all three cases, since the
    // windows need it.
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--child-enter-reading")) {
        return EnterReadingAndWait(arguments[2]);
    }
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--child-die-on-enter")) {
        return EnterReadingAndDie(arguments[2]);
    }
    SheetWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sheet_window_test.moc"
