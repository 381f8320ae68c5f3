// Where the test-sheet window keeps things beside the sheet files, all under one data folder:
// each window's recovery file (the sheet after every change, so that a crash or a kill loses
// nothing), the recent files, and a lock per open sheet file so that two windows on one file
// know of each other. Every file is written whole or not at all.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace ui {

// Writes bytes to path through a temporary file that replaces it only once complete, so a
// failed write leaves the earlier file as it was. Returns the empty text, or the reason.
QString WriteWhole(const QString& path, const QByteArray& bytes);

// A sheet file's bytes, read no further than one byte past the largest sheet file, so that the
// reader can refuse one too large without reading it all. On failure, empty with fault set.
QByteArray ReadWhole(const QString& path, QString& fault);

// A recovery file left by a window whose process has ended without closing it.
struct Orphan
{
    QString sheetPath;  // the recovered sheet file's text lies here
    QString sourcePath; // the file the sheet was opened from or saved to; empty if none
    QDateTime written;
};

class SheetStore
{
public:
    // The user's data folder for this program.
    SheetStore();
    explicit SheetStore(const QString& dataFolder);
    ~SheetStore();

    const QString& DataFolder() const { return m_folder; }

    // This window's recovery file, locked for as long as the store lives. Returns the reason
    // when it cannot be written.
    QString WriteRecovery(const QByteArray& sheet, const QString& sourcePath);
    void RemoveRecovery();
    bool HasRecovery() const;

    // Recovery files whose window's process is dead. Their locks are held by this store until
    // each is adopted, discarded or released.
    std::vector<Orphan> Orphans();
    QByteArray ReadOrphan(const Orphan& orphan) const;
    void DiscardOrphan(const Orphan& orphan);
    void ReleaseOrphans();

    // The most recent first, at most MostRecent.
    static constexpr int MostRecent = 8;
    QStringList RecentFiles() const;
    void AddRecent(const QString& path);

    // The archive this bench's windows sign into, as the user set it: an SQLite file's path or
    // a PostgreSQL URL; empty when none is set. SetArchiveSetting returns the reason when it
    // cannot be written.
    QString ArchiveSetting() const;
    QString SetArchiveSetting(const QString& location);

    // Takes the lock of a sheet file for this window, dropping any earlier one. False when
    // another window holds it.
    bool LockSheetFile(const QString& path);
    void UnlockSheetFile();

private:
    QString RecoveryFolder() const;

    QString m_folder;
    QString m_id;
    std::unique_ptr<QLockFile> m_recoveryLock;
    std::vector<std::unique_ptr<QLockFile>> m_orphanLocks;
    std::unique_ptr<QLockFile> m_fileLock;
};

} // namespace ui
