// The test-sheet window's File menu: new, open, recent, save, export, print and the paper, and
// the restore of what windows that died left behind. It reads the working sheet from the
// session and writes it through the window's file session; a signed record is printed and
// exported as the archive keeps it. What it opens, it hands to the window to show.
#pragma once

#include "sheets/document.h"
#include "sheets/sheet.h"
#include "sheets/sheet_session.h"

#include <QByteArray>
#include <QObject>
#include <QPageSize>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QPagedPaintDevice;

namespace ui {

class SheetArchive;
class SheetDialogs;
class SheetFileSession;

// The day, as a record dates a test.
std::string Today();
// A new sheet is dated today, as the command line dates one.
sheets::SheetDocument FreshDocument();

class SheetFilePart : public QObject
{
    Q_OBJECT
public:
    // What the part asks of the window that shows the sheet.
    class Host
    {
    public:
        // A document opened, restored or begun, with what the file session had to say; built
        // is its sheet when reading it built one already.
        virtual void Load(const sheets::SheetDocument& document, const QStringList& warnings,
                          std::optional<sheets::Sheet> built) = 0;
        // The focus on where the sheet goes on, as it was opened.
        virtual void GoOnReading() = 0;
        virtual void UpdateTitle() = 0;
        // A fault the technician should see without being stopped by it.
        virtual void SayInStatus(const QString& text) = 0;
        // The record the window shows, signed, if any.
        virtual std::optional<std::int64_t> SignedRecord() const = 0;

    protected:
        ~Host() = default;
    };

    SheetFilePart(Host& host, const sheets::SheetSession& session, SheetFileSession& files,
                  SheetArchive& archive, SheetDialogs& dialogs);

    // The part's commands, into the window's File menu.
    void FillMenu(QMenu* menu);

    // Offers to restore what windows that died left behind, then opens path when given and
    // nothing was restored.
    void Start(const QString& path);
    void NewSheet();
    bool OpenFile(const QString& path);
    bool Save();
    bool SaveTo(const QString& path);
    bool ExportHtml(const QString& path);
    bool ExportPdf(const QString& path);
    // Asks to save changes before they would be left; false to stay.
    bool MayLeave();
    // document into the recovery file; a fault is said in the status bar.
    void Keep(const sheets::SheetDocument& document);

    QPageSize::PageSizeId PageSize() const { return m_pageSize; }
    void SetPageSize(QPageSize::PageSizeId pageSize);

private:
    bool SaveAs();
    void OpenChosen();
    void ShowRecent();
    // Says the fault of an export to path, if any; true when it was written.
    bool Exported(const QString& path, const QString& fault);
    // The sheet on the device's pages; a signed record as the archive keeps it, with its number,
    // hashes and standing on every page. False, said, when the record cannot be read back.
    bool PrintShown(QPagedPaintDevice& device);
    // The PDF and the HTML of what PrintShown prints, or the empty array with fault said.
    QByteArray ShownPdf(QString& fault);
    QByteArray ShownHtml(QString& fault);
    // What shown gives, written whole to path: the empty text, or why it could not be.
    QString WriteShown(const QString& path, QByteArray (SheetFilePart::*shown)(QString&));
    // A path for an export, suggested in the sheet's folder under the record's name; empty
    // when the user cancels.
    QString ChooseExport(const QString& suffix, const QString& filter);
    void ExportHtmlChosen();
    void ExportPdfChosen();
    void PrintChosen();
    void PreviewChosen();

    Host& m_host;
    const sheets::SheetSession& m_session;
    SheetFileSession& m_files;
    SheetArchive& m_archive;
    SheetDialogs& m_dialogs;
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;
    QMenu* m_recentMenu = nullptr;
    QAction* m_a4 = nullptr;
    QAction* m_letter = nullptr;
};

} // namespace ui
