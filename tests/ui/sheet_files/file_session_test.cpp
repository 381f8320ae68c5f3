// The test-sheet window's file session without a window: what it saves opens again, a file
// that changed or cannot be read is asked about before it is written over, a refusal changes
// nothing, two sessions on one file are told of each other, and a dead window's sheet comes back
// with word of a file that went. Each test has a temporary folder of its own.
#include "file_bytes.h"
#include "sheets/sheet_file.h"
#include "ui/sheet_files/file_session.h"
#include "ui/sheet_files/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using sheets::Test;

// A filled-in document whose single reading is the caller's. Equal figures give equal documents,
// and different figures give files with different bytes, so the tests can use 1010 for what was
// saved and 1020 for what was typed afterwards and tell the two apart wherever they turn up.
sheets::SheetDocument Typed(double reading)
{
    sheets::SheetDocument document;
    document.record.aircraft = "N123AB";
    document.readings[{Test::Scale, "1000"}].first = reading;
    return document;
}

// Failure messages stream std::string; a standard stream has no output operator for QString.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

class SheetFileSessionTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Another store made on this same folder acts as another window of the same user: it sees the
    // recovery copies and the open files that m_store's session leaves there.
    QString DataFolder() const { return m_dir.filePath(QStringLiteral("data")); }

    // The order of these three matters. Members are built from the top down, and the store needs a
    // path inside m_dir while the session needs the store. They are destroyed from the bottom up,
    // so the folder is deleted last, after the session and the store have finished with it.
    QTemporaryDir m_dir;
    ui::SheetStore m_store{DataFolder()};
    ui::SheetFileSession m_session{m_store};
};

TEST_F(SheetFileSessionTest, WhatIsSavedOpensAgainAndASecondSessionIsTold)
{
    const sheets::SheetDocument document = Typed(1010);
    EXPECT_EQ(m_session.ShownName(), QStringLiteral("Untitled"));
    // The call returns a message, so empty means the change was kept. Keeping a change both marks
    // the session modified and writes the recovery copy, and this works before the sheet has a
    // file name.
    EXPECT_TRUE(m_session.KeepUnsavedChange(document).isEmpty());
    EXPECT_TRUE(m_session.IsModified());
    EXPECT_TRUE(m_store.HasRecovery());

    const QString path = Path("n123ab.velmora-sheet");
    const ui::SavedSheet saved = m_session.SaveTo(path, document);
    ASSERT_TRUE(saved.saved) << Utf8(saved.error);
    EXPECT_TRUE(saved.warnings.isEmpty());
    EXPECT_EQ(m_session.FilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(m_session.ShownName(), QStringLiteral("n123ab.velmora-sheet"));
    EXPECT_FALSE(m_session.IsModified());
    EXPECT_FALSE(m_store.HasRecovery()); // saved: nothing left to recover
    // The file holds exactly what WriteSheetFile gives, with nothing added by the session. Reading
    // the bytes directly also keeps this check independent of Open.
    EXPECT_EQ(Bytes(path), QByteArray::fromStdString(sheets::WriteSheetFile(document)));
    // The latest file stands first. value(0) gives an empty string for an empty list, so a missing
    // entry fails the comparison where an index would abort.
    EXPECT_EQ(m_session.RecentFiles().value(0), m_session.FilePath());

    // m_session has not been closed, so this second session meets a file that is still in use.
    // That earns a warning and not a refusal: the document is handed over all the same.
    ui::SheetStore otherStore(DataFolder());
    ui::SheetFileSession other(otherStore);
    const ui::OpenedSheet opened = other.Open(path);
    ASSERT_TRUE(opened.document) << Utf8(opened.error);
    EXPECT_EQ(*opened.document, document);
    EXPECT_FALSE(other.IsModified());
    // ASSERT and not EXPECT, because the next check reads element 0.
    ASSERT_EQ(opened.warnings.size(), 1);
    EXPECT_TRUE(opened.warnings[0].startsWith(QStringLiteral(
        "\"n123ab.velmora-sheet\" is open in another Velmora Test Sheet window too.")))
        << Utf8(opened.warnings[0]);

    // Once the first has closed, a third session has the file to itself.
    m_session.Close();
    ui::SheetStore thirdStore(DataFolder());
    ui::SheetFileSession third(thirdStore);
    EXPECT_TRUE(third.Open(path).warnings.isEmpty());

    // Opened, the file is among the recent files of a data folder that had none.
    ui::SheetStore freshStore(Path("fresh-data"));
    // A different data folder, so its list starts empty and the one entry can only come from this
    // Open. The path is read from m_session after its Close, which therefore has to leave FilePath
    // as it was.
    ui::SheetFileSession fresh(freshStore);
    ASSERT_TRUE(fresh.Open(path).document);
    EXPECT_EQ(fresh.RecentFiles(), QStringList{m_session.FilePath()});
}

TEST_F(SheetFileSessionTest, AFileThatCannotBeOpenedChangesNothing)
{
    const QString damaged = Path("damaged.velmora-sheet");
    // The object is never closed, so the parser reaches the end of the text inside it.
    ASSERT_TRUE(WriteBytes(damaged, QByteArray("{\"format\": \"velmora-sheet\"")));
    // Read in pieces, still refused as a whole: one byte past the limit tells it.
    const QString large = Path("large.velmora-sheet");
    ASSERT_TRUE(WriteBytes(
        large, QByteArray(static_cast<qsizetype>(sheets::LargestSheetFileBytes) + 1, ' ')));
    // Only the start of each message is compared. For the missing file it stops after the colon,
    // since the reason that follows is the system's own wording.
    const struct
    {
        const char* name;
        QString path;
        QString message;
    } rows[] = {
        {"missing", Path("missing.velmora-sheet"),
         QStringLiteral("Could not open \"missing.velmora-sheet\": ")},
        {"damaged", damaged,
         QStringLiteral("Could not open \"damaged.velmora-sheet\": the file is not JSON")},
        {"too large", large,
         QStringLiteral("Could not open \"large.velmora-sheet\": the file is larger than any "
                        "sheet file")},
    };
    // An unsaved change is put in place first, so that the loop has something to lose: a refused
    // Open that cleared the modified mark or the recovery copy would show. One session goes
    // through all the rows, so harm done by one row would also be seen in the next.
    ASSERT_TRUE(m_session.KeepUnsavedChange(Typed(5)).isEmpty());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ui::OpenedSheet opened = m_session.Open(row.path);
        EXPECT_FALSE(opened.document);
        EXPECT_TRUE(opened.error.startsWith(row.message)) << Utf8(opened.error);
        EXPECT_TRUE(opened.error.endsWith(QStringLiteral(". Nothing was changed.")));
        EXPECT_TRUE(m_session.FilePath().isEmpty());
        EXPECT_TRUE(m_session.IsModified());
        EXPECT_TRUE(m_store.HasRecovery());
        // A file gets into the recent list by being opened, not by being tried.
        EXPECT_TRUE(m_session.RecentFiles().isEmpty());
    }
}

// OverwriteQuestion returns the text to ask, or an empty string when there is nothing to ask. The
// steps lead one path through unchanged, changed, unreadable and gone, each starting from what the
// step before left on disk, so they cannot be reordered.
TEST_F(SheetFileSessionTest, AFileChangedOrUnreadableOnDiskIsAskedAbout)
{
    const QString path = Path("shared.velmora-sheet");
    // Saving gives the session its knowledge of the file's contents, against which the later
    // questions are judged.
    ASSERT_TRUE(m_session.SaveTo(path, Typed(1010)).saved);
    EXPECT_TRUE(m_session.OverwriteQuestion(path).isEmpty());
    // A file this session never read is the file chooser's to ask about.
    ASSERT_TRUE(WriteBytes(Path("other.velmora-sheet"), QByteArray("other")));
    EXPECT_TRUE(m_session.OverwriteQuestion(Path("other.velmora-sheet")).isEmpty());

    // Written past the session, as another program would. It is a valid sheet that differs only in
    // its reading, so the question must come from the changed contents and not from a file that
    // fails to parse.
    ASSERT_TRUE(WriteBytes(path, QByteArray::fromStdString(sheets::WriteSheetFile(Typed(1020)))));
    EXPECT_TRUE(m_session.OverwriteQuestion(path).startsWith(
        QStringLiteral("\"shared.velmora-sheet\" has changed on disk since this window read or "
                       "saved it")));

    // Unreadable, even to root: a folder where the file was.
    ASSERT_TRUE(QFile::remove(path));
    // The file has to be removed first, since a folder cannot be made under a name that is taken.
    ASSERT_TRUE(QDir().mkdir(path));
    const QString question = m_session.OverwriteQuestion(path);
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("\"shared.velmora-sheet\" cannot be read to see whether it has changed")))
        << Utf8(question);
    EXPECT_TRUE(question.endsWith(QStringLiteral("Save over it all the same?")));

    // rmdir removes empty folders only; nothing was put into this one.
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(m_session.OverwriteQuestion(path).isEmpty()); // gone: nothing to write over
}

TEST_F(SheetFileSessionTest, AFailedSaveKeepsTheSessionAsItWas)
{
    const QString path = Path("kept.velmora-sheet");
    ASSERT_TRUE(m_session.SaveTo(path, Typed(1010)).saved);
    ASSERT_TRUE(m_session.KeepUnsavedChange(Typed(1020)).isEmpty());

    // The parent folder does not exist and SaveTo does not make it, so the save fails for every
    // user, root included. The error names the file without its folder.
    const ui::SavedSheet saved =
        m_session.SaveTo(Path("no-such-folder/elsewhere.velmora-sheet"), Typed(1020));
    EXPECT_FALSE(saved.saved);
    EXPECT_TRUE(
        saved.error.startsWith(QStringLiteral("Could not save \"elsewhere.velmora-sheet\": ")))
        << Utf8(saved.error);
    EXPECT_TRUE(saved.error.endsWith(QStringLiteral("the sheet is still open here.")));
    // The failed path must not replace the old one, or the next plain save would go to the wrong
    // place. The first file still holds 1010, and the unsaved 1020 stays in the recovery copy.
    EXPECT_EQ(m_session.FilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(m_session.IsModified());
    EXPECT_TRUE(m_store.HasRecovery());
    EXPECT_EQ(Bytes(path), QByteArray::fromStdString(sheets::WriteSheetFile(Typed(1010))));
}

// A session in a forked process saves document to path, types on, and dies without closing.
void LeaveAnOrphan(const QString& dataFolder, const QString& path)
{
    // A real second process is needed: an orphan is the sheet of a window whose process has ended,
    // and the test's own process is still running.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::SheetStore store(dataFolder);
        ui::SheetFileSession session(store);
        const bool saved = session.SaveTo(path, Typed(1010)).saved;
        const bool kept = session.KeepUnsavedChange(Typed(1020)).isEmpty();
        // The exit code is the child's only report, as a failed gtest check here would be recorded
        // in the child's memory and lost. _exit also runs no destructors, so the child's copy of
        // m_dir does not delete the folder the parent is using.
        _exit(saved && kept ? 0 : 1); // no clean-up, as a killed window
    }
    int status = 0;
    // Waiting makes sure the child is dead before the caller looks for orphans. WEXITSTATUS has a
    // meaning only when WIFEXITED is true, hence the order.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SheetFileSessionTest, ADeadWindowsSheetIsRestoredWithWordOfAFileThatWent)
{
    const struct
    {
        const char* name;
        bool fileRemoved;
    } rows[] = {{"file still there", false}, {"file removed", true}};
    // Both rows share one data folder, so each has to leave it without orphans for the next to
    // find exactly one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Path(row.name);
        LeaveAnOrphan(DataFolder(), path);
        if (row.fileRemoved) {
            ASSERT_TRUE(QFile::remove(path));
        }
        ui::SheetStore store(DataFolder());
        ui::SheetFileSession session(store);
        const std::vector<ui::Orphan> orphans = session.Orphans();
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_TRUE(
            ui::SheetFileSession::RestoreOffer(orphans[0])
                .startsWith(QStringLiteral("A test sheet window ended without closing (\"") +
                            QFileInfo(path).absoluteFilePath() + QStringLiteral("\"")));

        // Orphans finds the sheets, Restore takes one of them, and ReleaseOrphans comes last, once
        // the chosen sheet has been taken over.
        const ui::OpenedSheet restored = session.Restore(orphans[0]);
        session.ReleaseOrphans();
        ASSERT_TRUE(restored.document) << Utf8(restored.error);
        // 1020 was typed after the save, so the sheet comes from the recovery copy and not from
        // the file, which holds 1010.
        EXPECT_EQ(*restored.document, Typed(1020));
        EXPECT_TRUE(restored.recoveryFault.isEmpty());
        EXPECT_EQ(session.FilePath(), QFileInfo(path).absoluteFilePath());
        EXPECT_TRUE(session.IsModified());
        EXPECT_TRUE(store.HasRecovery()); // now this session's own
        if (row.fileRemoved) {
            ASSERT_EQ(restored.warnings.size(), 1);
            EXPECT_TRUE(restored.warnings[0].contains(QStringLiteral("which cannot be read now")))
                << Utf8(restored.warnings[0]);
        } else {
            EXPECT_TRUE(restored.warnings.isEmpty());
            // The dead window's knowledge of its file is restored too. The file still has the 1010
            // that window saved, so there is nothing to ask, although the restored document
            // differs from it.
            EXPECT_TRUE(session.OverwriteQuestion(path).isEmpty()); // the file as it was read
        }
        ui::SheetStore later(DataFolder());
        EXPECT_TRUE(later.Orphans().empty()); // restored once, and the restorer lives
        // Ends this session's hold on its recovery copy before the next row counts orphans in the
        // same folder.
        session.Close();
    }
}

// The stem is aircraft, kind and date joined by dashes. An empty part is left out together with
// its dash: no aircraft gives "altimeter-2024-05-02".
TEST(SuggestedStem, AircraftKindAndDateWithUnsafeCharactersReplaced)
{
    // Unsafe characters inside a part become underscores, while those at its ends are dropped:
    // "N12/3:AB*?" gives "N12_3_AB". An aircraft of "//" has nothing left and counts as empty. 300
    // letters are cut to 60, with the kind still added after them.
    const struct
    {
        const char* name;
        std::string aircraft;
        sheets::SheetKind kind;
        std::string date;
        QString stem;
    } rows[] = {
        {"plain", "N123AB", sheets::SheetKind::Altimeter, "2024-05-02",
         QStringLiteral("N123AB-altimeter-2024-05-02")},
        {"path and wildcard characters", "N12/3:AB*?", sheets::SheetKind::Leak, "2024-05-02",
         QStringLiteral("N12_3_AB-leak-2024-05-02")},
        {"quotes, pipes and a tab", "A\tB\"C<>|\\", sheets::SheetKind::Airspeed, "2024-05-02",
         QStringLiteral("A_B_C-airspeed-2024-05-02")},
        // a leading dot would hide the file, a leading dash read as an option
        {"spaces and a leading dot", " .my plane ", sheets::SheetKind::Altimeter, "",
         QStringLiteral("my_plane-altimeter")},
        {"a leading dash", "-N1", sheets::SheetKind::Altimeter, "", QStringLiteral("N1-altimeter")},
        {"no aircraft", "", sheets::SheetKind::Altimeter, "2024-05-02",
         QStringLiteral("altimeter-2024-05-02")},
        {"a date with slashes", "N1", sheets::SheetKind::Altimeter, "02/05/2024",
         QStringLiteral("N1-altimeter-02_05_2024")},
        {"letters beyond ASCII kept", "\xc3\x96land-7", sheets::SheetKind::Altimeter, "",
         QStringLiteral("\u00d6land-7-altimeter")},
        {"a control character",
         "N1\x7f"
         "2",
         sheets::SheetKind::Altimeter, "", QStringLiteral("N1_2-altimeter")},
        {"nothing but unsafe characters", "//", sheets::SheetKind::Leak, "",
         QStringLiteral("leak")},
        {"too long", std::string(300, 'A'), sheets::SheetKind::Leak, "",
         QString(60, QLatin1Char('A')) + QStringLiteral("-leak")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheets::SheetDocument document;
        document.kind = row.kind;
        document.record.aircraft = row.aircraft;
        document.record.date = row.date;
        EXPECT_EQ(Utf8(ui::SuggestedStem(document)), Utf8(row.stem));
    }
}

} // namespace
