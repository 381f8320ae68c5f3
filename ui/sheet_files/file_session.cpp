/*
 * Moves a sheet between the window and the disk and keeps the session's path, disk bytes, modified
 * mark, lock and recovery file in step. Open and Restore first read the bytes into a document and
 * then hand them to Take, which switches the session over; SaveTo writes first and then updates
 * the same state. A failed read or write therefore returns before the session changes. SaveTo does
 * not look for changes made elsewhere, so OverwriteQuestion has to be asked before it.
 * KeepUnsavedChange follows edits, and Close comes once nothing is left to recover.
 */
#include "ui/sheet_files/file_session.h"

#include "ui/sheet_files/names.h"
#include "ui/sheet_files/text.h"

#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace ui {

namespace {

// The file's name without its folder, to keep messages short.
QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

// Throws SheetFileError as the reader does.
sheets::SheetFileContents ContentsOf(const QByteArray& bytes)
{
    // The view points into bytes without copying them and carries their length, so a zero byte
    // does not cut the text short.
    return sheets::ReadSheetFileBuilt(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Sheet files and recovery files hold the same form, so ContentsOf reads both.
QByteArray FileBytes(const sheets::SheetDocument& document)
{
    return QByteArray::fromStdString(sheets::WriteSheetFile(document));
}

// A warning and no refusal: the session takes the file even when another window holds its lock.
QString LockedElsewhere(const QString& path)
{
    return Quoted(path) + QStringLiteral(" is open in another ") + SheetProgramTitle +
           QStringLiteral(" window too. This window asks before it saves over changes saved "
                          "there.");
}

// One part of a suggested name: unsafe characters as "_", no runs of them, none at the ends.
QString NamePart(const QString& text)
{
    // Long enough for any registration; the whole name stays far below 255 bytes.
    constexpr qsizetype LongestPart = 60;
    const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString part;
    for (const QChar c : text) {
        const bool bad = c.isSpace() || c.category() == QChar::Other_Control || unsafe.contains(c);
        if (!bad) {
            // A run of bad characters gives one underscore: "N 12//3" becomes "N_12_3", as the
            // second slash finds the part already ending in one.
            part += c;
        } else if (!part.endsWith(QLatin1Char('_'))) {
            part += QLatin1Char('_');
        }
    }
    // A leading dot would hide the file; a dash would read as an option.
    const QString trimmed = QStringLiteral("_.-");
    while (!part.isEmpty() && trimmed.contains(part.front())) {
        part.remove(0, 1);
    }
    // The front is trimmed before the cut, so the limit counts characters that stay; the back is
    // trimmed after it, since the cut can expose a new "_", "." or "-" at the end. A text of
    // nothing but such characters ends up empty.
    part.truncate(LongestPart);
    while (!part.isEmpty() && trimmed.contains(part.back())) {
        part.chop(1);
    }
    return part;
}

} // namespace

QString SuggestedStem(const sheets::SheetDocument& document)
{
    QStringList parts;
    // The kind's name comes from the program, not from typing, so it is not cleaned. Without an
    // aircraft the stem is, for example, "altimeter-2024-05-02".
    for (const QString& part :
         {NamePart(Text(document.record.aircraft)), Text(sheets::KindName(document.kind)),
          NamePart(Text(document.record.date))}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QLatin1Char('-'));
}

SheetFileSession::SheetFileSession(SheetStore& store) : m_store(store) {}

QString SheetFileSession::ShownName() const
{
    return m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).fileName();
}

QString SheetFileSession::Folder() const
{
    return m_filePath.isEmpty() ? QDir::homePath() : QFileInfo(m_filePath).path();
}

QString SheetFileSession::SuggestedPath(const sheets::SheetDocument& document,
                                        const QString& suffix) const
{
    return QDir(Folder()).filePath(SuggestedStem(document) + suffix);
}

void SheetFileSession::Take(const QString& path, const QByteArray& diskBytes, QStringList& warnings)
{
    // The recovery file of the earlier sheet goes here, so callers must have the new sheet in hand
    // before they call Take.
    m_store.RemoveRecovery();
    // Kept absolute because OverwriteQuestion and SaveTo compare paths as text; a relative path
    // would not match the same file.
    m_filePath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_diskBytes = diskBytes;
    m_modified = false;
    if (m_filePath.isEmpty()) {
        m_store.UnlockSheetFile();
    } else if (!m_store.LockSheetFile(m_filePath)) {
        warnings << LockedElsewhere(m_filePath);
    }
}

void SheetFileSession::StartNew()
{
    // Without a path no lock is tried, so no warning can be lost here.
    QStringList none;
    Take(QString(), QByteArray(), none);
}

OpenedSheet SheetFileSession::Open(const QString& path)
{
    OpenedSheet opened;
    QString fault;
    const QByteArray bytes = ReadWhole(path, fault);
    if (fault.isEmpty()) {
        try {
            sheets::SheetFileContents contents = ContentsOf(bytes);
            opened.document = std::move(contents.document);
            opened.built = std::move(contents.built);
        } catch (const sheets::SheetFileError& e) {
            fault = Text(e.what());
        }
    }
    // Catches both failures at once: a file that could not be read and one whose contents could
    // not be parsed.
    if (!opened.document) {
        opened.error = QStringLiteral("Could not open ") + Quoted(path) + QStringLiteral(": ") +
                       fault + QStringLiteral(". Nothing was changed.");
        return opened;
    }
    Take(path, bytes, opened.warnings);
    // Take has made the path absolute, so the recent list does not depend on the working
    // directory.
    m_store.AddRecent(m_filePath);
    return opened;
}

QString SheetFileSession::OverwriteQuestion(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file deleted since it was opened also needs no question, as nothing would be overwritten.
    if (absolute != m_filePath || !QFileInfo::exists(absolute)) {
        return {}; // a file this session never read is asked about by the file chooser
    }
    QString fault;
    const QByteArray onDisk = ReadWhole(absolute, fault);
    if (!fault.isEmpty()) {
        return Quoted(path) +
               QStringLiteral(" cannot be read to see whether it has changed on "
                              "disk since this window read or saved it (") +
               fault + QStringLiteral("). Save over it all the same?");
    }
    // The contents are compared and not the times, so a file written again with the same bytes
    // raises no question.
    if (onDisk == m_diskBytes) {
        return {};
    }
    return Quoted(path) +
           QStringLiteral(" has changed on disk since this window read or saved it, perhaps in "
                          "another ") +
           SheetProgramTitle + QStringLiteral(" window. Save over those changes?");
}

SavedSheet SheetFileSession::SaveTo(const QString& path, const sheets::SheetDocument& document)
{
    SavedSheet result;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray bytes = FileBytes(document);
    // Nothing of the session is touched until the write has succeeded; the recovery file in
    // particular must outlast a failed save.
    const QString fault = WriteWhole(absolute, bytes);
    if (!fault.isEmpty()) {
        result.error = QStringLiteral("Could not save ") + Quoted(path) + QStringLiteral(": ") +
                       fault +
                       QStringLiteral(". The file on disk is as it was, and nothing typed is "
                                      "lost: the sheet is still open here.");
        return result;
    }
    // Saving to the same file leaves its lock as it is; only a new path asks for one.
    if (absolute != m_filePath && !m_store.LockSheetFile(absolute)) {
        result.warnings << LockedElsewhere(absolute);
    }
    m_filePath = absolute;
    // The bytes just written become what the next OverwriteQuestion compares with; without this,
    // the window's own save would look like a change made elsewhere.
    m_diskBytes = bytes;
    m_modified = false;
    m_store.RemoveRecovery();
    m_store.AddRecent(absolute);
    result.saved = true;
    return result;
}

QString SheetFileSession::KeepUnsavedChange(const sheets::SheetDocument& document)
{
    // Marked before the write and left marked if it fails, since the sheet has unsaved changes
    // either way.
    m_modified = true;
    return m_store.WriteRecovery(FileBytes(document), m_filePath);
}

// Does not look at the modified mark: unsaved changes have to be saved or given up before this,
// because their recovery copy goes.
void SheetFileSession::Close()
{
    m_store.RemoveRecovery();
    m_store.UnlockSheetFile();
}

QString SheetFileSession::RestoreOffer(const Orphan& orphan)
{
    // The whole path is shown here, as the sheet may come from a folder the user is not working
    // in.
    const QString from = orphan.sourcePath.isEmpty()
                             ? QStringLiteral("a new sheet")
                             : QLatin1Char('"') + orphan.sourcePath + QLatin1Char('"');
    return QStringLiteral("A test sheet window ended without closing (") + from +
           QStringLiteral(", last changed ") +
           orphan.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral("). Restore what was typed?");
}

OpenedSheet SheetFileSession::Restore(const Orphan& orphan)
{
    OpenedSheet restored;
    try {
        // Parsed before anything else happens, so an unreadable copy leaves both this session and
        // the orphan's files alone.
        sheets::SheetFileContents contents = ContentsOf(m_store.ReadOrphan(orphan));
        restored.document = std::move(contents.document);
        restored.built = std::move(contents.built);
    } catch (const sheets::SheetFileError& e) {
        restored.error = QStringLiteral("The recovered sheet cannot be read: ") + Text(e.what()) +
                         QStringLiteral(". It is kept in ") + orphan.sheetPath + QLatin1Char('.');
        return restored;
    }
    // The file as it is now, not as the dead window knew it, becomes the base for
    // OverwriteQuestion. For a sheet that came from no file it stays empty.
    QByteArray onDisk;
    if (!orphan.sourcePath.isEmpty()) {
        QString fault;
        onDisk = ReadWhole(orphan.sourcePath, fault);
        if (!fault.isEmpty()) {
            restored.warnings << QStringLiteral("The restored sheet came from ") +
                                     Quoted(orphan.sourcePath) +
                                     QStringLiteral(", which cannot be read now (") + fault +
                                     QStringLiteral("). What was typed is restored; saving asks "
                                                    "before it writes over a file there.");
        }
    }
    // Take has to come before KeepUnsavedChange: it removes this window's recovery file and clears
    // the modified mark, and in the other order it would delete the copy just written.
    Take(orphan.sourcePath, onDisk, restored.warnings);
    restored.recoveryFault = KeepUnsavedChange(*restored.document);
    // Only once this window keeps the sheet may the dead window's copy go.
    if (restored.recoveryFault.isEmpty()) {
        m_store.DiscardOrphan(orphan);
    }
    return restored;
}

} // namespace ui
