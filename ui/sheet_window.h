// The test-sheet window: a test sheet run at the bench. The header form holds the record and the
// settings; below it each section is a table of what to set and what was read (sheet_tables.h);
// above it, always in view, the pressure to set for the focused point in large type and the
// sheet's overall verdict; beside it, the error chart. Every change is written at once to this
// window's recovery file (sheet_store.h), and every question goes through SheetDialogs.
//
// The window keeps one SheetDocument, what is typed, and the sheet built and graded from it.
// A reading only regrades; a setting rebuilds the sheet, and asks first when readings would be
// dropped by it; a setting the sheet cannot be built with is refused beside the form.
#pragma once

#include "sheets/sheet.h"
#include "sheets/sheet_file.h"

#include <QMainWindow>
#include <QPageSize>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSvgWidget;

namespace ui {

class SheetDialogs;
class SheetStore;
class SheetTables;
struct ReadingSlot;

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

    const sheets::SheetDocument& Document() const { return m_document; }
    const sheets::Sheet& Graded() const { return m_sheet; }
    const QString& FilePath() const { return m_filePath; }
    bool IsModified() const { return m_modified; }
    SheetTables* Tables() const { return m_tables; }
    QPageSize::PageSizeId PageSize() const { return m_pageSize; }
    void SetPageSize(QPageSize::PageSizeId pageSize);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeForm();
    QLineEdit* AddField(QWidget* parent, const QString& name, const QString& spoken,
                        const QString& placeholder = {});
    void MakeMenus();

    // Asks to save changes before they would be left; false to stay.
    bool MayLeave();
    bool SaveAs();
    void OpenChosen();
    // A path for an export, suggested in the home folder under the sheet's name; empty when
    // the user cancels.
    QString ChooseExport(const QString& suffix, const QString& filter);
    void ExportHtmlChosen();
    void ExportPdfChosen();
    void PrintChosen();
    void PreviewChosen();
    void ShowRecent();

    void LoadDocument(const sheets::SheetDocument& document, const QString& path,
                      const QByteArray& diskBytes, bool modified);
    // A new document whose sheet builds: tables anew, figures, chart, verdict.
    void ShowDocument(const sheets::SheetDocument& document);
    void FillForm();
    void RecordEdited();
    void SettingEdited();
    void KindChosen(int index);
    bool ChangeSettings(sheets::SheetDocument next);
    void ReadingTyped(const ReadingSlot& slot, const QString& text);
    void Changed();
    // The built sheet graded afresh from the document's readings.
    void GradeReadings();
    void Regraded();
    void ShowPointPanel();
    void FocusNextReading();
    void ShowSettingsMessage(const QString& text);
    void UpdateTitle();
    QString ShownName() const;

    SheetDialogs& m_dialogs;
    SheetStore& m_store;
    sheets::SheetDocument m_document;
    sheets::Sheet m_built; // without readings
    sheets::Sheet m_sheet; // graded
    QString m_filePath;
    QByteArray m_diskBytes; // the file as this window read or wrote it last
    bool m_modified = false;
    std::optional<sheets::SheetKind> m_wantedKind; // a kind whose settings are still refused
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;

    QLineEdit* m_aircraft = nullptr;
    QLineEdit* m_instrument = nullptr;
    QLineEdit* m_testSet = nullptr;
    QLineEdit* m_technician = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_headHeight = nullptr;
    QLineEdit* m_hoseTemperature = nullptr;
    QLineEdit* m_setUncertainty = nullptr;
    QWidget* m_altimeterRow = nullptr;
    QLineEdit* m_maxAltitude = nullptr;
    QLineEdit* m_baroRange = nullptr;
    QWidget* m_leakRow = nullptr;
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_testAltitude = nullptr;
    QLineEdit* m_cabinDifferential = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_setLeak = nullptr;
    QLineEdit* m_loss = nullptr;
    QWidget* m_airspeedRow = nullptr;
    QLineEdit* m_points = nullptr;
    QLineEdit* m_airspeedAltitude = nullptr;
    QLineEdit* m_tolerances = nullptr;
    QLabel* m_settingsMessage = nullptr;

    QLabel* m_pressureToSet = nullptr;
    QLabel* m_pointDetail = nullptr;
    QLabel* m_overall = nullptr;
    QScrollArea* m_scroll = nullptr;
    SheetTables* m_tables = nullptr;
    QSvgWidget* m_chart = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_a4 = nullptr;
    QAction* m_letter = nullptr;
    bool m_filling = false;
};

} // namespace ui
