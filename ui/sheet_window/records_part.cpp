/*
 * Carries out the archive commands of the test-sheet window: it reads the session's sheet, asks
 * what it must through the dialogs, calls the archive and hands a sheet to be shown to the host.
 * Two optional ids carry the state: the signed record on show and the record that the sheet in
 * work corrects. Signing a correction turns the second into the first, and beginning one goes the
 * other way. FillMenu has to run before anything that reaches SetSigned, which uses two of the
 * actions made there without testing them. The list of records is one dialog, made when first
 * needed and filled anew for each command.
 */
#include "ui/sheet_window/records_part.h"

#include "sheets/changes.h"
#include "sheets/layout.h"
#include "ui/sheet_files/archive.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/file_part.h"
#include "ui/sheet_window/records_view.h"

#include <QAction>
#include <QMenu>

namespace ui {

namespace {

QString RecordName(std::int64_t id)
{
    return QStringLiteral("record ") + QString::number(id);
}

} // namespace

// Only references are kept, so the host, session, archive, dialogs and window must all outlive the
// part.
SheetRecordsPart::SheetRecordsPart(Host& host, sheets::SheetSession& session, SheetArchive& archive,
                                   SheetDialogs& dialogs, QWidget& window)
    : m_host(host), m_session(session), m_archive(archive), m_dialogs(dialogs), m_window(window)
{}

// Only the signing and correcting actions are kept in members, because SetSigned switches them
// with the state of the sheet. The others stay as they are made.
void SheetRecordsPart::FillMenu(QMenu* archive)
{
    m_sign = archive->addAction(QStringLiteral("&Sign and Archive..."), this,
                                &SheetRecordsPart::SignAndArchive);
    m_correct = archive->addAction(QStringLiteral("&Correct Signed Record"), this,
                                   &SheetRecordsPart::CorrectSigned);
    // No record is on show at the start, so there is nothing to correct until SetSigned gets an
    // id.
    m_correct->setEnabled(false);
    archive->addAction(QStringLiteral("&New Sheet from This One"), this,
                       &SheetRecordsPart::StartFromThis);
    archive->addSeparator();
    archive->addAction(QStringLiteral("&Aircraft History"), this,
                       &SheetRecordsPart::ShowAircraftHistory);
    archive->addAction(QStringLiteral("&Instrument History"), this,
                       &SheetRecordsPart::ShowInstrumentHistory);
    archive->addAction(QStringLiteral("Aircraft &Status"), this,
                       &SheetRecordsPart::ShowAircraftStatus);
    archive->addAction(QStringLiteral("&Due Soon"), this, &SheetRecordsPart::ShowDueSoon);
    archive->addSeparator();
    archive->addAction(QStringLiteral("Archive &Location..."), this,
                       &SheetRecordsPart::ChooseArchive);
}

// The correction is dropped first because SetSigned ends by updating the title. The other way
// round, TitleState would still answer " (correcting record 12)" at that moment.
void SheetRecordsPart::Forget()
{
    m_corrects.reset();
    SetSigned(std::nullopt);
}

// A signed record comes before a correction when both ids are set. The text begins with a space so
// that it can be put straight after a title, as in " (signed, record 12)".
QString SheetRecordsPart::TitleState() const
{
    if (m_signedRecord) {
        return QStringLiteral(" (signed, record ") + QString::number(*m_signedRecord) +
               QLatin1Char(')');
    }
    if (m_corrects) {
        return QStringLiteral(" (correcting record ") + QString::number(*m_corrects) +
               QLatin1Char(')');
    }
    return {};
}

// Grades and lays out both sheets the same way and compares the results, so the list covers graded
// figures as well as typed ones. The archived document gets a session of its own, which leaves
// m_session untouched. A record that cannot be read gives a sentence saying so, and the signing
// question is still asked.
QString SheetRecordsPart::ChangesAgainst(std::int64_t id)
{
    // A long list would push the question off the screen; the record's printout has it whole.
    constexpr std::size_t MostShown = 25;
    const ArchivedSheet archived = m_archive.Find(id);
    if (!archived.record) {
        return QStringLiteral("\n\nWhat it changes cannot be shown: ") + archived.error +
               QLatin1Char('.');
    }
    // The archived sheet goes first and the present one second, which is what makes a line read
    // "was -> is".
    const std::vector<sheets::SheetChange> changes =
        sheets::Changes(sheets::LayOut(sheets::SheetSession(archived.document).Graded()),
                        sheets::LayOut(m_session.Graded()));
    if (changes.empty()) {
        return QStringLiteral("\n\nIt changes nothing against ") + RecordName(id) +
               QLatin1Char('.');
    }
    QString text = QStringLiteral("\n\nWhat it changes against ") + RecordName(id) +
                   QStringLiteral(" (was -> is):");
    // With 30 changes the loop stops after 25 and the line below says "... and 5 more"; with
    // exactly 25 there is no such line.
    for (std::size_t i = 0; i < changes.size() && i < MostShown; ++i) {
        text += QStringLiteral("\n") + Text(sheets::ChangeLine(changes[i]));
    }
    if (changes.size() > MostShown) {
        text += QStringLiteral("\n... and ") + QString::number(changes.size() - MostShown) +
                QStringLiteral(" more (the printed correction lists them all).");
    }
    return text + QStringLiteral("\n");
}

// The one place that sets m_signedRecord, so that the session's mark, the host's form, the two
// actions and the title change together. Exactly one of signing and correcting is enabled
// afterwards. The id is stored first because TitleState reads it when the title is updated.
void SheetRecordsPart::SetSigned(std::optional<std::int64_t> id)
{
    m_signedRecord = id;
    m_session.MarkSigned(id.has_value());
    m_host.ShowSigned(id.has_value());
    m_sign->setEnabled(!id);
    m_correct->setEnabled(id.has_value());
    m_host.UpdateTitle();
}

// Asks everything before it writes anything: the technician, the reason for a correction, the
// reason for an overdue test set, then the final question. An empty answer or a refusal at any
// step returns false with the sheet and m_corrects as they were, so the signing can be started
// again. True means that the archive returned a record.
bool SheetRecordsPart::SignAndArchive()
{
    // The menu action is disabled by then, but the method is public and can be called without it.
    if (m_signedRecord) {
        m_dialogs.ShowError(QStringLiteral("This sheet is signed already, as ") +
                            RecordName(*m_signedRecord) +
                            QStringLiteral(". A mistake in it is put right by a correction: "
                                           "Records, Correct Signed Record."));
        return false;
    }
    // A name typed here stays in this local variable until the archive has signed, so a signing
    // that is broken off leaves no name in the sheet.
    QString technician = Text(m_session.Document().record.technician);
    if (technician.isEmpty()) {
        const std::optional<QString> typed =
            m_dialogs.AskText(QStringLiteral("The sheet names no technician. Who signs it?"), {});
        if (!typed || typed->trimmed().isEmpty()) {
            return false;
        }
        technician = typed->trimmed();
    }
    // Stays empty for a sheet that corrects nothing, and goes to the archive that way.
    QString reason;
    if (m_corrects) {
        const std::optional<QString> typed = m_dialogs.AskText(
            QStringLiteral("Why is ") + RecordName(*m_corrects) +
                QStringLiteral(" corrected? The reason is kept with the correction."),
            {});
        if (!typed || typed->trimmed().isEmpty()) {
            return false;
        }
        reason = typed->trimmed();
    }
    QString overdueReason;
    // The question is put only when there is a warning; otherwise overdueReason stays empty.
    if (const std::string warning = sheets::CalibrationWarning(m_session.Document().record);
        !warning.empty()) {
        const std::optional<QString> typed = m_dialogs.AskText(
            Text(warning) + QStringLiteral(" Why was this test set used? The reason is kept with "
                                           "the record, for the inspector."),
            {});
        if (!typed || typed->trimmed().isEmpty()) {
            return false;
        }
        overdueReason = typed->trimmed();
    }
    QString question = QStringLiteral("Sign the sheet as ") + technician +
                       QStringLiteral(" and keep it in the archive ") + m_archive.ShownLocation() +
                       QStringLiteral("?");
    // The archive is read here, before the question, so that the technician sees the differences
    // before agreeing to them.
    if (m_corrects) {
        question += QStringLiteral(" It corrects ") + RecordName(*m_corrects) +
                    QStringLiteral(", which stays in the archive, marked as superseded.") +
                    ChangesAgainst(*m_corrects);
    }
    question += QStringLiteral(" A signed record is never changed.");
    if (!m_dialogs.AskSign(question)) {
        return false;
    }
    // The document goes in as the session holds it, and the name goes beside it, since the sheet
    // itself may still name nobody.
    const SignedSheet signedSheet =
        m_archive.Sign(m_session.Document(), technician, m_corrects, reason, overdueReason);
    if (!signedSheet.record) {
        m_dialogs.ShowError(QStringLiteral("The sheet is not signed: ") + signedSheet.error +
                            QLatin1Char('.'));
        return false;
    }
    // Done before SetSigned, which has the host close the form to changes.
    if (m_session.Document().record.technician.empty()) {
        // The sheet as signed names who signed it.
        sheets::Record record = m_session.Document().record;
        record.technician = technician.toStdString();
        m_host.EditRecord(record);
    }
    const records::StoredRecord& record = *signedSheet.record;
    // The correction ends with its signing; otherwise Corrects() would go on naming the old
    // record.
    m_corrects.reset();
    SetSigned(record.id);
    m_dialogs.ShowInformation(
        QStringLiteral("Signed and kept as ") + RecordName(record.id) + QStringLiteral(" in ") +
        m_archive.ShownLocation() +
        (signedSheet.madeArchive ? QStringLiteral(", a new archive made for it") : QString()) +
        QStringLiteral(".\n\nDocument hash: ") + Text(record.contentHash) +
        QStringLiteral("\nChain head: ") + Text(record.chainHash) +
        QStringLiteral("\n\nNote the chain head outside the archive: \"velmora-cli records "
                       "verify --head\" with it shows whether any record up to this one was "
                       "changed since."));
    return true;
}

// Makes an editable copy of the signed sheet and remembers which record it corrects. The archive
// is not touched until SignAndArchive passes that id on.
bool SheetRecordsPart::CorrectSigned()
{
    if (!m_signedRecord) {
        return false;
    }
    // The id and the document are copied before the host is asked for anything, because loading a
    // sheet may replace the session's document and clear m_signedRecord.
    const std::int64_t corrected = *m_signedRecord;
    const sheets::SheetDocument document = m_session.Document();
    if (!m_host.MayLeave()) {
        return false;
    }
    m_host.LoadNew(document);
    // Set after LoadNew, since a Forget during the loading would empty it, and before KeepChange,
    // so that Corrects() already names the record when the recovery file is written.
    m_corrects = corrected;
    m_host.KeepChange();
    return true;
}

// The next sheet is worked out from the present one before the host may replace it. No record is
// noted in m_corrects: this is a new test and supersedes nothing.
void SheetRecordsPart::StartFromThis()
{
    const sheets::SheetDocument next = sheets::NextTestOf(m_session.Document(), Today());
    if (!m_host.MayLeave()) {
        return;
    }
    m_host.LoadNew(next);
}

// The present sheet is replaced only once the record has been found, so a failed search leaves it
// on show. An altered record is still loaded, marked signed and counted as opened; the message
// about it follows.
bool SheetRecordsPart::OpenRecord(std::int64_t id)
{
    if (!m_host.MayLeave()) {
        return false;
    }
    const ArchivedSheet archived = m_archive.Find(id);
    if (!archived.record) {
        m_dialogs.ShowError(QStringLiteral("Cannot open ") + RecordName(id) + QStringLiteral(": ") +
                            archived.error + QLatin1Char('.'));
        return false;
    }
    m_host.LoadNew(archived.document);
    // After LoadNew, so that the read-only state is put on the sheet just loaded.
    SetSigned(id);
    if (!archived.altered.isEmpty()) {
        // Shown, but never as if it could be trusted.
        m_dialogs.ShowError(QStringLiteral("ALTERED: ") + RecordName(id) +
                            QStringLiteral(" no longer matches what was signed: ") +
                            archived.altered +
                            QStringLiteral(". \"velmora-cli records verify\" names every change."));
    }
    return true;
}

// The window is the dialog's parent and deletes it. The signal is connected only when the dialog
// is made; connecting at each call would run OpenRecord several times for one click.
SheetRecordsView* SheetRecordsPart::MadeRecordsView()
{
    if (m_recordsView == nullptr) {
        m_recordsView = new SheetRecordsView(&m_window);
        connect(m_recordsView, &SheetRecordsView::OpenRecord, this, &SheetRecordsPart::OpenRecord);
    }
    return m_recordsView;
}

// When the archive cannot be read, a view already open keeps its rows. Otherwise show opens it and
// raise brings it forward if it was open behind another window.
void SheetRecordsPart::ShowHistory(const QString& title, const records::Filter& filter)
{
    const ListedRecords listed = m_archive.History(filter);
    if (!listed.error.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("The archive cannot be read: ") + listed.error +
                            QLatin1Char('.'));
        return;
    }
    SheetRecordsView* view = MadeRecordsView();
    view->ShowHistory(title, listed.records, listed.altered);
    view->show();
    view->raise();
}

void SheetRecordsPart::ShowAircraftHistory()
{
    if (m_session.Document().record.aircraft.empty()) {
        m_dialogs.ShowError(QStringLiteral("The sheet names no aircraft: type its registration "
                                           "in the form first."));
        return;
    }
    records::Filter filter;
    filter.aircraft = m_session.Document().record.aircraft;
    ShowHistory(QStringLiteral("Records of aircraft ") + Text(filter.aircraft), filter);
}

void SheetRecordsPart::ShowInstrumentHistory()
{
    if (m_session.Document().record.instrumentSerial.empty()) {
        m_dialogs.ShowError(QStringLiteral("The sheet names no instrument serial: type it in the "
                                           "form first."));
        return;
    }
    records::Filter filter;
    filter.serial = m_session.Document().record.instrumentSerial;
    ShowHistory(QStringLiteral("Records of instrument serial ") + Text(filter.serial), filter);
}

// The date is taken once, so the list and its title name the same day even when midnight passes
// between them.
void SheetRecordsPart::ShowDueSoon()
{
    const QString today = Text(Today());
    const ListedDue listed = m_archive.DueSoon(today);
    if (!listed.error.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("The archive cannot be read: ") + listed.error +
                            QLatin1Char('.'));
        return;
    }
    SheetRecordsView* view = MadeRecordsView();
    view->ShowDue(QStringLiteral("Tests failed, overdue or due within ") +
                      QString::number(DueSoonDays) + QStringLiteral(" days of ") + today,
                  listed.items, listed.altered);
    view->show();
    view->raise();
}

// As with the due list, one reading of the date serves both the query and the title.
void SheetRecordsPart::ShowAircraftStatus()
{
    if (m_session.Document().record.aircraft.empty()) {
        m_dialogs.ShowError(QStringLiteral("The sheet names no aircraft: type its registration "
                                           "in the form first."));
        return;
    }
    records::Filter subject;
    subject.aircraft = m_session.Document().record.aircraft;
    const QString today = Text(Today());
    const ListedStatus listed = m_archive.Status(subject, today);
    if (!listed.error.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("The archive cannot be read: ") + listed.error +
                            QLatin1Char('.'));
        return;
    }
    SheetRecordsView* view = MadeRecordsView();
    view->ShowStatus(QStringLiteral("Standing status of aircraft ") + Text(subject.aircraft) +
                         QStringLiteral(" on ") + today,
                     listed.page);
    view->show();
    view->raise();
}

// The present setting is offered for editing. No answer leaves the archive alone, while an empty
// text is an answer and is passed on as the wish for the default.
void SheetRecordsPart::ChooseArchive()
{
    const std::optional<QString> typed = m_dialogs.AskText(
        QStringLiteral("The archive to sign into: an SQLite file, or a shop's PostgreSQL "
                       "database as postgresql://USER@HOST/DATABASE or \"host=HOST "
                       "dbname=DATABASE user=USER\" (its password in ~/.pgpass). "
                       "Empty for the default: VELMORA_ARCHIVE when set, else this bench's own "
                       "file."),
        m_archive.Setting());
    if (!typed) {
        return;
    }
    // An empty fault means that the new location was taken, and then nothing is said.
    const QString fault = m_archive.SetLocation(*typed);
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("The archive is not changed: ") + fault +
                            QLatin1Char('.'));
    }
}

} // namespace ui
