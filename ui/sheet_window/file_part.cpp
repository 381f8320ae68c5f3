/*
 * Carries out the commands of the File menu and keeps the window, the file session, the archive
 * and the dialogs in step. A sheet comes in through Start, NewSheet or OpenFile, each ending in
 * Host::Load, and goes out through SaveTo. Print and export first ask the host for a signed
 * record: if there is one, its page is read from the archive, otherwise the graded working sheet
 * is used. NewSheet and OpenFile replace the sheet without asking, so the menu commands call
 * MayLeave before them. FillMenu has to run before SetPageSize or ShowRecent, which use the menu
 * and actions it makes.
 */
#include "ui/sheet_window/file_part.h"

#include "sheets/html_report.h"
#include "ui/printing/record_print.h"
#include "ui/printing/sheet_print.h"
#include "ui/sheet_files/archive.h"
#include "ui/sheet_files/file_session.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"

#include <QActionGroup>
#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>

namespace ui {

namespace {

// Names a record inside the error texts, as "record 12".
QString RecordName(std::int64_t id)
{
    return QStringLiteral("record ") + QString::number(id);
}

} // namespace

std::string Today()
{
    // The computer's local date as YYYY-MM-DD.
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

sheets::SheetDocument FreshDocument()
{
    sheets::SheetDocument document;
    document.record.date = Today();
    return document;
}

SheetFilePart::SheetFilePart(Host& host, const sheets::SheetSession& session,
                             SheetFileSession& files, SheetArchive& archive, SheetDialogs& dialogs)
    : m_host(host), m_session(session), m_files(files), m_archive(archive), m_dialogs(dialogs)
{}

void SheetFilePart::FillMenu(QMenu* file)
{
    // NewSheet itself does not ask, so the command must.
    file->addAction(QStringLiteral("&New"), QKeySequence::New, this, [this] {
        if (MayLeave()) {
            NewSheet();
        }
    });
    file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this,
                    &SheetFilePart::OpenChosen);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    // The list is built each time the submenu opens, so it follows files opened or saved since.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &SheetFilePart::ShowRecent);
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &SheetFilePart::Save);
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
                    &SheetFilePart::SaveAs);
    file->addSeparator();
    file->addAction(QStringLiteral("Export &HTML..."), this, &SheetFilePart::ExportHtmlChosen);
    file->addAction(QStringLiteral("Export P&DF..."), this, &SheetFilePart::ExportPdfChosen);
    file->addAction(QStringLiteral("Print Pre&view..."), this, &SheetFilePart::PreviewChosen);
    file->addAction(QStringLiteral("&Print..."), QKeySequence::Print, this,
                    &SheetFilePart::PrintChosen);
    QMenu* paper = file->addMenu(QStringLiteral("Pa&per"));
    // An action group is exclusive by default: checking one paper unchecks the other.
    auto* papers = new QActionGroup(paper);
    m_a4 = paper->addAction(QStringLiteral("A4"), this, [this] { SetPageSize(QPageSize::A4); });
    m_letter = paper->addAction(QStringLiteral("Letter"), this,
                                [this] { SetPageSize(QPageSize::Letter); });
    for (QAction* action : {m_a4, m_letter}) {
        action->setCheckable(true);
        papers->addAction(action);
    }
    // Matches the initial value of m_pageSize; the two must change together.
    m_a4->setChecked(true);
}

void SheetFilePart::SetPageSize(QPageSize::PageSizeId pageSize)
{
    // Sets the tick when the size comes from code and not from a click. setChecked does not emit
    // triggered, so this does not call back into SetPageSize.
    m_pageSize = pageSize;
    (pageSize == QPageSize::Letter ? m_letter : m_a4)->setChecked(true);
}

// Goes through the sheets left behind one by one until one is restored. A path given at start is
// passed over when a restore succeeded, and a path that cannot be opened is reported and then
// treated as if none had been given.
void SheetFilePart::Start(const QString& path)
{
    bool restored = false;
    for (const Orphan& orphan : m_files.Orphans()) {
        if (restored) {
            break; // one window restores one sheet; the others stay for the next start
        }
        const RestoreAnswer answer = m_dialogs.OfferRestore(SheetFileSession::RestoreOffer(orphan));
        if (answer == RestoreAnswer::Later) {
            // Nothing is done to this one, and the next one is offered.
            continue;
        }
        if (answer == RestoreAnswer::Discard) {
            m_files.DiscardOrphan(orphan);
            continue;
        }
        const OpenedSheet sheet = m_files.Restore(orphan);
        if (!sheet.document) {
            m_dialogs.ShowError(sheet.error);
            // A sheet that cannot be read back does not end the round: the error is shown and the
            // remaining ones are still offered.
            continue;
        }
        // The restore itself succeeded, so this is only a notice in the status bar and the sheet
        // is loaded all the same.
        if (!sheet.recoveryFault.isEmpty()) {
            m_host.SayInStatus(QStringLiteral("The recovery file cannot be written: ") +
                               sheet.recoveryFault);
        }
        m_host.Load(*sheet.document, sheet.warnings, sheet.built);
        restored = true;
    }
    // Runs once after the loop, however it ended, and so also for sheets that were put off or
    // never reached.
    m_files.ReleaseOrphans();
    if (!restored && !path.isEmpty() && OpenFile(path)) {
        return;
    }
    // Reached with nothing restored and no file opened: the sheet already in the window stays, and
    // the focus goes to where it continues.
    if (!restored) {
        m_host.GoOnReading();
    }
}

void SheetFilePart::NewSheet()
{
    // The file session starts afresh before the window loads, so that what Load triggers already
    // meets the new sheet's file state.
    m_files.StartNew();
    m_host.Load(FreshDocument(), {}, std::nullopt);
}

bool SheetFilePart::OpenFile(const QString& path)
{
    const OpenedSheet sheet = m_files.Open(path);
    if (!sheet.document) {
        m_dialogs.ShowError(sheet.error);
        // Load has not been called, so the window goes on showing the sheet it had.
        return false;
    }
    m_host.Load(*sheet.document, sheet.warnings, sheet.built);
    return true;
}

void SheetFilePart::Keep(const sheets::SheetDocument& document)
{
    const QString fault = m_files.KeepUnsavedChange(document);
    if (!fault.isEmpty()) {
        m_host.SayInStatus(QStringLiteral("The recovery file cannot be written: ") + fault);
    }
    // Done with or without a fault, as the sheet has changed either way.
    m_host.UpdateTitle();
}

bool SheetFilePart::MayLeave()
{
    if (!m_files.IsModified()) {
        return true;
    }
    switch (m_dialogs.AskSaveChanges(QStringLiteral("The sheet \"") + m_files.ShownName() +
                                     QStringLiteral("\" has changes that are not saved. Save "
                                                    "them?"))) {
    case SaveAnswer::Save:
        // The answer is whether the save went through. A cancelled file chooser or a failed write
        // therefore keeps the user on the sheet instead of losing the changes.
        return Save();
    case SaveAnswer::Discard:
        // Only gives leave to go on; nothing is dropped here, the caller replaces the sheet.
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool SheetFilePart::Save()
{
    // A sheet that has no file yet goes through the chooser.
    return m_files.FilePath().isEmpty() ? SaveAs() : SaveTo(m_files.FilePath());
}

bool SheetFilePart::SaveAs()
{
    QString path = m_dialogs.ChooseSaveFile(
        m_files.SuggestedPath(m_session.Document(), SheetSuffix), SheetFileFilter());
    if (path.isEmpty()) {
        return false;
    }
    // A bare name gets the sheet suffix, while a name that already has an ending, such as
    // "test.txt", is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += SheetSuffix;
    }
    return SaveTo(path);
}

bool SheetFilePart::SaveTo(const QString& path)
{
    // An empty question means there is nothing to ask. Checked here and not in Save, so that a
    // path from the chooser passes the same test.
    const QString question = m_files.OverwriteQuestion(path);
    if (!question.isEmpty() && !m_dialogs.AskOverwrite(question)) {
        return false;
    }
    const SavedSheet saved = m_files.SaveTo(path, m_session.Document());
    if (!saved.saved) {
        m_dialogs.ShowError(saved.error);
        return false;
    }
    // Warnings come with a save that succeeded, so they are shown without changing the result.
    for (const QString& warning : saved.warnings) {
        m_dialogs.ShowWarning(warning);
    }
    m_host.UpdateTitle();
    return true;
}

void SheetFilePart::OpenChosen()
{
    // Asked before the chooser opens. As MayLeave drops nothing itself, answering Discard and then
    // cancelling the chooser leaves the sheet as it was.
    if (!MayLeave()) {
        return;
    }
    const QString path = m_dialogs.ChooseOpenFile(m_files.Folder());
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

void SheetFilePart::ShowRecent()
{
    m_recentMenu->clear();
    for (const QString& path : m_files.RecentFiles()) {
        // The path is captured by value, since the loop's reference is gone by the time the entry
        // is clicked.
        m_recentMenu->addAction(path, this, [this, path] {
            if (MayLeave()) {
                OpenFile(path);
            }
        });
    }
    if (m_recentMenu->isEmpty()) {
        m_recentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    }
}

bool SheetFilePart::ExportHtml(const QString& path)
{
    // WriteShown builds and writes the bytes and hands back a fault text; Exported turns that text
    // into a message and a bool. The PDF export differs only in the function it passes.
    return Exported(path, WriteShown(path, &SheetFilePart::ShownHtml));
}

bool SheetFilePart::ExportPdf(const QString& path)
{
    return Exported(path, WriteShown(path, &SheetFilePart::ShownPdf));
}

bool SheetFilePart::Exported(const QString& path, const QString& fault)
{
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("Could not export \"") + QFileInfo(path).fileName() +
                            QStringLiteral("\": ") + fault + QLatin1Char('.'));
        return false;
    }
    return true;
}

bool SheetFilePart::PrintShown(QPagedPaintDevice& device)
{
    const std::optional<std::int64_t> shown = m_host.SignedRecord();
    if (!shown) {
        // No signed record is shown, so the working sheet is printed as it is graded now.
        PrintReport(m_session.Graded(), device);
        return true;
    }
    const PagedRecord paged = m_archive.Page(*shown);
    if (!paged.page) {
        // Never printed as a bare sheet: without its standing, a record superseded, altered or
        // failed would read as one to trust.
        m_dialogs.ShowError(QStringLiteral("Cannot print ") + RecordName(*shown) +
                            QStringLiteral(": ") + paged.error + QLatin1Char('.'));
        return false;
    }
    PrintRecord(*paged.page, device);
    return true;
}

QByteArray SheetFilePart::ShownPdf(QString& fault)
{
    const std::optional<std::int64_t> shown = m_host.SignedRecord();
    // The same choice as in PrintShown, but a failure is handed back in fault and not shown, so
    // that Exported can say it once with the file's name.
    if (!shown) {
        return PdfReport(m_session.Graded(), m_pageSize);
    }
    const PagedRecord paged = m_archive.Page(*shown);
    if (!paged.page) {
        fault = QStringLiteral("cannot read ") + RecordName(*shown) + QStringLiteral(" back: ") +
                paged.error;
        return {};
    }
    return PdfRecord(*paged.page, m_pageSize);
}

QByteArray SheetFilePart::ShownHtml(QString& fault)
{
    const std::optional<std::int64_t> shown = m_host.SignedRecord();
    if (!shown) {
        return QByteArray::fromStdString(sheets::HtmlReport(m_session.Graded()));
    }
    const PagedRecord paged = m_archive.Page(*shown);
    if (!paged.page) {
        fault = QStringLiteral("cannot read ") + RecordName(*shown) + QStringLiteral(" back: ") +
                paged.error;
        return {};
    }
    return QByteArray::fromStdString(records::RecordHtml(*paged.page));
}

QString SheetFilePart::WriteShown(const QString& path, QByteArray (SheetFilePart::*shown)(QString&))
{
    QString fault;
    // The bytes have to be made before fault is looked at, as this call is what sets it.
    const QByteArray bytes = (this->*shown)(fault);
    // An empty fault is the only sign of success, since the bytes are empty after a failure. On a
    // fault nothing is written, so a file already at path is left alone.
    return fault.isEmpty() ? WriteWhole(path, bytes) : fault;
}

QString SheetFilePart::ChooseExport(const QString& suffix, const QString& filter)
{
    return m_dialogs.ChooseSaveFile(m_files.SuggestedPath(m_session.Document(), suffix), filter);
}

void SheetFilePart::ExportHtmlChosen()
{
    const QString path =
        ChooseExport(QStringLiteral(".html"), QStringLiteral("HTML report (*.html)"));
    if (!path.isEmpty()) {
        ExportHtml(path);
    }
}

void SheetFilePart::ExportPdfChosen()
{
    const QString path = ChooseExport(QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty()) {
        ExportPdf(path);
    }
}

void SheetFilePart::PrintChosen()
{
    QPrinter printer;
    // Puts the paper from the menu into the print dialog as its starting value. A different paper
    // picked there holds for this printout only, because m_pageSize is not changed.
    printer.setPageSize(QPageSize(m_pageSize));
    if (m_dialogs.SetUpPrinter(printer)) {
        PrintShown(printer);
    }
}

void SheetFilePart::PreviewChosen()
{
    QPrinter printer;
    printer.setPageSize(QPageSize(m_pageSize));
    // PrintShown runs for each rendering the preview asks for, and reads the sheet or record anew
    // each time.
    m_dialogs.Preview(printer, [this](QPrinter* device) { PrintShown(*device); });
}

} // namespace ui
