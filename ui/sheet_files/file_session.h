// The file side of one test-sheet window, without widgets: the sheet file it has open (its path,
// and its bytes as last read or written, against which a save looks for changes made elsewhere),
// that file's lock, the window's recovery file and the recent files, on top of SheetStore. It
// shows nothing itself: it hands back what to tell or ask the user, and the window does so.
#pragma once

#include "sheets/sheet_file.h"
#include "ui/sheet_files/store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ui {

// A sheet read from a file. Without a document, error says why and nothing has changed.
struct OpenedSheet
{
    std::optional<sheets::SheetDocument> document;
    std::optional<sheets::Sheet> built; // the document's sheet, built once while reading it
    QString error;
    QStringList warnings;  // opened, with something the user should know
    QString recoveryFault; // a restored sheet's recovery file cannot be written: why
};

// Without saved, error says why, and the file and the session are as they were.
struct SavedSheet
{
    bool saved = false;
    QString error;
    QStringList warnings;
};

// A name for the sheet's files without the ending: the aircraft, the kind and the date
// ("N123AB-altimeter-2024-05-02"), each left out when empty. A character that a file name cannot
// hold on some system, or that a shell would trip on, becomes "_".
QString SuggestedStem(const sheets::SheetDocument& document);

class SheetFileSession
{
public:
    explicit SheetFileSession(SheetStore& store);

    // Absolute; empty for a sheet never saved.
    const QString& FilePath() const { return m_filePath; }
    // The sheet has changes that are not in its file.
    bool IsModified() const { return m_modified; }
    // The file's name, or "Untitled".
    QString ShownName() const;
    // The file's folder, or the home folder for a sheet never saved.
    QString Folder() const;
    // Where to propose writing the document with suffix ("N123AB-altimeter-2024-05-02.pdf"):
    // in the sheet's folder.
    QString SuggestedPath(const sheets::SheetDocument& document, const QString& suffix) const;

    // A sheet in no file: the lock of the earlier file and the recovery file are given up.
    void StartNew();
    // Reads path; a sheet it holds becomes this session's file, unmodified, locked and recent.
    OpenedSheet Open(const QString& path);

    // What to ask before saving to path, or empty when nothing is in the way: the file has
    // changed on disk since this session read or wrote it, or it cannot be read to tell.
    QString OverwriteQuestion(const QString& path) const;
    // Writes document to path whole; the file becomes this session's file, unmodified, locked
    // and recent, and the recovery file goes.
    SavedSheet SaveTo(const QString& path, const sheets::SheetDocument& document);

    // The document has changes not saved: marked modified, and written to the recovery file.
    // Returns the reason when that file cannot be written.
    QString KeepUnsavedChange(const sheets::SheetDocument& document);
    // The window closes with nothing left to recover: its recovery file and its lock go.
    void Close();

    // What windows that died left behind, each offered by the text of RestoreOffer, then
    // restored, discarded or left for a later start; ReleaseOrphans leaves the rest.
    std::vector<Orphan> Orphans() { return m_store.Orphans(); }
    static QString RestoreOffer(const Orphan& orphan);
    // The orphan's sheet becomes this session's, modified and in its recovery file, on the file
    // it came from (locked); then the orphan's own files go.
    OpenedSheet Restore(const Orphan& orphan);
    void DiscardOrphan(const Orphan& orphan) { m_store.DiscardOrphan(orphan); }
    void ReleaseOrphans() { m_store.ReleaseOrphans(); }

    QStringList RecentFiles() const { return m_store.RecentFiles(); }

private:
    // path (absolute or empty) becomes this session's file with diskBytes as read from it;
    // the warnings of its lock are added to warnings.
    void Take(const QString& path, const QByteArray& diskBytes, QStringList& warnings);

    SheetStore& m_store;
    QString m_filePath;
    QByteArray m_diskBytes; // the file as this session read or wrote it last
    bool m_modified = false;
};

} // namespace ui
