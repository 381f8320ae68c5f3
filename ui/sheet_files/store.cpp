#include "ui/sheet_files/store.h"

#include "sheets/sheet_file.h"
#include "ui/sheet_files/names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace ui {

namespace {

const QString SourceSuffix = QStringLiteral(".source");
const QString LockSuffix = QStringLiteral(".lock");
// Longer than any path: a recent-files list or a source note beyond it is not ours.
constexpr qint64 LongestNote = 64 * 1024;

std::unique_ptr<QLockFile> NewLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A window may hold its lock for days; only the death of its process frees it.
    lock->setStaleLockTime(0);
    return lock;
}

QByteArray ReadNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(LongestNote);
}

QString Stem(const QString& sheetPath)
{
    return sheetPath.left(sheetPath.size() - SheetSuffix.size());
}

} // namespace

QString WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows at once: through a buffer, a write cut short by
    // a full disk or a file size limit can reach commit() unnoticed and replace the old file
    // with the cut one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || file.size() != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("only ") + QString::number(std::max<qint64>(written, 0)) +
               QStringLiteral(" of ") + QString::number(bytes.size()) +
               QStringLiteral(" bytes could be written (is the disk full?)");
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QByteArray ReadWhole(const QString& path, QString& fault)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fault = file.errorString();
        return {};
    }
    const qint64 most = static_cast<qint64>(sheets::LargestSheetFileBytes) + 1;
    // In pieces: one read of the whole allowance takes its 4 MiB for every file, however small,
    // and a window that opens and saves all day fragments its heap with them.
    constexpr qint64 Piece = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < most) {
        const QByteArray piece = file.read(std::min(Piece, most - bytes.size()));
        if (piece.isEmpty()) {
            break;
        }
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        fault = file.errorString();
        return {};
    }
    return bytes;
}

SheetStore::SheetStore()
    : SheetStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
{}

SheetStore::SheetStore(const QString& dataFolder)
    : m_folder(dataFolder), m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

SheetStore::~SheetStore() = default;

QString SheetStore::RecoveryFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("recovery"));
}

QString SheetStore::WriteRecovery(const QByteArray& sheet, const QString& sourcePath)
{
    const QString stem = QDir(RecoveryFolder()).filePath(m_id);
    if (!m_recoveryLock) {
        if (!QDir().mkpath(RecoveryFolder())) {
            return QStringLiteral("cannot make the folder ") + RecoveryFolder();
        }
        auto lock = NewLock(stem + LockSuffix);
        if (!lock->tryLock(0)) {
            return QStringLiteral("cannot lock ") + stem + LockSuffix;
        }
        m_recoveryLock = std::move(lock);
    }
    // The source first: a sheet without its note restores as a new file, never onto another.
    QString fault = WriteWhole(stem + SourceSuffix, sourcePath.toUtf8());
    if (fault.isEmpty()) {
        fault = WriteWhole(stem + SheetSuffix, sheet);
    }
    return fault;
}

void SheetStore::RemoveRecovery()
{
    const QString stem = QDir(RecoveryFolder()).filePath(m_id);
    QFile::remove(stem + SheetSuffix);
    QFile::remove(stem + SourceSuffix);
    if (m_recoveryLock) {
        m_recoveryLock->unlock();
        m_recoveryLock.reset();
    }
}

bool SheetStore::HasRecovery() const
{
    return QFileInfo::exists(QDir(RecoveryFolder()).filePath(m_id + SheetSuffix));
}

std::vector<Orphan> SheetStore::Orphans()
{
    std::vector<Orphan> orphans;
    const QDir folder(RecoveryFolder());
    const QFileInfoList sheets =
        folder.entryInfoList({QStringLiteral("*") + SheetSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& sheet : sheets) {
        const QString stem = Stem(sheet.filePath());
        if (stem.endsWith(m_id)) {
            continue;
        }
        auto lock = NewLock(stem + LockSuffix);
        // Taken only when its window's process is gone: a live window keeps its own file.
        if (!lock->tryLock(0)) {
            continue;
        }
        m_orphanLocks.push_back(std::move(lock));
        orphans.push_back({sheet.filePath(), QString::fromUtf8(ReadNote(stem + SourceSuffix)),
                           sheet.lastModified()});
    }
    return orphans;
}

QByteArray SheetStore::ReadOrphan(const Orphan& orphan) const
{
    QString fault;
    return ReadWhole(orphan.sheetPath, fault);
}

void SheetStore::DiscardOrphan(const Orphan& orphan)
{
    const QString stem = Stem(orphan.sheetPath);
    QFile::remove(orphan.sheetPath);
    QFile::remove(stem + SourceSuffix);
}

void SheetStore::ReleaseOrphans()
{
    m_orphanLocks.clear(); // unlocks each
}

QStringList SheetStore::RecentFiles() const
{
    const QString text =
        QString::fromUtf8(ReadNote(QDir(m_folder).filePath(QStringLiteral("recent-files"))));
    QStringList paths = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (paths.size() > MostRecent) {
        paths.removeLast();
    }
    return paths;
}

void SheetStore::AddRecent(const QString& path)
{
    QStringList paths = RecentFiles();
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > MostRecent) {
        paths.removeLast();
    }
    QDir().mkpath(m_folder);
    // The list only helps; a list that cannot be written costs the user nothing typed.
    WriteWhole(QDir(m_folder).filePath(QStringLiteral("recent-files")),
               paths.join(QLatin1Char('\n')).toUtf8() + '\n');
}

QString SheetStore::ArchiveSetting() const
{
    return QString::fromUtf8(ReadNote(QDir(m_folder).filePath(QStringLiteral("archive"))))
        .trimmed();
}

QString SheetStore::SetArchiveSetting(const QString& location)
{
    QDir().mkpath(m_folder);
    return WriteWhole(QDir(m_folder).filePath(QStringLiteral("archive")),
                      location.trimmed().toUtf8() + '\n');
}

bool SheetStore::LockSheetFile(const QString& path)
{
    UnlockSheetFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash((canonical.isEmpty() ? path : canonical).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex());
    const QString folder = QDir(m_folder).filePath(QStringLiteral("open"));
    QDir().mkpath(folder);
    auto lock = NewLock(QDir(folder).filePath(key + LockSuffix));
    if (lock->tryLock(0)) {
        m_fileLock = std::move(lock);
        return true;
    }
    // Only a live holder means another window; a lock that cannot be made tells nothing.
    return lock->error() != QLockFile::LockFailedError;
}

void SheetStore::UnlockSheetFile()
{
    m_fileLock.reset();
}

} // namespace ui
