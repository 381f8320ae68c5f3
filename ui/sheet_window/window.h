// The test-sheet window: a test sheet run at the bench. It wires together the header form
// (form.h), the tables of what to set and what was read (tables.h), the point panel above them
// (point_panel.h), the error chart beside them, and the file session
// (ui/sheet_files/file_session.h) that opens, saves, locks and recovers; every question goes
// through SheetDialogs.
//
// The working sheet is a SheetSession (sheets/sheet_session.h): the window shows it and hands
// it the technician's moves. A reading only regrades; a setting rebuilds the sheet, and asks
// first when readings would be dropped by it; a setting the sheet cannot be built with is
// refused beside the form; a reading far from its point is entered once confirmed. Every change
// is written at once to the window's recovery file.
#pragma once

#include "sheets/document.h"
#include "sheets/sheet_session.h"
#include "ui/sheet_files/archive.h"
#include "ui/sheet_files/file_session.h"
#include "ui/sheet_window/controller.h"
#include "ui/sheet_window/tables.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPageSize>

class QAction;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QSvgWidget;
class QTimer;

namespace ui {

class SheetDialogs;
class SheetForm;
class SheetPointPanel;
class SheetRecordsView;
class SheetStore;
class SheetTables;

class SheetWindow : public QMainWindow
{
    Q_OBJECT
public:
    SheetWindow(SheetDialogs& dialogs, SheetStore& store, QWidget* parent = nullptr);
    ~SheetWindow() override;

    // Offers to restore what windows that died left behind, then opens path when given and
    // nothing was restored.
    void Start(const QString& path = {});

    // What the menu's commands do, without their file choosers.
    void NewSheet();
    bool OpenFile(const QString& path);
    bool Save();
    bool SaveTo(const QString& path);
    bool ExportHtml(const QString& path);
    bool ExportPdf(const QString& path);

    // The records archive. Signing keeps the sheet as a record and makes it read-only; a
    // record opened from the archive is read-only too. A correction starts from a signed
    // record, readings and all, and its signing supersedes it.
    bool SignAndArchive();
    bool CorrectSigned();
    // A new sheet for the next test of the same instrument: the record and the settings of
    // this one, dated today, without readings.
    void StartFromThis();
    bool OpenRecord(std::int64_t id);
    void ShowAircraftHistory();
    void ShowInstrumentHistory();
    void ShowDueSoon();
    // The standing status of the sheet's aircraft, as records status gives it.
    void ShowAircraftStatus();
    void ChooseArchive();
    // The record this window shows, signed, if any.
    std::optional<std::int64_t> SignedRecord() const { return m_signedRecord; }
    // The record the sheet will correct when it is signed, if any.
    std::optional<std::int64_t> Corrects() const { return m_corrects; }
    SheetArchive& Archive() { return m_archive; }
    // The list of records beside the window; none until one is shown.
    SheetRecordsView* RecordsView() const { return m_recordsView; }

    // The Controller menu: a pressure controller sets the row with the focus (static; an
    // airspeed row's total pressure too) and the pressures it held are kept with the row; a
    // leak test is measured by it, its two readings filled in as altitudes.
    bool ConnectController(const ControllerChoice& choice);
    bool SetCurrentPoint();
    // The next row with a pressure to set gets the focus and is set.
    bool SetNextPoint();
    bool RunLeakTest();
    bool VentController();
    void StopController();
    void DisconnectController();
    SheetController* Controller() const { return m_controller; }

    // The day, as a record dates a test.
    static std::string Today();

    const sheets::SheetDocument& Document() const { return m_session.Document(); }
    const sheets::SheetSession& Session() const { return m_session; }
    const QString& FilePath() const { return m_files.FilePath(); }
    bool IsModified() const { return m_files.IsModified(); }
    SheetTables* Tables() const { return m_tables; }
    QPageSize::PageSizeId PageSize() const { return m_pageSize; }
    void SetPageSize(QPageSize::PageSizeId pageSize);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MakeMenus();

    // Asks to save changes before they would be left; false to stay.
    bool MayLeave();
    bool SaveAs();
    void OpenChosen();
    // Says the fault of an export to path, if any; true when it was written.
    bool Exported(const QString& path, const QString& fault);
    // The sheet on the device's pages; a signed record as the archive keeps it, with its number,
    // hashes and standing on every page. False, said, when the record cannot be read back.
    bool PrintShown(QPagedPaintDevice& device);
    // The PDF and the HTML of what PrintShown prints, or the empty array with fault said.
    QByteArray ShownPdf(QString& fault);
    QByteArray ShownHtml(QString& fault);
    // What shown gives, written whole to path: the empty text, or why it could not be.
    QString WriteShown(const QString& path, QByteArray (SheetWindow::*shown)(QString&));
    // What the sheet changes against record id, said before a correction is signed.
    QString ChangesAgainst(std::int64_t id);
    // A path for an export, suggested in the sheet's folder under the record's name; empty
    // when the user cancels.
    QString ChooseExport(const QString& suffix, const QString& filter);
    void ExportHtmlChosen();
    void ExportPdfChosen();
    void PrintChosen();
    void PreviewChosen();
    void ShowRecent();
    // id: the record this window shows, read-only; none: the sheet is open to work on.
    void SetSigned(std::optional<std::int64_t> id);
    void ShowHistory(const QString& title, const records::Filter& filter);
    SheetRecordsView* MadeRecordsView();

    void MakeControllerMenu();
    void UpdateControllerActions();
    void ShowControllerState(const QString& state);
    void ConnectChosen();
    controller::PressureUnit ControllerUnit() const;
    // The highest airspeed the Connect dialog offers: the sheet's highest and a margin.
    double MaxAirspeedFor() const;
    bool HasReading(const sheets::ReadingKey& key) const;
    std::optional<sheets::ReadingKey> CurrentRow() const;
    // A signed sheet takes nothing from the controller: says so, and true then.
    bool RefusedToController();
    void ShowMeasured(bool pitot, double pressure, bool inLimits);
    void RowHeld(const sheets::ReadingKey& key, const RowPressures& measured);
    void ShowHolding(double staticPressure, double pitotPressure, bool inLimits);
    void LeakMeasured(const sheets::ReadingKey& key, double held, double start, double end);
    void ControllerFailed(const QString& message, bool lost);
    // The tables anew with what the controller put in the document, once no editor is open.
    void ShowControllerChange();

    // A document just opened, restored or begun, with what the file session had to say; built
    // is its sheet when reading it built one already.
    void LoadDocument(const sheets::SheetDocument& document, const QStringList& warnings,
                      std::optional<sheets::Sheet> built = std::nullopt);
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
    void ShowFocusedPoint();
    // The focus on where the sheet goes on, scrolled into view, without counting it as a
    // change.
    void GoOnReading();
    // The focus moved: the panel follows it, and the document keeps a reading's place.
    void FocusMoved();
    // Marks the sheet changed and writes it to the recovery file.
    void KeepUnsavedChange();
    // The same with document, the window's own with what is on its way into it.
    void KeepDocument(const sheets::SheetDocument& document);
    void UpdateTitle();

    SheetDialogs& m_dialogs;
    SheetFileSession m_files;
    SheetArchive m_archive;
    std::optional<std::int64_t> m_signedRecord;
    std::optional<std::int64_t> m_corrects;
    sheets::SheetSession m_session;
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;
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

    SheetPointPanel* m_panel = nullptr;
    SheetForm* m_form = nullptr;
    SheetTables* m_tables = nullptr;
    QSvgWidget* m_chart = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_sign = nullptr;
    QAction* m_correct = nullptr;
    SheetRecordsView* m_recordsView = nullptr;
    SheetController* m_controller = nullptr;
    ControllerChoice m_controllerChoice;
    QString m_controllerName;
    bool m_controllerChangeWaiting = false;
    QLabel* m_controllerState = nullptr;
    std::optional<sheets::ReadingKey> m_lastSetRow; // F6 moves on from it
    bool m_heldOutOfLimitsSaid = false;
    QAction* m_connectAction = nullptr;
    QAction* m_setAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_leakAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_ventAction = nullptr;
    QAction* m_disconnectAction = nullptr;
    QAction* m_a4 = nullptr;
    QAction* m_letter = nullptr;
};

} // namespace ui
