/*
 * Runs the window in which one test sheet is filled in, graded, saved and printed. m_document
 * holds what was typed, m_built is the sheet built from its settings, and m_sheet is a copy of
 * m_built graded with the readings, which the tables, chart, exports and printer show. A changed
 * setting rebuilds everything through ChangeSettings and ShowDocument, while a reading only
 * regrades through ReadingTyped. Both end in Changed, which marks the sheet modified and writes
 * the recovery file. LoadDocument replaces the sheet, and the menu commands that lead to it ask
 * MayLeave first.
 */
#include "ui/sheet_window.h"

#include "core/number_text.h"
#include "core/units.h"
#include "sheets/chart.h"
#include "sheets/grading.h"
#include "sheets/html_report.h"
#include "sheets/published_tables.h"
#include "sheets/readings.h"
#include "sheets/set_points.h"
#include "ui/accessibility.h"
#include "ui/sheet_dialogs.h"
#include "ui/sheet_looks.h"
#include "ui/sheet_names.h"
#include "ui/sheet_print.h"
#include "ui/sheet_store.h"
#include "ui/sheet_tables.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

namespace {

// Passes the size along, so the view needs no terminating zero.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString Number(double value)
{
    return Text(core::NumberText(value));
}

// A missing value becomes an empty box, which NumberFrom reads back as missing when the value is
// not required.
QString Optional(const std::optional<double>& value)
{
    return value ? Number(*value) : QString();
}

// A fault in one of the form's boxes, said to the user.
struct FormFault
{
    // A whole sentence, shown as it stands in the settings message.
    QString text;
};

// With required set, the result always holds a value, because an empty box throws instead. Callers
// rely on that and dereference without a test.
std::optional<double> NumberFrom(const QString& typed, const QString& what, bool required)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        if (required) {
            throw FormFault{QStringLiteral("Give the ") + what + QLatin1Char('.')};
        }
        return std::nullopt;
    }
    const std::optional<double> value = core::StrictNumber(Utf8(text));
    // The finite test keeps infinity and NaN out of the settings, whatever the number reader lets
    // through.
    if (!value || !std::isfinite(*value)) {
        throw FormFault{QStringLiteral("The ") + what + QStringLiteral(" \"") + text +
                        QStringLiteral("\" is not a number.")};
    }
    return value;
}

std::optional<double> NumberIn(const QLineEdit* box, const QString& what, bool required)
{
    return NumberFrom(box->text(), what, required);
}

// Gives an empty list for an empty text, and skips an empty part between two commas: "60,,80"
// gives 60 and 80. The name in what is singular, since the message about too many adds the "s".
std::vector<double> NumbersIn(const QString& text, const QString& what)
{
    std::vector<double> numbers;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<double> value = core::StrictNumber(Utf8(item.trimmed()));
        if (!value || !std::isfinite(*value)) {
            throw FormFault{QStringLiteral("The ") + what + QStringLiteral(" \"") + item.trimmed() +
                            QStringLiteral("\" is not a number; separate numbers by commas.")};
        }
        numbers.push_back(*value);
        // Tested after each number, so an overlong list stops at the first one past the limit.
        if (numbers.size() > sheets::MostAirspeedPoints) {
            throw FormFault{QStringLiteral("Give at most ") +
                            QString::number(sheets::MostAirspeedPoints) + QLatin1Char(' ') + what +
                            QStringLiteral("s.")};
        }
    }
    return numbers;
}

// "0: 3, 150: 4": each tolerance from its speed up; a lone number holds from 0.
std::vector<sheets::ToleranceStep> TolerancesIn(const QString& text)
{
    std::vector<sheets::ToleranceStep> steps;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString what = QStringLiteral("tolerance");
        // The text "3" becomes the single step {0, 3}, while "0: 3, 150: 4" becomes {0, 3} and
        // {150, 4} in the order typed.
        if (parts.size() == 1) {
            steps.push_back({0.0, *NumberFrom(parts[0], what, true)});
        } else if (parts.size() == 2) {
            // Both halves are required, so "150:" is refused instead of being taken as a tolerance
            // of zero.
            const double from = *NumberFrom(parts[0], QStringLiteral("tolerance's speed"), true);
            steps.push_back({from, *NumberFrom(parts[1], what, true)});
        } else {
            throw FormFault{QStringLiteral("Give the tolerances as speed: tolerance, e.g. "
                                           "\"0: 3, 150: 4\".")};
        }
        if (steps.size() > sheets::MostAirspeedPoints) {
            throw FormFault{QStringLiteral("Give fewer tolerance steps.")};
        }
    }
    return steps;
}

// Writes the steps in the form TolerancesIn reads. A tolerance typed as a lone "3" therefore comes
// back into its box as "0: 3".
QString TolerancesText(const std::vector<sheets::ToleranceStep>& steps)
{
    QStringList items;
    for (const sheets::ToleranceStep& step : steps) {
        items << Number(step.fromKnots) + QStringLiteral(": ") + Number(step.toleranceKnots);
    }
    return items.join(QStringLiteral(", "));
}

// The comma-separated form that NumbersIn reads.
QString PointsText(const std::vector<double>& points)
{
    QStringList items;
    for (double point : points) {
        items << Number(point);
    }
    return items.join(QStringLiteral(", "));
}

// Throws SheetFileError as the reader does.
sheets::SheetDocument DocumentOf(const QByteArray& bytes)
{
    // The view shares the bytes without copying them, and carries their length, so a zero byte
    // does not cut the text short.
    return sheets::ReadSheetFile(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Sets the text colour together with the fill, so that the verdict does not depend on the system's
// palette for its contrast.
QString OverallStyle(sheets::Overall overall)
{
    const auto style = [](const QColor& fill, const QColor& text) {
        return QStringLiteral("background: %1; color: %2;").arg(fill.name(), text.name());
    };
    switch (overall) {
    case sheets::Overall::Pass:
        return style(PassFill, PassText);
    case sheets::Overall::Fail:
        return style(FailFill, FailText);
    case sheets::Overall::Incomplete:
        break;
    }
    return style(IncompleteFill, Qt::black);
}

// The row lies inside the given sheet, so the pointer must not be kept past the next regrading.
// Null when the sheet lacks the section or has no row for the point.
const sheets::Row* RowAt(const sheets::Sheet& sheet, const sheets::ReadingKey& key)
{
    // An encoder row has what the scale-error row of its altitude has.
    const sheets::Section* section = sheets::FindSection(
        sheet, key.test == sheets::Test::Encoder ? sheets::Test::Scale : key.test);
    if (section == nullptr) {
        return nullptr;
    }
    for (const sheets::Row& row : section->rows) {
        if (row.point == key.point) {
            return &row;
        }
    }
    return nullptr;
}

// A new sheet is dated today, as the command line dates one.
sheets::SheetDocument FreshDocument()
{
    sheets::SheetDocument document;
    // ISO dates are YYYY-MM-DD, the form the date box asks for.
    document.record.date = Utf8(QDate::currentDate().toString(Qt::ISODate));
    return document;
}

} // namespace

// The store stays the caller's and must outlive the window. The widgets are made first, since the
// first ShowDocument at the end already fills the form, the tables and the chart.
SheetWindow::SheetWindow(SheetDialogs& dialogs, SheetStore& store, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_store(store)
{
    setObjectName(QStringLiteral("SheetWindow"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // Always in view, whatever the scroll: what to set now and how the sheet stands.
    auto* strip = new QHBoxLayout;
    m_pressureToSet = new QLabel(central);
    m_pressureToSet->setObjectName(QStringLiteral("pressureToSet"));
    m_pressureToSet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = m_pressureToSet->font();
    big.setBold(true);
    // A font set in points reports -1 for its own pixel size, so the size really in use comes from
    // QFontInfo: 13 pixels give 52 here.
    big.setPixelSize(QFontInfo(font()).pixelSize() * 4);
    m_pressureToSet->setFont(big);
    m_pointDetail = new QLabel(central);
    m_pointDetail->setObjectName(QStringLiteral("pointDetail"));
    m_overall = new QLabel(central);
    m_overall->setObjectName(QStringLiteral("overallVerdict"));
    QFont verdict = m_overall->font();
    verdict.setBold(true);
    verdict.setPixelSize(QFontInfo(font()).pixelSize() * 2);
    m_overall->setFont(verdict);
    m_overall->setMargin(8);
    strip->addWidget(m_pressureToSet);
    strip->addSpacing(16);
    strip->addWidget(m_pointDetail);
    strip->addStretch(1);
    strip->addWidget(m_overall);
    layout->addLayout(strip);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    m_scroll = new QScrollArea(splitter);
    m_scroll->setWidgetResizable(true);
    auto* sheetPart = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheetPart);
    sheetLayout->addWidget(MakeForm());
    m_tables = new SheetTables(sheetPart);
    sheetLayout->addWidget(m_tables);
    sheetLayout->addStretch(1);
    // Called once the part has its layout, which QScrollArea needs to show it. The part was made
    // without a parent, and the scroll area now owns it.
    m_scroll->setWidget(sheetPart);
    m_chart = new QSvgWidget(splitter);
    m_chart->setObjectName(QStringLiteral("chart"));
    DescribeControl(m_chart, QStringLiteral("Scale error chart"),
                    QStringLiteral("The error of each reading against the tolerance band"));
    m_chart->setMinimumSize(360, 240);
    splitter->addWidget(m_scroll);
    splitter->addWidget(m_chart);
    // Width gained by enlarging the window is shared three to one between the sheet and the chart.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    MakeMenus();

    connect(m_tables, &SheetTables::ReadingTyped, this, &SheetWindow::ReadingTyped);
    connect(m_tables, &SheetTables::FocusedRowChanged, this, &SheetWindow::ShowPointPanel);
    // Shown without LoadDocument, as there is no earlier sheet whose recovery file would have to
    // go.
    ShowDocument(FreshDocument());
    m_modified = false;
    UpdateTitle();
    resize(1280, 860);
}

SheetWindow::~SheetWindow() = default;

// Adds a labelled box to the parent's layout, which must exist already. The label is the box's
// buddy and its text the spoken name, so the box is known to screen readers too.
QLineEdit* SheetWindow::AddField(QWidget* parent, const QString& name, const QString& spoken,
                                 const QString& placeholder)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    auto* label = new QLabel(spoken + QLatin1Char(':'), parent);
    label->setBuddy(box);
    box->setAccessibleName(spoken);
    parent->layout()->addWidget(label);
    parent->layout()->addWidget(box);
    return box;
}

// Makes all the boxes once, for every kind of sheet; FillForm later hides the rows that the
// current kind does not use. The signals are connected last, so that setting the form up counts as
// no edit.
QWidget* SheetWindow::MakeForm()
{
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    // Each line is a widget of its own rather than a bare layout, so that a kind's settings can be
    // hidden with one call.
    const auto row = [&] {
        auto* line = new QWidget(form);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(line);
        return line;
    };

    QWidget* record = row();
    auto* kindLabel = new QLabel(QStringLiteral("Sheet:"), record);
    m_kind = new QComboBox(record);
    m_kind->setObjectName(QStringLiteral("kind"));
    // The order must be that of sheets::SheetKind: FillForm turns the kind into an index, and
    // KindChosen turns the index back into a kind.
    m_kind->addItems({QStringLiteral("Altimeter system test"),
                      QStringLiteral("Static system leak test"),
                      QStringLiteral("Airspeed indicator test")});
    m_kind->setAccessibleName(QStringLiteral("Sheet"));
    kindLabel->setBuddy(m_kind);
    record->layout()->addWidget(kindLabel);
    record->layout()->addWidget(m_kind);
    m_aircraft = AddField(record, QStringLiteral("aircraft"), QStringLiteral("Aircraft"));
    m_instrument = AddField(record, QStringLiteral("instrument"), QStringLiteral("Instrument"));
    QWidget* people = row();
    m_testSet = AddField(people, QStringLiteral("testSet"), QStringLiteral("Test set"));
    m_technician = AddField(people, QStringLiteral("technician"), QStringLiteral("Technician"));
    m_date = AddField(people, QStringLiteral("date"), QStringLiteral("Date"),
                      QStringLiteral("YYYY-MM-DD"));

    QWidget* setup = row();
    auto* unitLabel = new QLabel(QStringLiteral("Pressure unit:"), setup);
    m_unit = new QComboBox(setup);
    m_unit->setObjectName(QStringLiteral("pressureUnit"));
    // The position in this list is what the document stores as its pressure unit, so the list must
    // stay unsorted and complete.
    for (const core::UnitRow& unit : core::UnitsOf(core::PressureUnits)) {
        m_unit->addItem(Text(unit.shown));
    }
    m_unit->setAccessibleName(QStringLiteral("Pressure unit"));
    unitLabel->setBuddy(m_unit);
    setup->layout()->addWidget(unitLabel);
    setup->layout()->addWidget(m_unit);
    m_headHeight = AddField(setup, QStringLiteral("headHeight"),
                            QStringLiteral("Head height, feet"), QStringLiteral("port above +"));
    m_hoseTemperature = AddField(setup, QStringLiteral("hoseTemperature"),
                                 QStringLiteral("Hose temperature, degrees Celsius"));
    m_setUncertainty =
        AddField(setup, QStringLiteral("setUncertainty"),
                 QStringLiteral("Set uncertainty, pressure unit"), QStringLiteral("none"));

    m_altimeterRow = row();
    m_maxAltitude = AddField(m_altimeterRow, QStringLiteral("maxAltitude"),
                             QStringLiteral("Maximum altitude, feet"));
    m_baroRange = AddField(m_altimeterRow, QStringLiteral("baroRange"),
                           QStringLiteral("Barometric range, inches of mercury"),
                           QStringLiteral("LOW, HIGH"));

    m_leakRow = row();
    m_elevation =
        AddField(m_leakRow, QStringLiteral("elevation"), QStringLiteral("Elevation, feet"));
    m_testAltitude = AddField(m_leakRow, QStringLiteral("testAltitude"),
                              QStringLiteral("Test altitude, feet"), QStringLiteral("default"));
    m_cabinDifferential =
        AddField(m_leakRow, QStringLiteral("cabinDifferential"),
                 QStringLiteral("Cabin differential, psi"), QStringLiteral("unpressurized"));
    m_minutes = AddField(m_leakRow, QStringLiteral("minutes"), QStringLiteral("Minutes"));
    m_setLeak = AddField(m_leakRow, QStringLiteral("setLeak"),
                         QStringLiteral("Test set leak, feet per minute"));
    m_loss = AddField(m_leakRow, QStringLiteral("loss"), QStringLiteral("Loss in 1 minute, feet"),
                      QStringLiteral("from readings"));

    m_airspeedRow = row();
    m_points = AddField(m_airspeedRow, QStringLiteral("points"),
                        QStringLiteral("Airspeed points, knots"), QStringLiteral("60, 80, 100"));
    m_airspeedAltitude = AddField(m_airspeedRow, QStringLiteral("airspeedAltitude"),
                                  QStringLiteral("Altitude, feet"));
    m_tolerances = AddField(m_airspeedRow, QStringLiteral("tolerances"),
                            QStringLiteral("Tolerances from the manual, knots"),
                            QStringLiteral("0: 3, 150: 4"));

    m_settingsMessage = new QLabel(form);
    m_settingsMessage->setObjectName(QStringLiteral("settingsMessage"));
    m_settingsMessage->setWordWrap(true);
    m_settingsMessage->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold").arg(FailText.name()));
    m_settingsMessage->hide();
    rows->addWidget(m_settingsMessage);

    // Longer texts would be saved, then refused when the sheet is opened again. A box counts
    // UTF-16 units, each at most 3 bytes of UTF-8.
    const int longestRecord = static_cast<int>(sheets::LongestRecordText / 3);
    for (QLineEdit* box : {m_aircraft, m_instrument, m_testSet, m_technician, m_date}) {
        box->setMaxLength(longestRecord);
        connect(box, &QLineEdit::textEdited, this, &SheetWindow::RecordEdited);
    }
    // Settings wait for Enter or for the focus to leave, because a half-typed number such as "-"
    // would be refused at each key. The record's texts above have nothing to refuse and follow
    // every key.
    for (QLineEdit* box : {m_headHeight, m_hoseTemperature, m_setUncertainty, m_maxAltitude,
                           m_baroRange, m_elevation, m_testAltitude, m_cabinDifferential, m_minutes,
                           m_setLeak, m_loss, m_points, m_airspeedAltitude, m_tolerances}) {
        connect(box, &QLineEdit::editingFinished, this, &SheetWindow::SettingEdited);
    }
    // These signals also come when code changes the index, which is why both handlers check
    // m_filling. Adding the first item changes the index too, hence the connection only after the
    // lists are full.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &SheetWindow::SettingEdited);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &SheetWindow::KindChosen);
    return form;
}

void SheetWindow::MakeMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"), QKeySequence::New, this, [this] {
        if (MayLeave()) {
            NewSheet();
        }
    });
    file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, &SheetWindow::OpenChosen);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    // Filled each time it opens, so files used in other windows, which share the data folder,
    // appear as well.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &SheetWindow::ShowRecent);
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &SheetWindow::Save);
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
                    &SheetWindow::SaveAs);
    file->addSeparator();
    file->addAction(QStringLiteral("Export &HTML..."), this, &SheetWindow::ExportHtmlChosen);
    file->addAction(QStringLiteral("Export P&DF..."), this, &SheetWindow::ExportPdfChosen);
    file->addAction(QStringLiteral("Print Pre&view..."), this, &SheetWindow::PreviewChosen);
    file->addAction(QStringLiteral("&Print..."), QKeySequence::Print, this,
                    &SheetWindow::PrintChosen);
    QMenu* paper = file->addMenu(QStringLiteral("Pa&per"));
    // The group is exclusive: checking one paper unchecks the other.
    auto* papers = new QActionGroup(this);
    m_a4 = paper->addAction(QStringLiteral("A4"), this, [this] { SetPageSize(QPageSize::A4); });
    m_letter = paper->addAction(QStringLiteral("Letter"), this,
                                [this] { SetPageSize(QPageSize::Letter); });
    for (QAction* action : {m_a4, m_letter}) {
        action->setCheckable(true);
        papers->addAction(action);
    }
    m_a4->setChecked(true);
    file->addSeparator();
    // Goes through closeEvent, which asks about unsaved changes.
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this, &QWidget::close);
}

// Sets the check mark as well as the size, so a call from code keeps the menu in step. Any size
// but Letter checks A4.
void SheetWindow::SetPageSize(QPageSize::PageSizeId pageSize)
{
    m_pageSize = pageSize;
    (pageSize == QPageSize::Letter ? m_letter : m_a4)->setChecked(true);
}

// Offers the sheets of windows that died before it opens anything. Once one is restored, the given
// path is not opened, because loading it would replace the restored sheet.
void SheetWindow::Start(const QString& path)
{
    bool restored = false;
    // The store keeps these files locked while the questions are on screen, so a second window
    // starting now cannot offer the same sheet.
    for (const Orphan& orphan : m_store.Orphans()) {
        if (restored) {
            break; // one window restores one sheet; the others stay for the next start
        }
        const QString from = orphan.sourcePath.isEmpty()
                                 ? QStringLiteral("a new sheet")
                                 : QStringLiteral("\"") + orphan.sourcePath + QStringLiteral("\"");
        const RestoreAnswer answer =
            m_dialogs.OfferRestore(QStringLiteral("A test sheet window ended without closing (") +
                                   from + QStringLiteral(", last changed ") +
                                   orphan.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                   QStringLiteral("). Restore what was typed?"));
        // Neither file is touched, so the sheet is offered again at a later start.
        if (answer == RestoreAnswer::Later) {
            continue;
        }
        if (answer == RestoreAnswer::Discard) {
            m_store.DiscardOrphan(orphan);
            continue;
        }
        try {
            const QByteArray text = m_store.ReadOrphan(orphan);
            // Read before the window changes: an unreadable sheet throws here, its file stays
            // where it is, and the loop goes on to the next one.
            const sheets::SheetDocument document = DocumentOf(text);
            QString fault;
            // If the source cannot be read, this stays empty, and a later save that finds content
            // there sees a difference and asks first.
            const QByteArray disk =
                orphan.sourcePath.isEmpty() ? QByteArray() : ReadWhole(orphan.sourcePath, fault);
            LoadDocument(document, orphan.sourcePath, disk, true);
            // Comes after LoadDocument, which writes this window's own recovery file. The other
            // way round, there would be a moment with no copy on disk.
            m_store.DiscardOrphan(orphan);
            restored = true;
        } catch (const sheets::SheetFileError& e) {
            m_dialogs.ShowError(QStringLiteral("The recovered sheet cannot be read: ") +
                                Text(e.what()) + QStringLiteral(". It is kept in ") +
                                orphan.sheetPath + QLatin1Char('.'));
        }
    }
    // Frees the sheets put off or not reached, so that another window can offer them.
    m_store.ReleaseOrphans();
    if (!restored && !path.isEmpty()) {
        OpenFile(path);
    }
    // Loading a sheet has already placed the focus. This serves a start with nothing loaded, where
    // the constructor has shown a fresh sheet without focusing a reading.
    if (!m_tables->FocusedSlot()) {
        FocusNextReading();
    }
}

void SheetWindow::FocusNextReading()
{
    // Where the technician left off: the first reading not yet typed. Encoder readings are
    // taken only where wanted, so an empty one is no place left off.
    for (const ReadingSlot& slot : m_tables->Slots()) {
        if (slot.key.test != sheets::Test::Encoder && m_tables->ItemOf(slot)->text().isEmpty()) {
            m_tables->FocusSlot(slot);
            return;
        }
    }
    // With no reading left to type, the first slot takes the focus; a sheet without slots takes
    // none.
    if (!m_tables->Slots().empty()) {
        m_tables->FocusSlot(m_tables->Slots().front());
    }
}

// Drops the lock itself, because LoadDocument touches the lock only when it is given a path, and
// the old file would stay marked as open.
void SheetWindow::NewSheet()
{
    m_store.UnlockSheetFile();
    LoadDocument(FreshDocument(), QString(), QByteArray(), false);
}

// Reads and parses the whole file before it touches the window, so both failures leave the current
// sheet as it was. The caller settles unsaved changes beforehand.
bool SheetWindow::OpenFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QString fault;
    const QByteArray bytes = ReadWhole(path, fault);
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("Could not open \"") + name + QStringLiteral("\": ") +
                            fault + QStringLiteral(". Nothing was changed."));
        return false;
    }
    sheets::SheetDocument document;
    try {
        document = DocumentOf(bytes);
    } catch (const sheets::SheetFileError& e) {
        m_dialogs.ShowError(QStringLiteral("Could not open \"") + name + QStringLiteral("\": ") +
                            Text(e.what()) + QStringLiteral(". Nothing was changed."));
        return false;
    }
    // The raw bytes go along, for SaveTo to compare with the file later.
    LoadDocument(document, path, bytes, false);
    m_store.AddRecent(QFileInfo(path).absoluteFilePath());
    return true;
}

// Replaces the sheet, its path and the bytes last known on disk, all without asking. With modified
// set, the sheet counts as unsaved from the start, as a restored one must.
void SheetWindow::LoadDocument(const sheets::SheetDocument& document, const QString& path,
                               const QByteArray& diskBytes, bool modified)
{
    // Has to come before Changed below, which writes a new recovery file under the same name.
    m_store.RemoveRecovery();
    m_filePath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_diskBytes = diskBytes;
    // A kind still waiting for its settings belongs to the sheet being left.
    m_wantedKind.reset();
    ShowSettingsMessage({});
    ShowDocument(document);
    m_modified = false;
    // Another window's lock stops nothing: the user is told, and SaveTo's comparison with the disk
    // guards the file.
    if (!m_filePath.isEmpty() && !m_store.LockSheetFile(m_filePath)) {
        m_dialogs.ShowWarning(
            QStringLiteral("\"") + QFileInfo(m_filePath).fileName() +
            QStringLiteral("\" is open in another ") + SheetProgramTitle +
            QStringLiteral(" window too. This window asks before it saves over changes saved "
                           "there."));
    }
    if (modified) {
        Changed();
    }
    UpdateTitle();
    FocusNextReading();
}

// Renews everything from the document, each step using the one before: build, grade, tables, form,
// then chart and verdict. The document's settings must build, so ChangeSettings tries them before
// it calls this.
void SheetWindow::ShowDocument(const sheets::SheetDocument& document)
{
    m_document = document;
    m_built = sheets::BuildSheet(m_document);
    GradeReadings();
    std::vector<ReadingText> typed;
    // One key holds up to two readings, which become slots 1 and 2. A key with only its second
    // reading gives one entry, for slot 2.
    for (const auto& [key, entered] : m_document.readings) {
        if (entered.first) {
            typed.push_back({{key, 1}, Number(*entered.first)});
        }
        if (entered.second) {
            typed.push_back({{key, 2}, Number(*entered.second)});
        }
    }
    // Ahead of Regraded, whose point panel asks the tables for their slots and focus.
    m_tables->Rebuild(m_sheet, typed);
    FillForm();
    Regraded();
}

void SheetWindow::FillForm()
{
    // Setting an index below fires the same signal as a user's choice. Without this flag, the
    // handlers would read a half-filled form back into the document.
    m_filling = true;
    const sheets::SheetDocument& d = m_document;
    m_kind->setCurrentIndex(static_cast<int>(d.kind));
    m_aircraft->setText(Text(d.record.aircraft));
    m_instrument->setText(Text(d.record.instrument));
    m_testSet->setText(Text(d.record.testSet));
    m_technician->setText(Text(d.record.technician));
    m_date->setText(Text(d.record.date));
    m_unit->setCurrentIndex(d.setup.pressureUnit);
    m_headHeight->setText(Number(d.setup.headHeightFeet));
    m_hoseTemperature->setText(Number(d.setup.hoseTemperatureCelsius));
    m_setUncertainty->setText(Optional(d.setup.setUncertainty));
    m_maxAltitude->setText(Number(d.altimeter.maxAltitudeFeet));
    m_baroRange->setText(d.altimeter.baroRange
                             ? Number(d.altimeter.baroRange->lowInHg) + QStringLiteral(", ") +
                                   Number(d.altimeter.baroRange->highInHg)
                             : QString());
    m_elevation->setText(Number(d.leak.elevationFeet));
    m_testAltitude->setText(Optional(d.leak.testAltitudeFeet));
    m_cabinDifferential->setText(Optional(d.leak.cabinDifferentialPsi));
    m_minutes->setText(Number(d.leak.minutes));
    m_setLeak->setText(Number(d.leak.setLeakFeetPerMinute));
    m_loss->setText(Optional(d.leak.lossFeet));
    m_points->setText(PointsText(d.airspeed.pointsKnots));
    m_airspeedAltitude->setText(Number(d.airspeed.altitudeFeet));
    m_tolerances->setText(TolerancesText(d.airspeed.tolerances));
    // While a chosen kind waits for its settings, both kinds' rows show: an altimeter sheet with
    // airspeed waiting has the altimeter row and the airspeed row.
    const auto shown = [&](sheets::SheetKind kind) {
        return d.kind == kind || m_wantedKind == kind;
    };
    m_altimeterRow->setVisible(shown(sheets::SheetKind::Altimeter));
    m_leakRow->setVisible(shown(sheets::SheetKind::Leak));
    m_airspeedRow->setVisible(shown(sheets::SheetKind::Airspeed));
    m_filling = false;
}

void SheetWindow::RecordEdited()
{
    if (m_filling) {
        return;
    }
    sheets::Record& record = m_document.record;
    record.aircraft = Utf8(m_aircraft->text());
    record.instrument = Utf8(m_instrument->text());
    record.testSet = Utf8(m_testSet->text());
    record.technician = Utf8(m_technician->text());
    record.date = Utf8(m_date->text());
    // GradeReadings copies m_built over m_sheet, so without this line the old texts would return
    // with the next reading. A full rebuild is not needed for them.
    m_built.record = record;
    m_sheet.record = record;
    Changed();
}

// Reads every setting into a copy and hands it on only if all of them parse. The first fault shows
// its message, and the document keeps its old values while the boxes keep what was typed.
void SheetWindow::SettingEdited()
{
    if (m_filling) {
        return;
    }
    sheets::SheetDocument next = m_document;
    try {
        // A combo box with no choice has index -1, which is no unit.
        next.setup.pressureUnit = std::max(0, m_unit->currentIndex());
        next.setup.headHeightFeet = *NumberIn(m_headHeight, QStringLiteral("head height"), true);
        next.setup.hoseTemperatureCelsius =
            *NumberIn(m_hoseTemperature, QStringLiteral("hose temperature"), true);
        next.setup.setUncertainty =
            NumberIn(m_setUncertainty, QStringLiteral("set uncertainty"), false);
        next.altimeter.maxAltitudeFeet =
            *NumberIn(m_maxAltitude, QStringLiteral("maximum altitude"), true);
        const std::vector<double> range =
            NumbersIn(m_baroRange->text(), QStringLiteral("barometric range"));
        // Two numbers or none: "28.1, 31" sets the range, an empty box removes it, and a single
        // number is refused.
        if (range.size() == 2) {
            next.altimeter.baroRange = sheets::BaroRange{range[0], range[1]};
        } else if (range.empty()) {
            next.altimeter.baroRange.reset();
        } else {
            throw FormFault{QStringLiteral("Give the barometric range as LOW, HIGH.")};
        }
        next.leak.elevationFeet = *NumberIn(m_elevation, QStringLiteral("elevation"), true);
        next.leak.testAltitudeFeet =
            NumberIn(m_testAltitude, QStringLiteral("test altitude"), false);
        next.leak.cabinDifferentialPsi =
            NumberIn(m_cabinDifferential, QStringLiteral("cabin differential"), false);
        next.leak.minutes = *NumberIn(m_minutes, QStringLiteral("minutes"), true);
        next.leak.setLeakFeetPerMinute =
            *NumberIn(m_setLeak, QStringLiteral("test set leak"), true);
        next.leak.lossFeet = NumberIn(m_loss, QStringLiteral("loss"), false);
        next.airspeed.pointsKnots = NumbersIn(m_points->text(), QStringLiteral("airspeed point"));
        next.airspeed.altitudeFeet =
            *NumberIn(m_airspeedAltitude, QStringLiteral("airspeed sheet's altitude"), true);
        next.airspeed.tolerances = TolerancesIn(m_tolerances->text());
    } catch (const FormFault& fault) {
        ShowSettingsMessage(fault.text);
        return;
    }
    if (m_wantedKind) {
        // The settings of a kind the technician chose: that kind once they build.
        sheets::SheetDocument wanted = next;
        wanted.kind = *m_wantedKind;
        try {
            // Built only to see whether it can be; the result is dropped. A failure is normal
            // while boxes are still empty, and then next keeps the old kind and takes just the
            // edited setting.
            sheets::BuildSheet(wanted);
            next = wanted;
        } catch (const sheets::SettingError&) {
        }
    }
    // A box also reports that editing finished when nothing in it changed, and that must not mark
    // the sheet modified. A waiting kind's message stays, since it says what is still needed.
    if (next == m_document) {
        if (!m_wantedKind) {
            ShowSettingsMessage({});
        }
        return;
    }
    ChangeSettings(next);
}

// Switches at once if the chosen kind builds from the settings already there. Otherwise the kind
// is remembered in m_wantedKind, and SettingEdited tries it again after each edit.
void SheetWindow::KindChosen(int index)
{
    if (m_filling || index < 0) {
        return;
    }
    sheets::SheetDocument next = m_document;
    next.kind = static_cast<sheets::SheetKind>(index);
    if (next.kind == m_document.kind) {
        m_wantedKind.reset(); // back to the sheet's own kind: nothing is waiting
        FillForm();
        ShowSettingsMessage({});
        return;
    }
    try {
        sheets::BuildSheet(next);
    } catch (const sheets::SettingError& e) {
        // Set before FillForm, which reads it to decide which rows to show.
        m_wantedKind = next.kind;
        FillForm(); // back to the sheet's kind, with the chosen kind's settings in view
        // Taken by index, because FillForm has just put the box back to the old kind and its
        // current text would name that one.
        ShowSettingsMessage(QStringLiteral("The ") + m_kind->itemText(index).toLower() +
                            QStringLiteral(" needs its settings: ") + Text(e.what()) +
                            QStringLiteral(". Fill them in below; the sheet changes once they "
                                           "are complete."));
        return;
    }
    m_wantedKind.reset();
    ChangeSettings(next);
}

// Builds first, then asks about readings that would lose their place, and only then changes the
// window. Returns true if the document was changed. It takes a copy because it may erase readings
// from it.
bool SheetWindow::ChangeSettings(sheets::SheetDocument next)
{
    sheets::Sheet built;
    try {
        built = sheets::BuildSheet(next);
    } catch (const sheets::SettingError& e) {
        // The boxes keep what was typed, so it can be corrected rather than typed again.
        ShowSettingsMessage(QStringLiteral("Not changed: ") + Text(e.what()) + QLatin1Char('.'));
        return false;
    }
    // With points 60, 80 and 100, a reading at 100 and a change to "60, 80", this holds the one
    // reading at 100, and the question names its section and point.
    const std::vector<sheets::ReadingKey> off = sheets::ReadingsOffSheet(next.readings, built);
    if (!off.empty()) {
        QStringList names;
        for (const sheets::ReadingKey& key : off) {
            names << Text(sheets::SectionTitle(key.test)) +
                         (key.point.empty() ? QString() : QLatin1Char(' ') + Text(key.point));
        }
        const QString text =
            QString::number(off.size()) +
            (off.size() == 1 ? QStringLiteral(" reading is") : QStringLiteral(" readings are")) +
            QStringLiteral(" for points this change takes off the sheet (") +
            names.join(QStringLiteral(", ")) +
            QStringLiteral("). Drop them and change the setting?");
        if (!m_dialogs.AskDropReadings(text)) {
            // Refusing gives up the waiting kind too, or the next edit would bring the same
            // question back.
            m_wantedKind.reset();
            FillForm(); // the old values back
            ShowSettingsMessage({});
            return false;
        }
        // The document must not keep readings for points that its own sheet lacks.
        for (const sheets::ReadingKey& key : off) {
            next.readings.erase(key);
        }
    }
    // False when no kind is waiting, since an empty optional equals no value. It is done before
    // ShowDocument, so that the form no longer shows rows for a waiting kind.
    if (next.kind == m_wantedKind) {
        m_wantedKind.reset();
    }
    ShowSettingsMessage({});
    ShowDocument(next);
    Changed();
    return true;
}

// Takes one typed reading into the document and regrades. A refused text leaves the earlier
// reading in place, and an empty one clears it.
void SheetWindow::ReadingTyped(const ReadingSlot& slot, const QString& text)
{
    const QString name = SlotName(slot, m_sheet);
    const QString trimmed = text.trimmed();
    std::optional<double> value;
    if (!trimmed.isEmpty()) {
        value = core::StrictNumber(Utf8(trimmed));
        if (!value) {
            m_tables->Refuse(slot, name + QStringLiteral(": \"") + trimmed +
                                       QStringLiteral("\" is not a number. Type the reading as "
                                                      "digits, e.g. 10020 or -5."));
            return;
        }
        // Written as a negation so that NaN, for which every comparison is false, is refused as
        // well.
        if (!(std::fabs(*value) <= sheets::LargestReading)) {
            m_tables->Refuse(
                slot, name + QStringLiteral(": \"") + trimmed + QStringLiteral("\" is beyond ") +
                          Number(sheets::LargestReading) + QStringLiteral(" in size."));
            return;
        }
    }
    m_tables->Accept(slot);
    // Starts from what the key already holds, so that typing the second reading keeps the first.
    sheets::EnteredReading entered;
    if (const auto found = m_document.readings.find(slot.key); found != m_document.readings.end()) {
        entered = found->second;
    }
    (slot.which == 1 ? entered.first : entered.second) = value;
    // Clearing both readings removes the key, so the document equals one in which they were never
    // typed. With one of two cleared, the key stays with the other.
    if (!entered.first && !entered.second) {
        m_document.readings.erase(slot.key);
    } else {
        m_document.readings[slot.key] = entered;
    }
    GradeReadings();
    // The rows are the same as before, so they are refreshed and not rebuilt.
    m_tables->Refresh(m_sheet);
    Regraded();
    Changed();
}

void SheetWindow::GradeReadings()
{
    // Starts from the ungraded sheet each time; grading over the last result could leave the
    // verdict of a reading since cleared.
    m_sheet = m_built;
    sheets::Grade(m_sheet, sheets::ReadingsToGrade(m_document.readings));
}

// Brings the chart, the overall verdict and the point panel in line with m_sheet, so it must
// follow GradeReadings.
void SheetWindow::Regraded()
{
    const std::string chart = sheets::ErrorChart(m_sheet);
    // An empty text means there is no chart for this sheet, and the widget is hidden instead of
    // showing the last one.
    m_chart->setVisible(!chart.empty());
    if (!chart.empty()) {
        m_chart->load(QByteArray::fromStdString(chart));
        // Drawn to the widget's shape, the chart's lettering would stretch with the splitter.
        m_chart->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    const QString word = Text(sheets::OverallWord(m_sheet.overall));
    m_overall->setText(QStringLiteral("Verdict: ") + word);
    m_overall->setStyleSheet(OverallStyle(m_sheet.overall));
    m_overall->setAccessibleName(QStringLiteral("Overall verdict: ") + word);
    ShowPointPanel();
}

// Shows the pressure for the focused row, or for the first slot's row when none has the focus.
// Without any row it shows a dash.
void SheetWindow::ShowPointPanel()
{
    std::optional<sheets::ReadingKey> key = m_tables->FocusedRow();
    if (!key && !m_tables->Slots().empty()) {
        key = m_tables->Slots().front().key;
    }
    const sheets::Row* row = key ? RowAt(m_sheet, *key) : nullptr;
    if (row == nullptr) {
        m_pressureToSet->setText(QStringLiteral("\u2014"));
        m_pointDetail->setText(QString());
        return;
    }
    const QString unit = Text(m_sheet.pressureUnitName);
    const bool airspeed = key->test == sheets::Test::Airspeed;
    const QString pointUnit = Text(sheets::PointUnit(m_sheet, key->test));
    QString detail = Text(sheets::SectionTitle(key->test));
    if (!key->point.empty()) {
        detail += QStringLiteral(" at ") + Text(key->point) + QLatin1Char(' ') + pointUnit;
    }
    // An encoder reading borrows its pressure from the scale-error row but is held to its own
    // limit, not to that row's.
    const double tolerance =
        key->test == sheets::Test::Encoder ? sheets::EncoderLimitFeet : row->tolerance;
    const QString toleranceUnit =
        airspeed ? Text(m_sheet.airspeedUnitName) : Text(m_sheet.altitudeUnitName);
    // An airspeed row is set by total pressure; its plain pressure field is the impact part, shown
    // in the detail below.
    const std::optional<sheets::Pressures>& shown = airspeed ? row->totalPressure : row->pressure;
    if (shown) {
        m_pressureToSet->setText(Text(shown->set) + QLatin1Char(' ') + unit);
        // Needs the row's impact pressure and the sheet's static pressure to be present whenever
        // the total is; neither is tested here.
        if (airspeed) {
            detail += QStringLiteral("\nTotal pressure to set; impact ") +
                      Text(row->pressure->set) + QStringLiteral(", static ") +
                      Text(m_sheet.staticPressure->set) + QLatin1Char(' ') + unit;
        } else {
            detail += QStringLiteral("\nTarget ") + Text(shown->target) + QLatin1Char(' ') + unit;
        }
    } else {
        m_pressureToSet->setText(QStringLiteral("\u2014"));
        detail += QStringLiteral("\nAt atmospheric pressure");
    }
    detail += QStringLiteral("\nTolerance \u00b1") + Text(sheets::FigureText(tolerance)) +
              QLatin1Char(' ') + toleranceUnit;
    m_pointDetail->setText(detail);
    m_pressureToSet->setAccessibleName(QStringLiteral("Pressure to set: ") +
                                       m_pressureToSet->text());
    m_pointDetail->setAccessibleName(detail);
}

void SheetWindow::ShowSettingsMessage(const QString& text)
{
    m_settingsMessage->setText(text);
    m_settingsMessage->setVisible(!text.isEmpty());
}

// Called after m_document has its new value, because it writes the whole document to the recovery
// file, with m_filePath as the note of its origin. A failure goes to the status bar, since a
// dialog would interrupt the typing after each change.
void SheetWindow::Changed()
{
    m_modified = true;
    const QString fault = m_store.WriteRecovery(
        QByteArray::fromStdString(sheets::WriteSheetFile(m_document)), m_filePath);
    if (!fault.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("The recovery file cannot be written: ") + fault);
    }
    UpdateTitle();
}

// Also the name suggested when the sheet is saved or exported, not just the one in the title.
QString SheetWindow::ShownName() const
{
    return m_filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_filePath).fileName();
}

void SheetWindow::UpdateTitle()
{
    // Qt replaces "[*]" with an asterisk while the window is marked modified, and with nothing
    // otherwise.
    setWindowTitle(SheetProgramTitle + QStringLiteral(" \u2014 ") + ShownName() +
                   QStringLiteral("[*]"));
    setWindowModified(m_modified);
}

// True means the current sheet may be replaced or closed. Choosing to save counts only if the save
// works, so a failed write or a cancelled file chooser keeps the sheet open.
bool SheetWindow::MayLeave()
{
    if (!m_modified) {
        return true;
    }
    switch (m_dialogs.AskSaveChanges(QStringLiteral("The sheet \"") + ShownName() +
                                     QStringLiteral("\" has changes that are not saved. Save "
                                                    "them?"))) {
    case SaveAnswer::Save:
        return Save();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool SheetWindow::Save()
{
    return m_filePath.isEmpty() ? SaveAs() : SaveTo(m_filePath);
}

bool SheetWindow::SaveAs()
{
    const QString folder = m_filePath.isEmpty() ? QDir::homePath() : QFileInfo(m_filePath).path();
    QString path = m_dialogs.ChooseSaveFile(QDir(folder).filePath(ShownName()), SheetFileFilter());
    if (path.isEmpty()) {
        return false;
    }
    // A name without an ending gets the sheet's own; one typed with some other ending is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += SheetSuffix;
    }
    return SaveTo(path);
}

// Asks before overwriting foreign changes, writes, and only then takes on the new path, bytes and
// clean state. A refusal or a failed write leaves the window modified and its recovery file in
// place.
bool SheetWindow::SaveTo(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(path).fileName();
    const bool same = absolute == m_filePath;
    // The question is for the file this window already works on. If that file is gone, there is
    // nothing to overwrite and it is written anew.
    if (same && QFileInfo::exists(absolute)) {
        QString fault;
        const QByteArray onDisk = ReadWhole(absolute, fault);
        // Compares contents, not times, so a file merely touched or rewritten with the same bytes
        // raises no question.
        if (fault.isEmpty() && onDisk != m_diskBytes &&
            !m_dialogs.AskOverwrite(QStringLiteral("\"") + name +
                                    QStringLiteral("\" has changed on disk since this window "
                                                   "read or saved it, perhaps in another ") +
                                    SheetProgramTitle +
                                    QStringLiteral(" window. Save over those changes?"))) {
            return false;
        }
    }
    const QByteArray bytes = QByteArray::fromStdString(sheets::WriteSheetFile(m_document));
    const QString fault = WriteWhole(absolute, bytes);
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("Could not save \"") + name + QStringLiteral("\": ") +
                            fault +
                            QStringLiteral(". The file on disk is as it was, and nothing typed "
                                           "is lost: the sheet is still open here."));
        return false;
    }
    // Locked after the write, because the lock's key comes from the canonical path, which exists
    // only once the file does. Taking the new lock drops the one on the earlier file.
    if (!same && !m_store.LockSheetFile(absolute)) {
        m_dialogs.ShowWarning(QStringLiteral("\"") + name +
                              QStringLiteral("\" is open in another ") + SheetProgramTitle +
                              QStringLiteral(" window too. This window asks before it saves "
                                             "over changes saved there."));
    }
    m_filePath = absolute;
    // What is on disk now, against which the next save compares.
    m_diskBytes = bytes;
    m_modified = false;
    m_store.RemoveRecovery();
    m_store.AddRecent(absolute);
    UpdateTitle();
    return true;
}

// Writes the graded sheet as it is shown, unsaved changes included. An export is no save: the
// path, the modified mark and the recovery file stay as they are.
bool SheetWindow::ExportHtml(const QString& path)
{
    const QString fault = WriteWhole(path, QByteArray::fromStdString(sheets::HtmlReport(m_sheet)));
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("Could not export \"") + QFileInfo(path).fileName() +
                            QStringLiteral("\": ") + fault + QLatin1Char('.'));
        return false;
    }
    return true;
}

// Like ExportHtml, but laid out for the paper chosen in the menu.
bool SheetWindow::ExportPdf(const QString& path)
{
    const QString fault = WriteWhole(path, PdfReport(m_sheet, m_pageSize));
    if (!fault.isEmpty()) {
        m_dialogs.ShowError(QStringLiteral("Could not export \"") + QFileInfo(path).fileName() +
                            QStringLiteral("\": ") + fault + QLatin1Char('.'));
        return false;
    }
    return true;
}

void SheetWindow::OpenChosen()
{
    if (!MayLeave()) {
        return;
    }
    // Looked up after MayLeave, whose save may just have given an untitled sheet a folder.
    const QString folder = m_filePath.isEmpty() ? QDir::homePath() : QFileInfo(m_filePath).path();
    const QString path = m_dialogs.ChooseOpenFile(folder);
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

void SheetWindow::ShowRecent()
{
    m_recentMenu->clear();
    for (const QString& path : m_store.RecentFiles()) {
        // The path is captured by value, as the entry is chosen long after the loop has ended.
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

QString SheetWindow::ChooseExport(const QString& suffix, const QString& filter)
{
    // Drops the last ending only: a sheet named "N1.annual.x" is offered as "N1.annual.pdf", in
    // the home folder.
    return m_dialogs.ChooseSaveFile(
        QDir::home().filePath(QFileInfo(ShownName()).completeBaseName() + suffix), filter);
}

void SheetWindow::ExportHtmlChosen()
{
    const QString path =
        ChooseExport(QStringLiteral(".html"), QStringLiteral("HTML report (*.html)"));
    if (!path.isEmpty()) {
        ExportHtml(path);
    }
}

void SheetWindow::ExportPdfChosen()
{
    const QString path = ChooseExport(QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty()) {
        ExportPdf(path);
    }
}

void SheetWindow::PrintChosen()
{
    QPrinter printer;
    // Set ahead of the printer dialog, so the dialog starts from the paper chosen in the menu.
    printer.setPageSize(QPageSize(m_pageSize));
    if (m_dialogs.SetUpPrinter(printer)) {
        PrintReport(m_sheet, printer);
    }
}

void SheetWindow::PreviewChosen()
{
    QPrinter printer;
    printer.setPageSize(QPageSize(m_pageSize));
    // Uses the same PrintReport as printing, so for the same paper the preview and the print have
    // the same pages.
    m_dialogs.Preview(printer, [this](QPrinter* device) { PrintReport(m_sheet, *device); });
}

void SheetWindow::closeEvent(QCloseEvent* event)
{
    if (!MayLeave()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    // Saved, unchanged or discarded on purpose: nothing left to recover.
    m_store.RemoveRecovery();
    // Frees the file when the window closes, without waiting for the store to be destroyed.
    m_store.UnlockSheetFile();
    event->accept();
}

} // namespace ui
