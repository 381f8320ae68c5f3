// The test-sheet window: a test sheet run at the bench. It shows the header form (form.h), the
// tables of what to set and what was read (tables.h), the point panel above them
// (point_panel.h) and the error chart beside them, and builds its menus from its three parts:
// File (file_part.h), Records (records_part.h) and Controller (controller_part.h). Every question
// goes through SheetDialogs.
//
// The working sheet is a SheetSession (sheets/sheet_session.h): the window shows it and hands
// it the technician's moves, and the parts talk to it too, asking of the window only what shows
// it. A reading only regrades; a setting rebuilds the sheet, and asks first when readings would
// be dropped by it; a setting the sheet cannot be built with is refused beside the form; a
// reading far from its point is entered once confirmed. Every change is written at once to the
// window's recovery file by its file session (ui/sheet_files/file_session.h).
#pragma once

#include "sheets/document.h"
#include "sheets/sheet_session.h"
#include "ui/sheet_files/archive.h"
#include "ui/sheet_files/file_session.h"
#include "ui/sheet_window/controller.h"
#include "ui/sheet_window/controller_part.h"
#include "ui/sheet_window/file_part.h"
#include "ui/sheet_window/records_part.h"
#include "ui/sheet_window/tables.h"

#include <QMainWindow>
#include <QPageSize>

#include <memory>

class QSvgWidget;
class QTimer;

namespace ui {

class SheetDialogs;
class SheetForm;
class SheetPointPanel;
class SheetRecordsView;
class SheetStore;
class SheetTables;

class SheetWindow : public QMainWindow,
                    private SheetFilePart::Host,
                    private SheetRecordsPart::Host,
                    private SheetControllerPart::Host
{
    Q_OBJECT
public:
    SheetWindow(SheetDialogs& dialogs, SheetStore& store, QWidget* parent = nullptr);
    ~SheetWindow() override;

    // Offers to restore what windows that died left behind, then opens path when given and
    // nothing was restored.
    void Start(const QString& path = {}) { m_filePart->Start(path); }

    // What the File menu's commands do, without their file choosers.
    void NewSheet() { m_filePart->NewSheet(); }
    bool OpenFile(const QString& path) { return m_filePart->OpenFile(path); }
    bool Save() { return m_filePart->Save(); }
    bool SaveTo(const QString& path) { return m_filePart->SaveTo(path); }
    bool ExportHtml(const QString& path) { return m_filePart->ExportHtml(path); }
    bool ExportPdf(const QString& path) { return m_filePart->ExportPdf(path); }
    void SetPageSize(QPageSize::PageSizeId pageSize) { m_filePart->SetPageSize(pageSize); }

    // The records archive. Signing keeps the sheet as a record and makes it read-only; a
    // record opened from the archive is read-only too. A correction starts from a signed
    // record, readings and all, and its signing supersedes it.
    bool SignAndArchive() { return m_recordsPart->SignAndArchive(); }
    bool CorrectSigned() { return m_recordsPart->CorrectSigned(); }
    bool OpenRecord(std::int64_t id) { return m_recordsPart->OpenRecord(id); }
    void ShowAircraftHistory() { m_recordsPart->ShowAircraftHistory(); }
    void ShowInstrumentHistory() { m_recordsPart->ShowInstrumentHistory(); }
    void ShowDueSoon() { m_recordsPart->ShowDueSoon(); }
    // The standing status of the sheet's aircraft, as records status gives it.
    void ShowAircraftStatus() { m_recordsPart->ShowAircraftStatus(); }
    void ChooseArchive() { m_recordsPart->ChooseArchive(); }
    // The record this window shows, signed, if any.
    std::optional<std::int64_t> SignedRecord() const override
    {
        return m_recordsPart->SignedRecord();
    }
    // The record the sheet will correct when it is signed, if any.
    std::optional<std::int64_t> Corrects() const { return m_recordsPart->Corrects(); }
    SheetArchive& Archive() { return m_archive; }
    // The list of records beside the window; none until one is shown.
    SheetRecordsView* RecordsView() const { return m_recordsPart->RecordsView(); }

    // The Controller menu: a pressure controller sets the row with the focus and the pressures
    // it held are kept with the row; a leak test is measured by it, an overspeed row ramped and
    // a vertical speed row's rate held.
    bool ConnectController(const ControllerChoice& choice)
    {
        return m_controllerPart->ConnectController(choice);
    }
    bool SetCurrentPoint() { return m_controllerPart->SetCurrentPoint(); }
    // The next row with a pressure to set gets the focus and is set.
    bool SetNextPoint() { return m_controllerPart->SetNextPoint(); }
    bool RunLeakTest() { return m_controllerPart->RunLeakTest(); }
    // An overspeed row's airspeed ramped until the warning is heard (WarningHeard, F9), and a
    // vertical speed row's rate held while the technician reads.
    bool RampAirspeed() { return m_controllerPart->RampAirspeed(); }
    void WarningHeard() { m_controllerPart->WarningHeard(); }
    bool HoldRate() { return m_controllerPart->HoldRate(); }
    bool VentController() { return m_controllerPart->VentController(); }
    void StopController() { m_controllerPart->StopController(); }
    void DisconnectController() { m_controllerPart->DisconnectController(); }
    SheetController* Controller() const { return m_controllerPart->Controller(); }

    const sheets::SheetDocument& Document() const { return m_session.Document(); }
    const sheets::SheetSession& Session() const { return m_session; }
    const QString& FilePath() const { return m_files.FilePath(); }
    bool IsModified() const { return m_files.IsModified(); }
    SheetTables* Tables() const { return m_tables; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the parts ask of the window.
    void Load(const sheets::SheetDocument& document, const QStringList& warnings,
              std::optional<sheets::Sheet> built) override;
    void LoadNew(const sheets::SheetDocument& document) override;
    bool MayLeave() override { return m_filePart->MayLeave(); }
    void EditRecord(const sheets::Record& record) override;
    void ShowSigned(bool isSigned) override;
    void SayInStatus(const QString& text) override;
    void UpdateTitle() override;
    // The focus on where the sheet goes on, scrolled into view, without counting it as a
    // change.
    void GoOnReading() override;
    // Marks the sheet changed and writes it to the recovery file.
    void KeepChange() override;
    std::optional<sheets::ReadingKey> CurrentRow() const override;
    void FocusPlace(const sheets::ReadingPlace& place) override;
    // The tables anew with what the controller put in the document, once no editor is open.
    void ShowControllerChange() override;

    // The session's sheet anew: tables, figures, chart, verdict; the form is the caller's to
    // show.
    void ShowSheet();
    void RecordEdited(const sheets::Record& record);
    // Asks before readings go, then takes the change as the form built it; false when nothing
    // changed.
    bool ChangeSettings(const sheets::SettingsChange& prepared);
    void ReadingTyped(const ReadingSlot& slot, const QString& text);
    // What is typed in a reading's editor reaches the recovery file before it is entered, so
    // that a kill loses nothing typed.
    void ReadingEditing(const ReadingSlot& slot, const QString& text);
    void KeepTypedReading();
    void EditorClosed();
    // Says beside the tables why the text typed at slot was not entered.
    void RefuseEntry(const ReadingSlot& slot, const QString& text, const sheets::Entry& entry);
    // The graded sheet's chart, overall verdict and focused point.
    void ShowGrades();
    // The focus moved: the panel follows it, and the document keeps a reading's place.
    void FocusMoved();

    SheetDialogs& m_dialogs;
    SheetFileSession m_files;
    SheetArchive m_archive;
    sheets::SheetSession m_session;
    bool m_placing = false; // the window, not the technician, is moving the focus

    // A reading typed in an open editor, and whether the recovery file holds it.
    struct EditorReading
    {
        ReadingSlot slot;
        QString text;
        bool kept = false;
    };
    std::optional<EditorReading> m_typing;
    QTimer* m_typingTimer = nullptr;
    bool m_controllerChangeWaiting = false;

    SheetPointPanel* m_panel = nullptr;
    SheetForm* m_form = nullptr;
    SheetTables* m_tables = nullptr;
    QSvgWidget* m_chart = nullptr;

    // After what they refer to, so that they go first.
    std::unique_ptr<SheetFilePart> m_filePart;
    std::unique_ptr<SheetRecordsPart> m_recordsPart;
    std::unique_ptr<SheetControllerPart> m_controllerPart;
};

} // namespace ui
