// The test-sheet window's Records menu: signing into the archive, corrections, the next test
// from a signed one, the histories, the aircraft's status and the due list. It signs what the
// session holds and marks the session signed; the sheet it starts or opens from the archive it
// hands to the window to show.
#pragma once

#include "records/archive.h"
#include "sheets/document.h"
#include "sheets/sheet_session.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace ui {

class SheetArchive;
class SheetDialogs;
class SheetRecordsView;

class SheetRecordsPart : public QObject
{
    Q_OBJECT
public:
    // What the part asks of the window that shows the sheet.
    class Host
    {
    public:
        // Asks to save changes before they would be left; false to stay.
        virtual bool MayLeave() = 0;
        // document shown from its start as a new sheet, in no file yet.
        virtual void LoadNew(const sheets::SheetDocument& document) = 0;
        // The record changed by signing: shown in the form and kept.
        virtual void EditRecord(const sheets::Record& record) = 0;
        // A signed sheet is looked at, not worked on: the form and the tables take nothing.
        virtual void ShowSigned(bool isSigned) = 0;
        // Marks the sheet changed and writes it to the recovery file.
        virtual void KeepChange() = 0;
        virtual void UpdateTitle() = 0;

    protected:
        ~Host() = default;
    };

    // window: the parent of the list of records.
    SheetRecordsPart(Host& host, sheets::SheetSession& session, SheetArchive& archive,
                     SheetDialogs& dialogs, QWidget& window);

    // The part's commands, into the window's Records menu.
    void FillMenu(QMenu* menu);

    // A document opened, restored or begun is worked on: no record shown, none corrected.
    void Forget();
    // Signing keeps the sheet as a record and makes it read-only; a record opened from the
    // archive is read-only too. A correction starts from a signed record, readings and all, and
    // its signing supersedes it.
    bool SignAndArchive();
    bool CorrectSigned();
    // A new sheet for the next test of the same instrument: the record and the settings of this
    // one, dated today, without readings.
    void StartFromThis();
    bool OpenRecord(std::int64_t id);
    void ShowAircraftHistory();
    void ShowInstrumentHistory();
    void ShowDueSoon();
    // The standing status of the sheet's aircraft, as records status gives it.
    void ShowAircraftStatus();
    void ChooseArchive();

    std::optional<std::int64_t> SignedRecord() const { return m_signedRecord; }
    std::optional<std::int64_t> Corrects() const { return m_corrects; }
    // What the title says of the record: signed, or correcting one; empty for neither.
    QString TitleState() const;
    SheetRecordsView* RecordsView() const { return m_recordsView; }

private:
    // id: the record this window shows, read-only; none: the sheet is open to work on.
    void SetSigned(std::optional<std::int64_t> id);
    // What the sheet changes against record id, said before a correction is signed.
    QString ChangesAgainst(std::int64_t id);
    void ShowHistory(const QString& title, const records::Filter& filter);
    SheetRecordsView* MadeRecordsView();

    Host& m_host;
    sheets::SheetSession& m_session;
    SheetArchive& m_archive;
    SheetDialogs& m_dialogs;
    QWidget& m_window;
    std::optional<std::int64_t> m_signedRecord;
    std::optional<std::int64_t> m_corrects;
    QAction* m_sign = nullptr;
    QAction* m_correct = nullptr;
    SheetRecordsView* m_recordsView = nullptr;
};

} // namespace ui
